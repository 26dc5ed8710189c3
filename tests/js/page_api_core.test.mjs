// The core page API bundle: namespaces, the commands of core, event, image, app and path,
// channels, listeners, dpi values and the mocks.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import {
  answers, apiPage, BUNDLES, bundleScript, createPage, expectCalls, pageJson, Refusal, settle,
} from './support/page.mjs';

const runRows = (rows, table) => expectCalls(rows, { table });

describe('the core bundle', () => {
  it('defines __BRELO_IIFE__ and window.__BRELO__ as one object of twelve frozen namespaces', () => {
    const { page } = apiPage();
    assert.equal(page.run('__BRELO_IIFE__ === window.__BRELO__'), true);
    const counts = {
      app: 16, core: 11, dpi: 6, event: 5, image: 2, menu: 8, mocks: 4, path: 34, tray: 1,
      webview: 3, webviewWindow: 3, window: 17,
    };
    assert.deepEqual(pageJson(page, 'Object.keys(B).sort()'), Object.keys(counts).sort());
    for (const [name, count] of Object.entries(counts)) {
      assert.equal(page.run(`Object.keys(B.${name}).length`), count, name);
      assert.equal(page.run(`Object.isFrozen(B.${name})`), true, name);
      assert.equal(page.run(`Object.getPrototypeOf(B.${name})`), null, name);
    }
    assert.throws(() => page.run('"use strict"; B.core.invoke = null'), /read only/);
  });

  it('names its constants', () => {
    const { page } = apiPage();
    assert.deepEqual(pageJson(page, 'B.event.BreloEvent'), {
      WINDOW_RESIZED: 'brelo://resize',
      WINDOW_MOVED: 'brelo://move',
      WINDOW_CLOSE_REQUESTED: 'brelo://close-requested',
      WINDOW_DESTROYED: 'brelo://destroyed',
      WINDOW_FOCUS: 'brelo://focus',
      WINDOW_BLUR: 'brelo://blur',
      WINDOW_SCALE_FACTOR_CHANGED: 'brelo://scale-change',
      WINDOW_THEME_CHANGED: 'brelo://theme-changed',
      WINDOW_CREATED: 'brelo://window-created',
      WINDOW_SUSPENDED: 'brelo://suspended',
      WINDOW_RESUMED: 'brelo://resumed',
      WEBVIEW_CREATED: 'brelo://webview-created',
      DRAG_ENTER: 'brelo://drag-enter',
      DRAG_OVER: 'brelo://drag-over',
      DRAG_DROP: 'brelo://drag-drop',
      DRAG_LEAVE: 'brelo://drag-leave',
    });
    assert.equal(page.run('B.core.SERIALIZE_TO_IPC_FN'), '__BRELO_TO_IPC_KEY__');
    assert.deepEqual(pageJson(page, 'B.app.BundleType'),
                     { Nsis: 'nsis', Msi: 'msi', Deb: 'deb', Rpm: 'rpm', AppImage: 'appimage',
                       App: 'app' });
    const dirs = pageJson(page, 'B.path.BaseDirectory');
    assert.equal(Object.keys(dirs).length, 23);
    assert.deepEqual([dirs.Audio, dirs.Resource, dirs.AppLog, dirs.Template], [1, 11, 17, 23]);
  });

  it('isBrelo reads the global flag', () => {
    const { page } = apiPage();
    assert.equal(page.run('B.core.isBrelo()'), false);
    page.run('window.isBrelo = true');
    assert.equal(page.run('B.core.isBrelo()'), true);
  });
});

