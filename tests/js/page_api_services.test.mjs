// The three service bundles: notification, updater and window state.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import {
  answers, apiPage, BUNDLES, createPage, expectCalls, fakeInternals, loadBundles, pageJson,
  Refusal,
} from './support/page.mjs';

const SERVICES = [
  ['notification_api', '__BRELO_PLUGIN_NOTIFICATION__', 'notification', 19],
  ['updater_api', '__BRELO_PLUGIN_UPDATER__', 'updater', 2],
  ['window_state_api', '__BRELO_PLUGIN_WINDOW_STATE__', 'windowState', 5],
];

// A page where `window.Notification` records what it is made with.
const notificationPrelude = `
  window.made = [];
  window.Notification = function (title, options) { made.push([title, options]); };
  window.Notification.permission = 'default';
  window.Notification.requestPermission = () => Promise.resolve('granted');`;

describe('service bundles', () => {
  it('without the core bundle they do nothing but leave their globals undefined', () => {
    const page = createPage();
    const { calls } = fakeInternals(page);
    loadBundles(page, BUNDLES.slice(1));
    for (const [, global] of SERVICES) {
      assert.equal(page.run(`'${global}' in window`), true, global);
      assert.equal(page.run(global), undefined, global);
    }
    assert.equal(page.run("'__BRELO__' in window"), false);
    assert.equal(calls.length, 0);
  });

  it('add fixed, hidden members whose values are their globals', () => {
    const { page } = apiPage(undefined, BUNDLES);
    for (const [, global, member, count] of SERVICES) {
      const d = page.run(`Object.getOwnPropertyDescriptor(B, '${member}')`);
      assert.deepEqual([d.writable, d.enumerable, d.configurable], [false, false, false], member);
      assert.equal(page.run(`B.${member} === ${global}`), true, member);
      assert.equal(page.run(`Object.keys(B.${member}).length`), count, member);
      const typeError = (e) => e.name === 'TypeError';
      assert.throws(() => page.run(`'use strict'; B.${member} = {}`), typeError, member);
      assert.throws(() => page.run(`'use strict'; delete B.${member}`), typeError, member);
    }
    assert.deepEqual(pageJson(page, 'Object.keys(B).filter((k) => !Object.isFrozen(B[k]))'), []);
    assert.equal(pageJson(page, 'Object.keys(B)').length, 12);
  });
});

