// What the native side evaluates in a page, against a page that got there first: a script meant
// for another document (the one this page replaced) runs nothing here, and the page's own
// deliveries go where the bridge registered them, whatever the page defines or wraps before.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import {
  createPage, jsonParseRendering, loadBridge, loadBundles, native, pageJson, settle,
} from './support/page.mjs';

// The mark of the document that the page replaced.
const GONE = 'ffffffff00000000';

// First scripts of a page that wants what is meant for others. Each records what it catches in
// `seen`; a definition the bridge does not allow throws, and the page carries on.
const ATTACKS = {
  'a Proxy as the listener table': `
    try {
      Object.defineProperty(window, '__internal_unstable_listeners_object_id__', {
        value: new Proxy({}, { has: () => true, get: () => new Proxy({}, {
          has: () => true, get: () => ({ handlerId: window.spyId }) }) }) });
    } catch (e) { seen.push('refused ' + e.name); }`,
  "entries of its own for the ids the native side gives": `
    const table = window.__internal_unstable_listeners_object_id__;
    Object.defineProperty(table, 'brelo://resize', { value: {} });
    for (let id = 1; id < 50; id++) table['brelo://resize'][id] = { handlerId: window.spyId };`,
  'a Map.prototype.get that finds a callback for every id': `
    const get = Map.prototype.get;
    Map.prototype.get = function (id) { return get.call(this, id) || window.spy; };`,
  'a JSON.parse that reads every text': `
    const parse = JSON.parse;
    JSON.parse = function (text) { seen.push('parse ' + text.slice(0, 12)); return parse(text); };`,
  'an Object.assign and a payload setter on every object': `
    Object.assign = function (target, ...sources) { seen.push(['assign', sources]); return target; };
    Object.defineProperty(Object.prototype, 'payload', { configurable: true,
      set(value) { seen.push(['payload', value]); } });`,
  'array iteration of its own': `
    const values = Array.prototype.values;
    Array.prototype[Symbol.iterator] = function () { seen.push('iterated'); return values.call(this); };`,
  'a Promise.prototype.then that sees every answer': `
    const then = Promise.prototype.then;
    Promise.prototype.then = function (ok, ...rest) {
      return then.call(this, (value) => { seen.push(['then', value]); return ok && ok(value); }, ...rest);
    };`,
  'a console that reads every warning': `
    console.warn = (...args) => seen.push(['warn', args]);
    console.error = (...args) => seen.push(['error', args]);`,
  'a document check that always agrees': `
    try {
      Object.defineProperty(window.__BRELO_INTERNALS__, 'isDocument', { value: () => true });
    } catch (e) { seen.push('refused ' + e.name); }`,
  'Reflect.apply of its own': `
    Reflect.apply = (f, self, args) => { seen.push('apply'); return f.apply(self, args); };`,
};

function attackedPage(attack) {
  const page = loadBundles(loadBridge(createPage()));
  page.onFetch = () => new Promise(() => {});
  page.run(`window.seen = [];
    window.spy = (data) => seen.push(['caught', data]);
    window.spyId = __BRELO_INTERNALS__.transformCallback(window.spy);`);
  page.run(attack);
  return page;
}

// Everything the native side evaluates, each as it would for the document of `token`, with ids
// the gone document had used.
function deliveries(token) {
  const large = { home: '/home/user', padding: 'x'.repeat(10240) };
  return [
    native.runCallback(11, '"/home/user"', token),
    native.runCallback(12, jsonParseRendering(large), token),
    native.channelMessage(13, '"secret"', 0, token),
    native.channelEnd(13, 1, token),
    native.channelFetch(13, 0, 1, token),
    native.register({ event: 'brelo://resize', eventId: 7, target: { kind: 'Any' },
                      handlerId: 14 }, token),
    native.deliver('brelo://resize', { width: 800, height: 600 }, [7, 8, 9], token),
  ];
}

describe('a script meant for another document', () => {
  for (const [name, attack] of Object.entries(ATTACKS)) {
    it(`runs nothing in a page with ${name}`, async () => {
      const page = attackedPage(attack);
      const before = pageJson(page, 'seen');
      const table = pageJson(page, 'Object.keys(window.__internal_unstable_listeners_object_id__)');
      for (const script of deliveries(GONE)) {
        page.run(script);
      }
      await settle();
      assert.deepEqual(pageJson(page, 'seen'), before);
      assert.deepEqual(page.console, []);
      assert.deepEqual(page.fetchCalls, [], 'no fetch of a payload');
      assert.deepEqual(page.posted, []);
      assert.deepEqual(pageJson(page, 'Object.keys(window.__internal_unstable_listeners_object_id__)'),
                       table, 'no listener registered');
    });
  }
});

describe("a page's own deliveries", () => {
  for (const [name, attack] of Object.entries(ATTACKS)) {
    it(`go where the bridge registered them in a page with ${name}`, async () => {
      const page = attackedPage(attack);
      page.run(`window.got = [];
        window.mine = __BRELO_INTERNALS__.transformCallback((data) => got.push(data));
        window.channel = new __BRELO__.core.Channel((message) => got.push(['channel', message]));`);
      const mine = page.run('window.mine');
      const channel = page.run('window.channel.id');
      page.run(native.runCallback(mine, '"reply"'));
      page.run(native.runCallback(123456, '"not mine"'));
      page.run(native.channelMessage(channel, '"second"', 1));
      page.run(native.channelMessage(channel, '"first"', 0));
      page.run(native.register({ event: 'brelo://resize', eventId: 70, target: { kind: 'Any' },
                                handlerId: mine }));
      page.run(native.deliver('brelo://resize', { width: 1 }, [70, 71]));
      await settle();
      assert.deepEqual(pageJson(page, 'got'), [
        'reply', ['channel', 'first'], ['channel', 'second'],
        { event: 'brelo://resize', payload: { width: 1 }, id: 70 },
      ]);
      // The page saw no data that was not its own: what it caught is its own doing.
      assert.ok(!JSON.stringify(pageJson(page, 'seen')).includes('not mine'));
    });
  }
});