describe('constant sets', () => {
  it('every one the bundles export is frozen', () => {
    const { page } = apiPage(undefined, BUNDLES);
    const sets = pageJson(page, `[...Object.keys(B), 'notification', 'updater', 'windowState']
      .flatMap((name) => Object.entries(B[name])
        .filter(([, value]) => typeof value === 'object' && value !== null)
        .map(([member, value]) => [name + '.' + member, Object.isFrozen(value)]))`);
    assert.deepEqual(Object.fromEntries(sets), Object.fromEntries([
      'event.BreloEvent', 'app.BundleType', 'path.BaseDirectory', 'menu.NativeIcon',
      'window.Effect', 'window.EffectState', 'window.ProgressBarStatus',
      'window.UserAttentionType', 'notification.ScheduleEvery', 'notification.Importance',
      'notification.Visibility', 'windowState.StateFlags',
    ].map((name) => [name, true])));
  });

  // A page's write, then a call: it sends what it sent before the write.
  it('a page that writes to them changes nothing that is sent', () => expectCalls([
    ['(B.path.BaseDirectory.Home = 4, B.path.homeDir())', 'plugin:path|resolve_directory',
     '{"directory":21}'],
    ['(B.path.BaseDirectory.Resource = 1, B.path.resolveResource("a"))',
     'plugin:path|resolve_directory', '{"directory":11,"path":"a"}'],
    ['(B.window.UserAttentionType.Critical = 2, W.requestUserAttention(1))',
     'plugin:window|request_user_attention', '{"label":"main","value":{"type":"Critical"}}'],
    ['(B.event.BreloEvent.WINDOW_RESIZED = "brelo://other", W.onResized(() => {}))',
     'plugin:event|listen',
     '{"event":"brelo://resize","target":{"kind":"Window","label":"main"},"handler":1}'],
    ['(delete B.event.BreloEvent.DRAG_ENTER, W.onDragDropEvent(() => {}))', 'plugin:event|listen',
     '{"event":"brelo://drag-enter","target":{"kind":"Window","label":"main"},"handler":1}'],
  ], { prelude: 'globalThis.W = new B.window.Window("main", { skip: true });' }));

  it('a strict-mode write throws', () => {
    const { page } = apiPage();
    assert.throws(() => page.run('"use strict"; B.path.BaseDirectory.Home = 4'),
                  (e) => e.name === 'TypeError');
    assert.equal(page.run('B.path.BaseDirectory.Home'), 21);
  });
});