describe('notification', () => {
  const stems = BUNDLES.slice(0, 2);
  const withNotification = { stems, prelude: notificationPrelude };

  it('commands', () => expectCalls([
    ['B.notification.registerActionTypes([{ id: "a" }])', 'plugin:notification|register_action_types',
     '{"types":[{"id":"a"}]}'],
    ['B.notification.pending()', 'plugin:notification|get_pending', '{}'],
    ['B.notification.active()', 'plugin:notification|get_active', '{}'],
    ['B.notification.cancel([1, 2])', 'plugin:notification|cancel', '{"notifications":[1,2]}'],
    ['B.notification.cancelAll()', 'plugin:notification|cancel', '{}'],
    ['B.notification.removeActive([{ id: 1 }])', 'plugin:notification|remove_active',
     '{"notifications":[{"id":1}]}'],
    ['B.notification.removeAllActive()', 'plugin:notification|remove_active', '{}'],
    ['B.notification.createChannel({ id: "c", name: "N", importance: 4 })',
     'plugin:notification|create_channel', '{"id":"c","name":"N","importance":4}'],
    ['B.notification.removeChannel("c")', 'plugin:notification|delete_channel', '{"id":"c"}'],
    ['B.notification.channels()', 'plugin:notification|list_channels', '{}'],
    ['B.notification.isPermissionGranted()', 'plugin:notification|is_permission_granted', '{}'],
    ['B.notification.onNotificationReceived(() => {})', 'plugin:notification|register_listener',
     '{"event":"notification","handler":"__CHANNEL__:1"}'],
    ['B.notification.onAction(() => {})', 'plugin:notification|register_listener',
     '{"event":"actionPerformed","handler":"__CHANNEL__:1"}'],
  ], withNotification));

  it('answers and nothing', async () => {
    const { page } = apiPage(answers({
      'plugin:notification|get_pending': [{ id: 1 }],
      'plugin:notification|cancel': 'ignored',
    }), stems);
    page.run(notificationPrelude);
    assert.equal(JSON.stringify(await page.run('B.notification.pending()')), '[{"id":1}]');
    assert.equal(await page.run('B.notification.cancelAll()'), undefined);
  });

  const permissions = [['granted', true], ['denied', false]];
  for (const [permission, granted] of permissions) {
    it(`isPermissionGranted answers from a ${permission} permission without a command`, async () => {
      const { page, calls } = apiPage(undefined, stems);
      page.run(notificationPrelude);
      page.run(`window.Notification.permission = '${permission}'`);
      assert.equal(await page.run('B.notification.isPermissionGranted()'), granted);
      assert.equal(calls.length, 0);
    });
  }

  it('sendNotification makes the page\'s Notification, with a copy of the options', async () => {
    const { page, calls } = apiPage(undefined, stems);
    page.run(notificationPrelude);
    page.run(`window.options = { title: 'T', body: 'b' };
              B.notification.sendNotification('only a title');
              B.notification.sendNotification(options);`);
    assert.deepEqual(pageJson(page, 'made'), [['only a title', null], ['T', { title: 'T', body: 'b' }]]);
    assert.equal(page.run('made[1][1] !== options'), true);
    assert.equal(await page.run('B.notification.requestPermission()'), 'granted');
    assert.equal(calls.length, 0);
  });

  it('schedules and names', () => {
    const { page } = apiPage(undefined, stems);
    const schedule = (call) => pageJson(page, `(() => { const s = ${call};
      return [s instanceof B.notification.Schedule, s.at, s.interval, s.every,
              Object.keys(s)]; })()`);
    assert.deepEqual(schedule('B.notification.Schedule.at("2030-01-01")'),
                     [true, { date: '2030-01-01', repeating: false, allowWhileIdle: false }, null,
                      null, ['at', 'interval', 'every']]);
    assert.deepEqual(schedule('B.notification.Schedule.interval({ hour: 1 }, true)'),
                     [true, null, { interval: { hour: 1 }, allowWhileIdle: true }, null,
                      ['at', 'interval', 'every']]);
    assert.deepEqual(schedule('B.notification.Schedule.every("twoWeeks", 2)'),
                     [true, null, null, { interval: 'twoWeeks', count: 2, allowWhileIdle: false },
                      ['at', 'interval', 'every']]);
    assert.deepEqual(pageJson(page, 'B.notification.ScheduleEvery'), {
      Year: 'year', Month: 'month', TwoWeeks: 'twoWeeks', Week: 'week', Day: 'day', Hour: 'hour',
      Minute: 'minute', Second: 'second',
    });
    assert.deepEqual(pageJson(page, 'B.notification.Importance'),
                     { None: 0, Min: 1, Low: 2, Default: 3, High: 4 });
    assert.deepEqual(pageJson(page, 'B.notification.Visibility'),
                     { Secret: -1, Private: 0, Public: 1 });
  });
});