describe('commands of core, event, image, app and path', () => {
  it('core', () => runRows([
    ['B.core.invoke("plugin:x|y", { a: 1 })', 'plugin:x|y', '{"a":1}'],
    ['B.core.invoke("plugin:x|y")', 'plugin:x|y', '{}'],
    ['new B.core.Resource(7).close()', 'plugin:resources|close', '{"rid":7}'],
    ['new B.core.PluginListener("notification", "ev", 5).unregister()',
     'plugin:notification|remove_listener', '{"event":"ev","channelId":5}'],
    ['B.core.checkPermissions("notification")', 'plugin:notification|check_permissions', '{}'],
    ['B.core.requestPermissions("app")', 'plugin:app|request_permissions', '{}'],
    ['B.core.addPluginListener("app", "back-button", () => {})', 'plugin:app|register_listener',
     '{"event":"back-button","handler":"__CHANNEL__:1"}'],
  ]));

  it('event', () => runRows([
    ['B.event.emit("e", { p: 1 })', 'plugin:event|emit', '{"event":"e","payload":{"p":1}}'],
    ['B.event.emitTo("main", "e", 2)', 'plugin:event|emit_to',
     '{"target":{"kind":"AnyLabel","label":"main"},"event":"e","payload":2}'],
    ['B.event.emitTo({ kind: "App" }, "e")', 'plugin:event|emit_to',
     '{"target":{"kind":"App"},"event":"e"}'],
    ['B.event.listen("e", () => {})', 'plugin:event|listen',
     '{"event":"e","target":{"kind":"Any"},"handler":1}'],
    ['B.event.listen("e", () => {}, { target: "w" })', 'plugin:event|listen',
     '{"event":"e","target":{"kind":"AnyLabel","label":"w"},"handler":1}'],
    ['B.event.once("e", () => {}, { target: { kind: "Webview", label: "v" } })',
     'plugin:event|listen', '{"event":"e","target":{"kind":"Webview","label":"v"},"handler":1}'],
  ]));

  it('image', () => runRows([
    ['B.image.Image.new(new Uint8Array([1, 2, 3, 4]), 1, 1)', 'plugin:image|new',
     '{"rgba":[1,2,3,4],"width":1,"height":1}'],
    ['B.image.Image.fromBytes([137, 80])', 'plugin:image|from_bytes', '{"bytes":[137,80]}'],
    ['B.image.Image.fromPath("/a.png")', 'plugin:image|from_path', '{"path":"/a.png"}'],
    ['new B.image.Image(3).rgba()', 'plugin:image|rgba', '{"rid":3}'],
    ['new B.image.Image(3).size()', 'plugin:image|size', '{"rid":3}'],
  ], { 'plugin:image|rgba': [] }));

  it('app', () => runRows([
    ['B.app.defaultWindowIcon()', 'plugin:app|default_window_icon', '{}'],
    ['B.app.exit()', 'plugin:app|exit', '{"code":0}'],
    ['B.app.exit(3)', 'plugin:app|exit', '{"code":3}'],
    ['B.app.fetchDataStoreIdentifiers()', 'plugin:app|fetch_data_store_identifiers', '{}'],
    ['B.app.getBundleType()', 'plugin:app|bundle_type', '{}'],
    ['B.app.getIdentifier()', 'plugin:app|identifier', '{}'],
    ['B.app.getName()', 'plugin:app|name', '{}'],
    ['B.app.getBreloVersion()', 'plugin:app|brelo_version', '{}'],
    ['B.app.getVersion()', 'plugin:app|version', '{}'],
    ['B.app.hide()', 'plugin:app|app_hide', '{}'],
    ['B.app.onBackButtonPress(() => {})', 'plugin:app|register_listener',
     '{"event":"back-button","handler":"__CHANNEL__:1"}'],
    ['B.app.removeDataStore("u-1")', 'plugin:app|remove_data_store', '{"uuid":"u-1"}'],
    ['B.app.setDockVisibility(false)', 'plugin:app|set_dock_visibility', '{"visible":false}'],
    ['B.app.setTheme("dark")', 'plugin:app|set_app_theme', '{"theme":"dark"}'],
    ['B.app.show()', 'plugin:app|app_show', '{}'],
    ['B.app.supportsMultipleWindows()', 'plugin:app|supports_multiple_windows', '{}'],
  ]));

  it('path', async () => {
    const folders = [
      ['appCacheDir', 16], ['appConfigDir', 13], ['appDataDir', 14], ['appLocalDataDir', 15],
      ['appLogDir', 17], ['audioDir', 1], ['cacheDir', 2], ['configDir', 3], ['dataDir', 4],
      ['desktopDir', 18], ['documentDir', 6], ['downloadDir', 7], ['executableDir', 19],
      ['fontDir', 20], ['homeDir', 21], ['localDataDir', 5], ['pictureDir', 8], ['publicDir', 9],
      ['resourceDir', 11], ['runtimeDir', 22], ['tempDir', 12], ['templateDir', 23],
      ['videoDir', 10],
    ];
    await runRows([
      ...folders.map(([name, number]) =>
        [`B.path.${name}()`, 'plugin:path|resolve_directory', `{"directory":${number}}`]),
      ['B.path.resolveResource("i.png")', 'plugin:path|resolve_directory',
       '{"directory":11,"path":"i.png"}'],
      ['B.path.basename("/a/b.txt", ".txt")', 'plugin:path|basename',
       '{"path":"/a/b.txt","ext":".txt"}'],
      ['B.path.basename("/a/b.txt")', 'plugin:path|basename', '{"path":"/a/b.txt"}'],
      ['B.path.dirname("/a/b")', 'plugin:path|dirname', '{"path":"/a/b"}'],
      ['B.path.extname("b.txt")', 'plugin:path|extname', '{"path":"b.txt"}'],
      ['B.path.isAbsolute("b")', 'plugin:path|is_absolute', '{"path":"b"}'],
      ['B.path.join("a", "b", "c")', 'plugin:path|join', '{"paths":["a","b","c"]}'],
      ['B.path.normalize("a/../b")', 'plugin:path|normalize', '{"path":"a/../b"}'],
      ['B.path.resolve("a", "b")', 'plugin:path|resolve', '{"paths":["a","b"]}'],
    ]);
  });

  it('path separators come from the bridge at once, without a command', () => {
    const { page, calls } = apiPage();
    assert.deepEqual([page.run('B.path.sep()'), page.run('B.path.delimiter()')], ['/', ':']);
    assert.equal(calls.length, 0);
  });

  it('invoke hands its options through; convertFileSrc and transformCallback their defaults', () => {
    const { page, calls, internals } = apiPage();
    page.run('B.core.invoke("plugin:x|y", {}, { headers: { h: "v" } })');
    assert.equal(JSON.stringify(calls[0].options), '{"headers":{"h":"v"}}');
    assert.equal(page.run('B.core.convertFileSrc("/a b")'), 'asset://localhost/%2Fa%20b');
    page.run('B.core.transformCallback(() => 1)');
    assert.equal(internals.callbacks.get(1).once, false);
  });
});

describe('results', () => {
  it('images are made over the returned resource id; pixels as a Uint8Array', async () => {
    const { page } = apiPage(answers({
      'plugin:image|new': 9,
      'plugin:image|rgba': [1, 2, 3, 4],
      'plugin:app|default_window_icon': null,
    }));
    const image = await page.run('B.image.Image.new([], 0, 0)');
    assert.equal(page.run('(i) => i instanceof B.image.Image')(image), true);
    assert.equal(image.rid, 9);
    const rgba = await image.rgba();
    assert.equal(page.run('(v) => v instanceof Uint8Array')(rgba), true);
    assert.deepEqual([...rgba], [1, 2, 3, 4]);
    assert.equal(await page.run('B.app.defaultWindowIcon()'), null);
  });

  it('transformImage makes image arguments', () => {
    const { page } = apiPage();
    const rows = [
      ['null', 'null'], ['undefined', 'null'], ['"/icon.png"', '"/icon.png"'],
      ['new B.image.Image(4)', '4'], ['[1, 2]', '[1,2]'], ['{ rgba: [0], width: 1, height: 1 }',
                                                         '{"rgba":[0],"width":1,"height":1}'],
    ];
    for (const [argument, wire] of rows) {
      assert.equal(page.run(`JSON.stringify(B.image.transformImage(${argument}))`), wire, argument);
    }
  });
});

describe('Channel', () => {
  function channelPage() {
    const api = apiPage();
    api.page.run('window.got = []; window.ch = new B.core.Channel((m) => got.push(m));');
    api.deliver = (raw) => api.internals.runCallback(api.page.run('ch.id'), api.page.run(`(${raw})`));
    return api;
  }

  it('hands messages over in index order', () => {
    const { page, deliver, callbacks } = channelPage();
    deliver('{ index: 1, message: "b" }');
    deliver('{ index: 2, message: "c" }');
    assert.deepEqual(pageJson(page, 'got'), []);
    deliver('{ index: 0, message: "a" }');
    assert.deepEqual(pageJson(page, 'got'), ['a', 'b', 'c']);
    assert.equal(callbacks.size, 1, 'still open without an end marker');
  });

  it('cleans up after the last message when the end marker came early', () => {
    const { page, deliver, callbacks } = channelPage();
    deliver('{ index: 0, message: 0 }');
    deliver('{ index: 1, message: 1 }');
    deliver('{ index: 3, end: true }');
    assert.equal(callbacks.size, 1);
    deliver('{ index: 2, message: 2 }');
    assert.deepEqual(pageJson(page, 'got'), [0, 1, 2]);
    assert.equal(callbacks.size, 0);
  });

  it('cleans up at once on an end marker at the next index', () => {
    const { deliver, callbacks } = channelPage();
    deliver('{ index: 0, message: 0 }');
    deliver('{ index: 1, end: true }');
    assert.equal(callbacks.size, 0);
  });

  it('serialises as its callback id and takes a new handler', () => {
    const { page, deliver } = channelPage();
    assert.equal(page.run('JSON.stringify({ c: ch })'), '{"c":"__CHANNEL__:1"}');
    assert.equal(page.run('ch.toJSON()'), '__CHANNEL__:1');
    page.run('ch.onmessage = (m) => got.push("new:" + m)');
    deliver('{ index: 0, message: "x" }');
    assert.deepEqual(pageJson(page, 'got'), ['new:x']);
    assert.equal(page.run('new B.core.Channel().id'), 2);
  });
});

describe('service listeners', () => {
  it('tries registerListener after any refusal, then rejects and releases the channel', async () => {
    const { page, calls, callbacks } = apiPage(answers({
      'plugin:app|register_listener': new Refusal('Command register_listener not found'),
      'plugin:app|registerListener': new Refusal('Command plugin:app|registerListener not allowed by ACL'),
    }));
    await assert.rejects(page.run('B.app.onBackButtonPress(() => {})'),
                         (reason) => reason === 'Command plugin:app|registerListener not allowed by ACL');
    assert.deepEqual(calls.map((c) => [c.cmd, c.wire]), [
      ['plugin:app|register_listener', '{"event":"back-button","handler":"__CHANNEL__:1"}'],
      ['plugin:app|registerListener', '{"event":"back-button","handler":"__CHANNEL__:1"}'],
    ]);
    assert.equal(callbacks.size, 0);
  });

  it('gives a PluginListener when a request passes', async () => {
    const { page } = apiPage(answers({
      'plugin:notification|register_listener': new Refusal('no'),
    }));
    const listener = await page.run('B.core.addPluginListener("notification", "n", () => {})');
    assert.deepEqual({ ...listener }, { plugin: 'notification', event: 'n', channelId: 1 });
  });
});