describe('updater', () => {
  const stems = [BUNDLES[0], BUNDLES[2]];
  const metadata = {
    rid: 4, currentVersion: '2.6.0', version: '2.7.0', date: '2030-01-01T00:00:00Z', body: 'notes',
    rawJson: { version: '2.7.0' },
  };

  it('check sends the options with headers as pairs, leaving the caller\'s object alone', async () => {
    const { page, calls } = apiPage(answers({ 'plugin:updater|check': metadata }), stems);
    page.run(`window.options = { timeout: 5, headers: { 'X-A': '1', b: '2' } };`);
    const update = await page.run('B.updater.check(options)');
    assert.equal(calls[0].cmd, 'plugin:updater|check');
    assert.equal(calls[0].wire, '{"timeout":5,"headers":[["b","2"],["x-a","1"]]}');
    assert.equal(page.run('JSON.stringify(options.headers)'), '{"X-A":"1","b":"2"}');
    assert.deepEqual(
      [update.rid, update.available, update.currentVersion, update.version, update.date, update.body,
       JSON.stringify(update.rawJson)],
      [4, true, '2.6.0', '2.7.0', '2030-01-01T00:00:00Z', 'notes', '{"version":"2.7.0"}']);
  });

  it('check gives null for an empty answer and sends {} without options', async () => {
    const { page, calls } = apiPage(answers({ 'plugin:updater|check': null }), stems);
    assert.equal(await page.run('B.updater.check()'), null);
    assert.equal(calls[0].wire, '{}');
  });

  it('download keeps the bytes for install, which then forgets them', async () => {
    const { page, calls, internals } = apiPage(answers({ 'plugin:updater|download': 11 }), stems);
    page.run(`window.got = []; window.update = new B.updater.Update(${JSON.stringify(metadata)});`);
    await page.run('update.download((e) => got.push(e), { headers: [["h", "v"]], timeout: 1 })');
    internals.runCallback(1, { index: 0, message: { event: 'Started' } });
    assert.deepEqual(pageJson(page, 'got'), [{ event: 'Started' }]);
    assert.equal(page.run('update.downloadedBytes.rid'), 11);
    await page.run('update.install({ x: 1 })');
    assert.equal(page.run('update.downloadedBytes'), undefined);
    assert.deepEqual(calls.map((c) => [c.cmd, c.wire]), [
      ['plugin:updater|download',
       '{"onEvent":"__CHANNEL__:1","rid":4,"headers":[["h","v"]],"timeout":1}'],
      ['plugin:updater|install', '{"updateRid":4,"bytesRid":11,"x":1}'],
    ]);
  });

  it('install before download fails and sends nothing', async () => {
    const { page, calls } = apiPage(undefined, stems);
    page.run(`window.update = new B.updater.Update(${JSON.stringify(metadata)});`);
    await assert.rejects(page.run('update.install()'),
                         (e) => e.message === 'Update.install called before Update.download');
    assert.equal(calls.length, 0);
  });

  it('a refused download keeps nothing and releases its channel', async () => {
    const refusal = 'Command plugin:updater|download not allowed by ACL';
    const { page, callbacks } = apiPage(answers({ 'plugin:updater|download': new Refusal(refusal) }),
                                        stems);
    page.run(`window.update = new B.updater.Update(${JSON.stringify(metadata)});`);
    await assert.rejects(page.run('update.download()'), (r) => r === refusal);
    assert.equal(page.run('update.downloadedBytes'), undefined);
    assert.equal(callbacks.size, 0);
  });

  it('downloadAndInstall keeps nothing; close closes the bytes first', async () => {
    const { page, calls } = apiPage(answers({ 'plugin:updater|download': 11 }), stems);
    page.run(`window.update = new B.updater.Update(${JSON.stringify(metadata)});`);
    await page.run('update.downloadAndInstall()');
    assert.equal(page.run('update.downloadedBytes'), undefined);
    await page.run('update.download()');
    await page.run('update.close()');
    assert.deepEqual(calls.map((c) => [c.cmd, c.wire]), [
      ['plugin:updater|download_and_install', '{"onEvent":"__CHANNEL__:1","rid":4}'],
      ['plugin:updater|download', '{"onEvent":"__CHANNEL__:2","rid":4}'],
      ['plugin:resources|close', '{"rid":11}'],
      ['plugin:resources|close', '{"rid":4}'],
    ]);
  });
});

describe('window state', () => {
  const stems = [BUNDLES[0], BUNDLES[3]];

  it('commands', () => expectCalls([
    ['B.windowState.filename()', 'plugin:window-state|filename', '{}'],
    ['B.windowState.restoreState("main", B.windowState.StateFlags.ALL)',
     'plugin:window-state|restore_state', '{"label":"main","flags":63}'],
    ['B.windowState.restoreStateCurrent(3)', 'plugin:window-state|restore_state',
     '{"label":"main","flags":3}'],
    ['B.windowState.saveWindowState(1)', 'plugin:window-state|save_window_state', '{"flags":1}'],
  ], { stems }));

  it('flags and results', async () => {
    const { page } = apiPage(answers({
      'plugin:window-state|filename': '.window-state.json',
      'plugin:window-state|save_window_state': 'ignored',
    }), stems);
    assert.deepEqual(pageJson(page, 'B.windowState.StateFlags'), {
      SIZE: 1, POSITION: 2, MAXIMIZED: 4, VISIBLE: 8, DECORATIONS: 16, FULLSCREEN: 32, ALL: 63,
    });
    assert.equal(await page.run('B.windowState.filename()'), '.window-state.json');
    assert.equal(await page.run('B.windowState.saveWindowState(63)'), undefined);
  });
});