describe('event listeners', () => {
  it('unlisten drops the page-side entry first, even when the command is refused', async () => {
    const { page, calls, unregisteredListeners } = apiPage(answers({
      'plugin:event|listen': 42,
      'plugin:event|unlisten': new Refusal('refused'),
    }));
    const unlisten = await page.run('B.event.listen("e", () => {})');
    await assert.rejects(unlisten(), (reason) => reason === 'refused');
    assert.deepEqual(unregisteredListeners, [['e', 42]]);
    assert.deepEqual(calls.map((c) => [c.cmd, c.wire]).slice(1),
                     [['plugin:event|unlisten', '{"event":"e","eventId":42}']]);
  });

  it('a refused listen releases the handler callback', async () => {
    const { page, callbacks } = apiPage(answers({ 'plugin:event|listen': new Refusal('no') }));
    await assert.rejects(page.run('B.event.listen("e", () => {})'));
    assert.equal(callbacks.size, 0);
  });

  it('once unlistens before the handler runs, and reports a refused unlisten', async () => {
    const { page, internals, calls, unregisteredListeners } = apiPage(answers({
      'plugin:event|listen': 8,
      'plugin:event|unlisten': new Refusal('refused'),
    }));
    page.run('window.got = []');
    await page.run('B.event.once("e", (event) => got.push([event.id, window.seenUnlisten]))');
    page.sandbox.__BRELO_EVENT_PLUGIN_INTERNALS__.unregisterListener = (event, id) => {
      unregisteredListeners.push([event, id]);
      page.sandbox.seenUnlisten = true;
    };
    internals.runCallback(1, { event: 'e', id: 8, payload: null });
    await settle();
    assert.deepEqual(pageJson(page, 'got'), [[8, true]]);
    assert.equal(calls[1].cmd, 'plugin:event|unlisten');
    assert.deepEqual(page.console, [{ level: 'error', args: ['refused'] }]);
  });
});

describe('dpi values', () => {
  const rows = [
    ['new B.dpi.LogicalSize(1, 2)', '{"width":1,"height":2}', 'Logical'],
    ['new B.dpi.PhysicalSize({ width: 3, height: 4 })', '{"width":3,"height":4}', 'Physical'],
    ['new B.dpi.PhysicalSize({ Physical: { width: 5, height: 6 } })', '{"width":5,"height":6}',
     'Physical'],
    ['new B.dpi.LogicalPosition({ Logical: { x: -1, y: 2 } })', '{"x":-1,"y":2}', 'Logical'],
    ['new B.dpi.LogicalSize(2, 3).toPhysical(2)', '{"width":4,"height":6}', 'Physical'],
    ['new B.dpi.PhysicalPosition(4, 6).toLogical(2)', '{"x":2,"y":3}', 'Logical'],
    ['new B.dpi.LogicalPosition(1, 2).toPhysical(1.5)', '{"x":1.5,"y":3}', 'Physical'],
    ['new B.dpi.Size(new B.dpi.LogicalSize(1, 2))', '{"Logical":{"width":1,"height":2}}',
     undefined],
    ['new B.dpi.Position(new B.dpi.PhysicalPosition(7, 8))', '{"Physical":{"x":7,"y":8}}',
     undefined],
    ['new B.dpi.Size(new B.dpi.PhysicalSize(4, 4)).toLogical(2)', '{"width":2,"height":2}',
     'Logical'],
    ['new B.dpi.Position(new B.dpi.LogicalPosition(1, 1)).toPhysical(3)', '{"x":3,"y":3}',
     'Physical'],
  ];
  for (const [expression, wire, type] of rows) {
    it(`${expression} is ${wire}`, () => {
      const { page } = apiPage();
      assert.equal(page.run(`JSON.stringify(${expression})`), wire);
      assert.equal(page.run(`(${expression}).type`), type);
    });
  }

  it('a wrapper gives its inner value when it already has the asked type', () => {
    const { page } = apiPage();
    assert.equal(page.run('const s = new B.dpi.LogicalSize(1, 1); new B.dpi.Size(s).toLogical(2) === s'),
                 true);
    assert.equal(page.run(`const p = new B.dpi.PhysicalPosition(1, 1);
                           new B.dpi.Position(p).toPhysical(2) === p`), true);
  });
});

describe('mocks', () => {
  // A page with the core bundle and no bridge at all.
  function bare() {
    const page = createPage();
    page.run(bundleScript('core_api'));
    page.run('globalThis.B = window.__BRELO__;');
    return page;
  }

  it('mockWindows creates the bridge objects and names the current window and web view', () => {
    const page = bare();
    page.run('B.mocks.mockWindows("w", "other")');
    assert.deepEqual(pageJson(page, '__BRELO_INTERNALS__.metadata'), {
      currentWindow: { label: 'w' },
      currentWebview: { windowLabel: 'w', label: 'w' },
    });
    assert.equal(page.run('B.window.getCurrentWindow().label'), 'w');
    assert.equal(page.run('B.webview.getCurrentWebview().window.label'), 'w');
    assert.equal(page.run('typeof __BRELO_EVENT_PLUGIN_INTERNALS__'), 'object');
  });

  const addresses = [
    ['windows', '["/a b"]', 'http://asset.localhost/%2Fa%20b'],
    ['windows', '["/a", "stream"]', 'http://stream.localhost/%2Fa'],
    ['linux', '["/a"]', 'asset://localhost/%2Fa'],
    ['macos', '["/a", "stream"]', 'stream://localhost/%2Fa'],
  ];
  for (const [os, args, expected] of addresses) {
    it(`mockConvertFileSrc for ${os} gives ${expected}`, () => {
      const page = bare();
      page.run(`B.mocks.mockConvertFileSrc("${os}")`);
      assert.equal(page.run(`B.core.convertFileSrc(...${args})`), expected);
    });
  }

  it('mockIPC hands every call to the handler', async () => {
    const page = bare();
    page.run(`window.seen = [];
      B.mocks.mockIPC((cmd, args) => { seen.push([cmd, args]); return cmd === "plugin:app|name" ? "N" : 1; });`);
    assert.equal(await page.run('B.app.getName()'), 'N');
    assert.equal(await page.run('B.event.listen("e", () => {}).then(() => 0)'), 0);
    assert.deepEqual(pageJson(page, 'seen'), [
      ['plugin:app|name', {}],
      ['plugin:event|listen', { event: 'e', target: { kind: 'Any' }, handler: 1 }],
    ]);
  });

  it('mockIPC with shouldMockEvents runs listen, emit and unlisten in the page', async () => {
    const page = bare();
    page.run(`window.seen = []; window.got = [];
      B.mocks.mockIPC((cmd) => { seen.push(cmd); }, { shouldMockEvents: true });`);
    const unlisten = await page.run('B.event.listen("e", (event) => got.push(event))');
    await page.run('B.event.listen("other", (event) => got.push("other"))');
    await page.run('B.event.emit("e", 5)');
    await unlisten();
    await page.run('B.event.emit("e", 6)');
    await page.run('B.event.emitTo("main", "e", 7)');
    assert.deepEqual(pageJson(page, 'got'), [{ event: 'e', payload: 5 }]);
    assert.deepEqual(pageJson(page, 'seen'), ['plugin:event|emit_to']);
    assert.equal(page.run('__BRELO_INTERNALS__.callbacks.size'), 1, 'only "other" stays');
  });

  it('mockIPC callbacks: random ids, once removes itself, unknown ids warn', () => {
    const page = bare();
    page.run(`window.got = [];
      B.mocks.mockIPC(() => null);
      window.id = __BRELO_INTERNALS__.transformCallback((d) => got.push(d), true);`);
    const id = page.run('id');
    page.run(`__BRELO_INTERNALS__.runCallback(${id}, "x"); __BRELO_INTERNALS__.runCallback(${id}, "y")`);
    assert.deepEqual(pageJson(page, 'got'), ['x']);
    assert.equal(page.console.length, 1);
    assert.match(page.console[0].args[0], new RegExp(`^\\[BRELO\\] Couldn't find callback id ${id}\\. `));
  });

  it('clearMocks removes what the mocks put in place', () => {
    const page = bare();
    page.run(`B.mocks.mockWindows("w"); B.mocks.mockConvertFileSrc("linux"); B.mocks.mockIPC(() => 0);
              B.mocks.clearMocks();`);
    assert.deepEqual(pageJson(page, 'Object.keys(__BRELO_INTERNALS__)'), []);
    assert.deepEqual(pageJson(page, 'Object.keys(__BRELO_EVENT_PLUGIN_INTERNALS__)'), []);
  });
});
