// The core bundle's menus, tray, windows, web views and web-view windows.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import {
  answers, apiPage, bundleScript, expectCalls, pageJson, Refusal, settle,
} from './support/page.mjs';

const prelude = `
  globalThis.W = new B.window.Window('main', { skip: true });
  globalThis.V = new B.webview.Webview(W, 'main', { skip: true });
  globalThis.VW = new B.webviewWindow.WebviewWindow('main', { skip: true });
  globalThis.D = B.dpi;`;

// Answers for members that make dpi values of what comes back.
const geometry = {
  'plugin:window|inner_position': { x: 0, y: 0 },
  'plugin:window|outer_position': { x: 0, y: 0 },
  'plugin:window|inner_size': { width: 0, height: 0 },
  'plugin:window|outer_size': { width: 0, height: 0 },
  'plugin:webview|webview_position': { x: 0, y: 0 },
  'plugin:webview|webview_size': { width: 0, height: 0 },
  'plugin:webview|get_all_webviews': [],
};

const windowRows = (calls) => expectCalls(calls, { prelude, table: geometry });

describe('Window commands', () => {
  // Member and the command name it must send.
  const queries = [
    ['scaleFactor', 'scale_factor'], ['innerPosition', 'inner_position'],
    ['outerPosition', 'outer_position'], ['innerSize', 'inner_size'], ['outerSize', 'outer_size'],
    ['isFullscreen', 'is_fullscreen'], ['isMinimized', 'is_minimized'],
    ['isMaximized', 'is_maximized'], ['isFocused', 'is_focused'], ['isDecorated', 'is_decorated'],
    ['isResizable', 'is_resizable'], ['isMaximizable', 'is_maximizable'],
    ['isMinimizable', 'is_minimizable'], ['isClosable', 'is_closable'],
    ['isVisible', 'is_visible'], ['isEnabled', 'is_enabled'], ['title', 'title'],
    ['theme', 'theme'], ['isAlwaysOnTop', 'is_always_on_top'], ['activityName', 'activity_name'],
    ['sceneIdentifier', 'scene_identifier'],
  ];
  const actions = [
    ['center', 'center'], ['maximize', 'maximize'], ['unmaximize', 'unmaximize'],
    ['toggleMaximize', 'toggle_maximize'], ['minimize', 'minimize'], ['unminimize', 'unminimize'],
    ['show', 'show'], ['hide', 'hide'], ['close', 'close'], ['destroy', 'destroy'],
    ['setFocus', 'set_focus'], ['startDragging', 'start_dragging'],
  ];
  const setters = [
    ['setResizable', 'set_resizable'], ['setEnabled', 'set_enabled'],
    ['setMaximizable', 'set_maximizable'], ['setMinimizable', 'set_minimizable'],
    ['setClosable', 'set_closable'], ['setTitle', 'set_title'],
    ['setDecorations', 'set_decorations'], ['setShadow', 'set_shadow'],
    ['setEffects', 'set_effects'], ['setAlwaysOnTop', 'set_always_on_top'],
    ['setAlwaysOnBottom', 'set_always_on_bottom'],
    ['setContentProtected', 'set_content_protected'], ['setFullscreen', 'set_fullscreen'],
    ['setFullscreenOnMonitor', 'set_fullscreen_on_monitor'],
    ['setSimpleFullscreen', 'set_simple_fullscreen'], ['setFocusable', 'set_focusable'],
    ['setSkipTaskbar', 'set_skip_taskbar'], ['setCursorGrab', 'set_cursor_grab'],
    ['setCursorVisible', 'set_cursor_visible'], ['setCursorIcon', 'set_cursor_icon'],
    ['setBackgroundColor', 'set_background_color'],
    ['setIgnoreCursorEvents', 'set_ignore_cursor_events'],
    ['startResizeDragging', 'start_resize_dragging'], ['setBadgeCount', 'set_badge_count'],
    ['setBadgeLabel', 'set_badge_label'], ['setProgressBar', 'set_progress_bar'],
    ['setVisibleOnAllWorkspaces', 'set_visible_on_all_workspaces'],
    ['setTitleBarStyle', 'set_title_bar_style'], ['setTheme', 'set_theme'],
  ];

  it('each key stands written out in the bundle, where a search for it finds it', () => {
    const bundle = bundleScript('core_api');
    for (const [member, command] of [...queries, ...actions, ...setters]) {
      assert.ok(bundle.includes(`"plugin:window|${command}"`), member);
    }
  });

  it('members made from the tables carry their own names, as written ones do', () => {
    const { page } = apiPage();
    const members = [...queries, ...actions, ...setters].map(([member]) => member);
    assert.deepEqual(pageJson(page, `${JSON.stringify(members)}.filter(
        (name) => B.window.Window.prototype[name].name !== name)`), []);
    assert.deepEqual(pageJson(page, `['homeDir', 'tempDir', 'videoDir'].map((name) => B.path[name].name)`),
                     ['homeDir', 'tempDir', 'videoDir']);
  });

  it('queries and actions send the label', () => windowRows(
    [...queries, ...actions].map(([member, command]) =>
      [`W.${member}()`, `plugin:window|${command}`, '{"label":"main"}'])));

  it('setters send the label and the value unchanged', () => windowRows(
    setters.map(([member, command]) =>
      [`W.${member}({ v: [1] })`, `plugin:window|${command}`, '{"label":"main","value":{"v":[1]}}'])));

  it('members with their own value form', () => windowRows([
    ['W.clearEffects()', 'plugin:window|set_effects', '{"label":"main","value":null}'],
    ['W.setSize(new D.LogicalSize(1, 2))', 'plugin:window|set_size',
     '{"label":"main","value":{"Logical":{"width":1,"height":2}}}'],
    ['W.setSize(new D.Size(new D.PhysicalSize(3, 4)))', 'plugin:window|set_size',
     '{"label":"main","value":{"Physical":{"width":3,"height":4}}}'],
    ['W.setMinSize()', 'plugin:window|set_min_size', '{"label":"main","value":null}'],
    ['W.setMinSize(new D.PhysicalSize(1, 1))', 'plugin:window|set_min_size',
     '{"label":"main","value":{"Physical":{"width":1,"height":1}}}'],
    ['W.setMaxSize(null)', 'plugin:window|set_max_size', '{"label":"main","value":null}'],
    ['W.setPosition(new D.LogicalPosition(1, 2))', 'plugin:window|set_position',
     '{"label":"main","value":{"Logical":{"x":1,"y":2}}}'],
    ['W.setCursorPosition(new D.Position(new D.PhysicalPosition(3, 4)))',
     'plugin:window|set_cursor_position', '{"label":"main","value":{"Physical":{"x":3,"y":4}}}'],
    ['W.setSizeConstraints({ minWidth: 100, maxHeight: 0 })', 'plugin:window|set_size_constraints',
     '{"label":"main","value":{"minWidth":{"Logical":100},"minHeight":null,"maxWidth":null,' +
     '"maxHeight":{"Logical":0}}}'],
    ['W.setSizeConstraints()', 'plugin:window|set_size_constraints',
     '{"label":"main","value":{"minWidth":null,"minHeight":null,"maxWidth":null,"maxHeight":null}}'],
    ['W.setIcon("/i.png")', 'plugin:window|set_icon', '{"label":"main","value":"/i.png"}'],
    ['W.setIcon(new B.image.Image(5))', 'plugin:window|set_icon', '{"label":"main","value":5}'],
    ['W.setOverlayIcon()', 'plugin:window|set_overlay_icon', '{"label":"main"}'],
    ['W.setOverlayIcon(new B.image.Image(2))', 'plugin:window|set_overlay_icon',
     '{"label":"main","value":2}'],
    ['W.requestUserAttention(B.window.UserAttentionType.Critical)',
     'plugin:window|request_user_attention', '{"label":"main","value":{"type":"Critical"}}'],
    ['W.requestUserAttention(2)', 'plugin:window|request_user_attention',
     '{"label":"main","value":{"type":"Informational"}}'],
    ['W.requestUserAttention(7)', 'plugin:window|request_user_attention',
     '{"label":"main","value":{"type":"Informational"}}'],
    ['W.requestUserAttention()', 'plugin:window|request_user_attention',
     '{"label":"main","value":null}'],
  ]));

  it('the window functions', () => windowRows([
    ['B.window.getAllWindows()', 'plugin:window|get_all_windows', '{}'],
    ['B.window.availableMonitors()', 'plugin:window|available_monitors', '{}'],
    ['B.window.currentMonitor()', 'plugin:window|current_monitor', '{}'],
    ['B.window.primaryMonitor()', 'plugin:window|primary_monitor', '{}'],
    ['B.window.monitorFromPoint(1, 2)', 'plugin:window|monitor_from_point', '{"x":1,"y":2}'],
    ['B.window.cursorPosition()', 'plugin:window|cursor_position', '{}'],
  ].map(([call, ...rest]) => [`${call}.catch(() => 0)`, ...rest])));

  it('the other names', () => {
    const { page } = apiPage();
    const effects = pageJson(page, 'B.window.Effect');
    assert.equal(Object.keys(effects).length, 27);
    assert.deepEqual([effects.AppearanceBased, effects.Titlebar, effects.FullScreenUI,
                      effects.HudWindow, effects.TabbedLight],
                     ['appearanceBased', 'titlebar', 'fullScreenUI', 'hudWindow', 'tabbedLight']);
    assert.deepEqual(pageJson(page, 'B.window.EffectState'),
                     { FollowsWindowActiveState: 'followsWindowActiveState', Active: 'active',
                       Inactive: 'inactive' });
    assert.deepEqual(pageJson(page, 'B.window.ProgressBarStatus'),
                     { None: 'none', Normal: 'normal', Indeterminate: 'indeterminate',
                       Paused: 'paused', Error: 'error' });
    assert.deepEqual(pageJson(page, 'B.window.UserAttentionType'), { Critical: 1, Informational: 2 });
    assert.equal(page.run('B.window.LogicalSize === B.dpi.LogicalSize'), true);
  });
});

describe('Window results and statics', () => {
  const monitor = {
    name: 'HDMI-1', scaleFactor: 2, position: { x: 0, y: 0 }, size: { width: 800, height: 600 },
    workArea: { position: { x: 0, y: 30 }, size: { width: 800, height: 570 } },
  };

  it('positions, sizes and monitors become dpi values', async () => {
    const { page } = apiPage(answers({
      'plugin:window|inner_size': { width: 3, height: 4 },
      'plugin:window|outer_position': { x: -5, y: 6 },
      'plugin:window|cursor_position': { x: 1.5, y: 2 },
      'plugin:window|available_monitors': [monitor],
      'plugin:window|current_monitor': null,
    }));
    page.run(prelude);
    const check = async (call, type, json) => {
      page.run(`${call}.then((v) => { window.result = v; })`);
      await settle();
      assert.equal(page.run(`result.constructor.name`), type, call);
      assert.equal(page.run('JSON.stringify(result)'), json, call);
    };
    await check('W.innerSize()', 'PhysicalSize', '{"width":3,"height":4}');
    await check('W.outerPosition()', 'PhysicalPosition', '{"x":-5,"y":6}');
    await check('B.window.cursorPosition()', 'PhysicalPosition', '{"x":1.5,"y":2}');
    const [made] = await page.run('B.window.availableMonitors()');
    assert.deepEqual(
      [made.position.constructor.name, made.size.constructor.name,
       made.workArea.position.constructor.name, made.workArea.size.constructor.name],
      ['PhysicalPosition', 'PhysicalSize', 'PhysicalPosition', 'PhysicalSize']);
    assert.deepEqual(JSON.parse(page.run('(m) => JSON.stringify(m)')(made)), monitor);
    assert.equal(await page.run('B.window.currentMonitor()'), null);
  });

  it('getCurrentWindow and the statics make windows without creating them', async () => {
    const { page, calls } = apiPage(answers({ 'plugin:window|get_all_windows': ['main', 'b'] }));
    assert.equal(page.run('B.window.getCurrentWindow().label'), 'main');
    assert.equal(page.run('B.window.Window.getCurrent().label'), 'main');
    assert.deepEqual((await page.run('B.window.Window.getAll()')).map((w) => w.label), ['main', 'b']);
    assert.equal((await page.run('B.window.Window.getByLabel("b")')).label, 'b');
    assert.equal(await page.run('B.window.Window.getByLabel("c")'), null);
    assert.ok(calls.every((c) => c.cmd === 'plugin:window|get_all_windows'));
  });

  const focus = [
    ['the first focused window', { main: false, b: true, c: true }, 'b', ['main', 'b']],
    ['null when none is focused', { main: false, b: false, c: false }, null, ['main', 'b', 'c']],
  ];
  for (const [name, focused, expected, asked] of focus) {
    it(`getFocusedWindow gives ${name}, asking in turn`, async () => {
      const { page, calls } = apiPage((cmd, args) =>
        (cmd === 'plugin:window|get_all_windows' ? ['main', 'b', 'c'] : focused[args.label]));
      const found = await page.run('B.window.Window.getFocusedWindow()');
      assert.equal(found && found.label, expected);
      assert.deepEqual(calls.slice(1).map((c) => [c.cmd, c.args.label]),
                       asked.map((label) => ['plugin:window|is_focused', label]));
    });
  }
});

describe('creating windows and web views', () => {
  const creations = [
    ['new B.window.Window("w2", { parent: W, title: "t" })', 'plugin:window|create',
     '{"options":{"parent":"main","title":"t","label":"w2"}}'],
    ['new B.window.Window("w2", { parent: "p" })', 'plugin:window|create',
     '{"options":{"parent":"p","label":"w2"}}'],
    ['new B.webview.Webview(W, "v2", { url: "/x" })', 'plugin:webview|create_webview',
     '{"windowLabel":"main","options":{"url":"/x","label":"v2"}}'],
    ['new B.webviewWindow.WebviewWindow("vw", { parent: W })',
     'plugin:webview|create_webview_window', '{"options":{"parent":"main","label":"vw"}}'],
  ];

  for (const [construct, cmd, wire] of creations) {
    it(`${construct} sends ${cmd} and raises brelo://error when refused`, async () => {
      const refusal = `Command ${cmd} not allowed by ACL`;
      const { page, calls } = apiPage(answers({ [cmd]: new Refusal(refusal) }));
      page.run(prelude);
      page.run(`window.got = []; window.made = ${construct};
                made.once('brelo://error', (e) => got.push(e));
                made.listen('brelo://created', (e) => got.push(e));`);
      await settle();
      assert.deepEqual(calls.map((c) => [c.cmd, c.wire]), [[cmd, wire]]);
      assert.deepEqual(pageJson(page, 'got'), [{ event: 'brelo://error', id: -1, payload: refusal }]);
    });
  }

  it('skip creates nothing; success raises brelo://created', async () => {
    const { page, calls } = apiPage();
    page.run(prelude);
    assert.equal(calls.length, 0);
    page.run(`window.got = []; window.made = new B.window.Window('w3');
              made.listen('brelo://created', (e) => got.push(e.event));`);
    await settle();
    assert.deepEqual(pageJson(page, 'got'), ['brelo://created']);
  });

  it('page-local listeners: once runs once, listen until removed; nothing is sent', async () => {
    const { page, calls } = apiPage();
    page.run(prelude);
    page.run(`window.got = [];
      W.once('brelo://created', (e) => got.push(['once', e.payload]));
      W.listen('brelo://created', (e) => got.push(['listen', e.payload])).then((f) => { window.off = f; });`);
    await settle();
    await page.run('W.emit("brelo://created", 1)');
    await page.run('W.emitTo("anything", "brelo://created", 2)');
    page.run('off()');
    await page.run('W.emit("brelo://created", 3)');
    assert.deepEqual(pageJson(page, 'got'), [['once', 1], ['listen', 1], ['listen', 2]]);
    assert.equal(calls.length, 0);
  });
});

describe('window and web-view events', () => {
  const targets = [
    ['W', '{"kind":"Window","label":"main"}'],
    ['V', '{"kind":"Webview","label":"main"}'],
    ['VW', '{"kind":"WebviewWindow","label":"main"}'],
  ];
  for (const [owner, target] of targets) {
    it(`${owner} listens with its own target kind and emits to every listener`, () => expectCalls([
      [`${owner}.listen("x", () => {})`, 'plugin:event|listen',
       `{"event":"x","target":${target},"handler":1}`],
      [`${owner}.once("x", () => {})`, 'plugin:event|listen',
       `{"event":"x","target":${target},"handler":1}`],
      [`${owner}.emit("x", 1)`, 'plugin:event|emit', '{"event":"x","payload":1}'],
      [`${owner}.emitTo("main", "x")`, 'plugin:event|emit_to',
       '{"target":{"kind":"AnyLabel","label":"main"},"event":"x"}'],
    ], { prelude }));
  }

  // A page whose listens answer growing event ids; `fire` delivers to a listen by event name.
  function eventPage(table = {}) {
    let eventId = 0;
    const api = apiPage((cmd, args) => {
      if (table[cmd] instanceof Refusal && (!table.when || table.when(args))) {
        throw table[cmd];
      }
      return cmd === 'plugin:event|listen' ? ++eventId : null;
    });
    api.page.run(prelude);
    api.page.run('window.got = [];');
    api.fire = (event, payload) => {
      const call = api.calls.find((c) => c.cmd === 'plugin:event|listen' && c.args.event === event);
      api.internals.runCallback(call.args.handler, { event, id: 1, payload });
    };
    return api;
  }

  it('onDragDropEvent maps the four events and one function removes all four', async () => {
    const { page, calls, fire, unregisteredListeners } = eventPage();
    const unlisten = await page.run('W.onDragDropEvent((e) => got.push(e.payload))');
    fire('brelo://drag-enter', { paths: ['/a'], position: { x: 1, y: 2 } });
    fire('brelo://drag-over', { position: { x: 3, y: 4 } });
    fire('brelo://drag-drop', { paths: ['/a'], position: { x: 5, y: 6 } });
    fire('brelo://drag-leave', null);
    assert.deepEqual(pageJson(page, 'got'), [
      { type: 'enter', paths: ['/a'], position: { x: 1, y: 2 } },
      { type: 'over', position: { x: 3, y: 4 } },
      { type: 'drop', paths: ['/a'], position: { x: 5, y: 6 } },
      { type: 'leave' },
    ]);
    assert.equal(page.run('got[0].position.constructor.name'), 'PhysicalPosition');
    await unlisten();
    assert.deepEqual(unregisteredListeners.map(([event]) => event),
                     ['brelo://drag-enter', 'brelo://drag-over', 'brelo://drag-drop',
                      'brelo://drag-leave']);
    assert.equal(calls.filter((c) => c.cmd === 'plugin:event|unlisten').length, 4);
  });

  it('a refused listen of several removes the ones already made', async () => {
    const { page, unregisteredListeners } = eventPage({
      'plugin:event|listen': new Refusal('no'),
      when: (args) => args.event === 'brelo://drag-drop',
    });
    await assert.rejects(page.run('V.onDragDropEvent(() => {})'), (r) => r === 'no');
    assert.deepEqual(unregisteredListeners, [['brelo://drag-enter', 1], ['brelo://drag-over', 2]]);
  });

  it('onFocusChanged gives true and false and one unlisten function', async () => {
    const { page, fire, unregisteredListeners } = eventPage();
    const unlisten = await page.run('W.onFocusChanged((e) => got.push(e.payload))');
    fire('brelo://focus', null);
    fire('brelo://blur', null);
    assert.deepEqual(pageJson(page, 'got'), [true, false]);
    await unlisten();
    assert.equal(unregisteredListeners.length, 2);
  });

  it('onResized and onMoved give physical values', async () => {
    const { page, fire } = eventPage();
    await page.run('W.onResized((e) => got.push(e.payload.constructor.name))');
    await page.run('W.onMoved((e) => got.push(e.payload.constructor.name))');
    fire('brelo://resize', { width: 1, height: 2 });
    fire('brelo://move', { x: 1, y: 2 });
    assert.deepEqual(pageJson(page, 'got'), ['PhysicalSize', 'PhysicalPosition']);
  });

  const closes = [
    ['destroys the window after the handler', '() => {}', true, []],
    ['keeps it when the handler prevents it', '(e) => e.preventDefault()', false, []],
    ['waits for an asynchronous handler', 'async (e) => { await null; e.preventDefault(); }', false,
     []],
    ['reports a refused destroy', '() => {}', true, ['refused']],
  ];
  for (const [name, handler, destroys, errors] of closes) {
    it(`onCloseRequested ${name}`, async () => {
      const table = errors.length ? { 'plugin:window|destroy': new Refusal('refused') } : {};
      const { page, calls, fire } = eventPage(table);
      await page.run(`W.onCloseRequested(${handler})`);
      fire('brelo://close-requested', null);
      await settle();
      assert.equal(calls.some((c) => c.cmd === 'plugin:window|destroy'), destroys);
      assert.deepEqual(page.console.map((c) => c.args[0]), errors);
    });
  }

  it('CloseRequestedEvent keeps the event name and id', () => {
    const { page } = apiPage();
    assert.deepEqual(pageJson(page, `(() => {
      const e = new B.window.CloseRequestedEvent({ event: 'brelo://close-requested', id: 4 });
      const before = e.isPreventDefault();
      e.preventDefault();
      return [e.event, e.id, before, e.isPreventDefault()];
    })()`), ['brelo://close-requested', 4, false, true]);
  });
});

describe('Webview', () => {
  it('commands', () => expectCalls([
    ['V.position()', 'plugin:webview|webview_position', '{"label":"main"}'],
    ['V.size()', 'plugin:webview|webview_size', '{"label":"main"}'],
    ['V.close()', 'plugin:webview|webview_close', '{"label":"main"}'],
    ['V.setSize(new D.LogicalSize(1, 2))', 'plugin:webview|set_webview_size',
     '{"label":"main","value":{"Logical":{"width":1,"height":2}}}'],
    ['V.setPosition(new D.PhysicalPosition(1, 2))', 'plugin:webview|set_webview_position',
     '{"label":"main","value":{"Physical":{"x":1,"y":2}}}'],
    ['V.setFocus()', 'plugin:webview|set_webview_focus', '{"label":"main"}'],
    ['V.setAutoResize(true)', 'plugin:webview|set_webview_auto_resize',
     '{"label":"main","value":true}'],
    ['V.hide()', 'plugin:webview|webview_hide', '{"label":"main"}'],
    ['V.show()', 'plugin:webview|webview_show', '{"label":"main"}'],
    ['V.setZoom(1.5)', 'plugin:webview|set_webview_zoom', '{"label":"main","value":1.5}'],
    ['V.reparent("other")', 'plugin:webview|reparent', '{"label":"main","window":"other"}'],
    ['V.reparent(new B.window.Window("w2", { skip: true }))', 'plugin:webview|reparent',
     '{"label":"main","window":"w2"}'],
    ['V.clearAllBrowsingData()', 'plugin:webview|clear_all_browsing_data', '{}'],
    ['V.setBackgroundColor([1, 2, 3])', 'plugin:webview|set_webview_background_color',
     '{"label":"main","value":[1,2,3]}'],
    ['B.webview.getAllWebviews()', 'plugin:webview|get_all_webviews', '{}'],
  ], { prelude, table: geometry }));

  it('getAllWebviews reads the window label the native side sends', async () => {
    const { page } = apiPage(answers({
      'plugin:webview|get_all_webviews': [
        { window_label: 'main', label: 'main' },
        { windowLabel: 'w2', label: 'v2' },
      ],
    }));
    const webviews = await page.run('B.webview.getAllWebviews()');
    assert.deepEqual(webviews.map((w) => [w.window.label, w.label]), [['main', 'main'], ['w2', 'v2']]);
    assert.equal((await page.run('B.webview.Webview.getByLabel("v2")')).window.label, 'w2');
    assert.equal(page.run('B.webview.getCurrentWebview().label'), 'main');
  });

  it('position and size give physical values', async () => {
    const { page } = apiPage(answers({
      'plugin:webview|webview_position': { x: 1, y: 2 },
      'plugin:webview|webview_size': { width: 3, height: 4 },
    }));
    page.run(prelude);
    assert.equal((await page.run('V.position()')).constructor.name, 'PhysicalPosition');
    assert.equal((await page.run('V.size()')).constructor.name, 'PhysicalSize');
  });
});

describe('WebviewWindow', () => {
  // Member, then the commands it sends: the merge takes Window first, then Webview.
  const merged = [
    ['close()', ['plugin:window|close']],
    ['hide()', ['plugin:window|hide']],
    ['show()', ['plugin:window|show']],
    ['setSize(new D.LogicalSize(1, 1))', ['plugin:window|set_size']],
    ['setPosition(new D.LogicalPosition(1, 1))', ['plugin:window|set_position']],
    ['setFocus()', ['plugin:window|set_focus']],
    ['onDragDropEvent(() => {})', Array(4).fill('plugin:event|listen')],
    ['emit("x")', ['plugin:event|emit']],
    ['emitTo("main", "x")', ['plugin:event|emit_to']],
    ['isFocused()', ['plugin:window|is_focused']],
    ['startDragging()', ['plugin:window|start_dragging']],
    ['position()', ['plugin:webview|webview_position']],
    ['size()', ['plugin:webview|webview_size']],
    ['setAutoResize(true)', ['plugin:webview|set_webview_auto_resize']],
    ['setZoom(2)', ['plugin:webview|set_webview_zoom']],
    ['reparent("w")', ['plugin:webview|reparent']],
    ['clearAllBrowsingData()', ['plugin:webview|clear_all_browsing_data']],
    ['setBackgroundColor("red")', ['plugin:window|set_background_color',
                                   'plugin:webview|set_webview_background_color']],
  ];
  for (const [call, commands] of merged) {
    it(`${call} sends ${commands[0]}`, async () => {
      const { page, calls } = apiPage(answers(geometry));
      page.run(prelude);
      await page.run(`VW.${call}`);
      assert.deepEqual(calls.map((c) => c.cmd), commands);
      if (calls[0].args.label !== undefined) {
        assert.equal(calls[0].args.label, 'main');
      }
    });
  }

  it('setBackgroundColor stops after a refused window step', async () => {
    const { page, calls } = apiPage(answers({
      'plugin:window|set_background_color': new Refusal('no'),
    }));
    page.run(prelude);
    await assert.rejects(page.run('VW.setBackgroundColor("red")'));
    assert.deepEqual(calls.map((c) => c.wire), ['{"label":"main","value":"red"}']);
  });

  it('getAllWebviewWindows, getByLabel and getCurrentWebviewWindow', async () => {
    const { page } = apiPage(answers({ 'plugin:window|get_all_windows': ['main', 'b'] }));
    assert.deepEqual((await page.run('B.webviewWindow.getAllWebviewWindows()')).map((w) => w.label),
                     ['main', 'b']);
    const found = await page.run('B.webviewWindow.WebviewWindow.getByLabel("b")');
    assert.equal(page.run('(w) => w instanceof B.webviewWindow.WebviewWindow')(found), true);
    assert.equal(await page.run('B.webviewWindow.WebviewWindow.getByLabel("z")'), null);
    assert.equal(page.run('B.webviewWindow.getCurrentWebviewWindow().label'), 'main');
  });
});

describe('menus', () => {
  it('new rewrites a copy of the options and leaves the caller\'s object alone', async () => {
    const { page, calls, internals } = apiPage(answers({ 'plugin:menu|new': [7, 'sub'] }));
    page.run(`window.got = [];
      window.act = (id) => got.push(['top', id]);
      window.leafAct = (id) => got.push(['leaf', id]);
      window.opts = {
        text: 'File', action: act, icon: new B.image.Image(3),
        items: [
          new B.menu.MenuItem(5, 'old'),
          { id: 'leaf', text: 'Leaf', action: leafAct, icon: new B.image.Image(4) },
          { text: 'Nested', action: leafAct, items: [{ item: { About: { name: 'n', icon: new B.image.Image(6) } } }] },
          { item: 'Separator' },
        ],
      };
      window.before = JSON.stringify(opts);`);
    const submenu = await page.run('B.menu.Submenu.new(opts)');
    assert.deepEqual([submenu.rid, submenu.id, submenu.kind], [7, 'sub', 'Submenu']);
    assert.equal(calls[0].cmd, 'plugin:menu|new');
    assert.deepEqual(JSON.parse(calls[0].wire), {
      kind: 'Submenu',
      options: {
        text: 'File', icon: 3,
        items: [
          [5, 'MenuItem'],
          { id: 'leaf', text: 'Leaf', icon: 4, handler: '__CHANNEL__:2' },
          { text: 'Nested', items: [{ item: { About: { name: 'n', icon: 6 } } }] },
          { item: 'Separator' },
        ],
      },
      handler: '__CHANNEL__:1',
    });
    assert.equal(page.run('JSON.stringify(opts) === before && opts.action === act && ' +
                          'opts.items[1].action === leafAct && opts.items[0] instanceof B.menu.MenuItem'), true);
    internals.runCallback(1, { index: 0, message: 'sub' });
    internals.runCallback(2, { index: 0, message: 'leaf' });
    assert.deepEqual(pageJson(page, 'got'), [['top', 'sub'], ['leaf', 'leaf']]);
  });

  it('a refused new releases every channel it made', async () => {
    const { page, callbacks } = apiPage(answers({ 'plugin:menu|new': new Refusal('no') }));
    await assert.rejects(page.run(`B.menu.Menu.new({ items: [{ text: 'a', action() {} }] })`));
    assert.equal(callbacks.size, 0);
  });

  it('each class sends its kind', () => expectCalls(
    [['MenuItem', 'MenuItem'], ['CheckMenuItem', 'Check'], ['IconMenuItem', 'Icon'],
     ['PredefinedMenuItem', 'Predefined'], ['Submenu', 'Submenu'], ['Menu', 'Menu']]
      .map(([cls, kind]) => [`B.menu.${cls}.new({ id: 'i' })`, 'plugin:menu|new',
                             `{"kind":"${kind}","options":{"id":"i"},"handler":"__CHANNEL__:1"}`]),
    { table: { 'plugin:menu|new': [1, 'i'] } }));

  const itemPrelude = `
    globalThis.M = new B.menu.MenuItem(1, 'm');
    globalThis.C = new B.menu.CheckMenuItem(2, 'c');
    globalThis.I = new B.menu.IconMenuItem(3, 'i');
    globalThis.P = new B.menu.PredefinedMenuItem(4, 'p');
    globalThis.S = new B.menu.Submenu(5, 's');
    globalThis.N = new B.menu.Menu(6, 'n');
    globalThis.W = new B.window.Window('main', { skip: true });`;

  it('item members', () => expectCalls([
    ['M.text()', 'plugin:menu|text', '{"rid":1,"kind":"MenuItem"}'],
    ['P.setText("t")', 'plugin:menu|set_text', '{"rid":4,"kind":"Predefined","text":"t"}'],
    ['S.isEnabled()', 'plugin:menu|is_enabled', '{"rid":5,"kind":"Submenu"}'],
    ['I.setEnabled(false)', 'plugin:menu|set_enabled', '{"rid":3,"kind":"Icon","enabled":false}'],
    ['C.setAccelerator("Ctrl+K")', 'plugin:menu|set_accelerator',
     '{"rid":2,"kind":"Check","accelerator":"Ctrl+K"}'],
    ['C.isChecked()', 'plugin:menu|is_checked', '{"rid":2}'],
    ['C.setChecked(true)', 'plugin:menu|set_checked', '{"rid":2,"checked":true}'],
    ['I.setIcon(new B.image.Image(9))', 'plugin:menu|set_icon', '{"rid":3,"kind":"Icon","icon":9}'],
    ['S.setIcon()', 'plugin:menu|set_icon', '{"rid":5,"kind":"Submenu","icon":null}'],
    ['N.append(M)', 'plugin:menu|append', '{"rid":6,"kind":"Menu","items":[[1,"MenuItem"]]}'],
    ['S.prepend([C, { text: "new" }])', 'plugin:menu|prepend',
     '{"rid":5,"kind":"Submenu","items":[[2,"Check"],{"text":"new"}]}'],
    ['N.insert(P, 2)', 'plugin:menu|insert',
     '{"rid":6,"kind":"Menu","items":[[4,"Predefined"]],"position":2}'],
    ['N.remove(S)', 'plugin:menu|remove', '{"rid":6,"kind":"Menu","item":[5,"Submenu"]}'],
    ['N.removeAt(0)', 'plugin:menu|remove_at', '{"rid":6,"kind":"Menu","position":0}'],
    ['S.items()', 'plugin:menu|items', '{"rid":5,"kind":"Submenu"}'],
    ['N.get("x")', 'plugin:menu|get', '{"rid":6,"kind":"Menu","id":"x"}'],
    ['N.popup(new B.dpi.LogicalPosition(1, 2), W)', 'plugin:menu|popup',
     '{"rid":6,"kind":"Menu","window":"main","at":{"Logical":{"x":1,"y":2}}}'],
    ['S.popup(new B.dpi.Position(new B.dpi.PhysicalPosition(3, 4)))', 'plugin:menu|popup',
     '{"rid":5,"kind":"Submenu","window":null,"at":{"Physical":{"x":3,"y":4}}}'],
    ['N.popup()', 'plugin:menu|popup', '{"rid":6,"kind":"Menu","window":null,"at":null}'],
    ['S.setAsWindowsMenuForNSApp()', 'plugin:menu|set_as_windows_menu_for_nsapp', '{"rid":5}'],
    ['S.setAsHelpMenuForNSApp()', 'plugin:menu|set_as_help_menu_for_nsapp', '{"rid":5}'],
    ['N.setAsAppMenu()', 'plugin:menu|set_as_app_menu', '{"rid":6}'],
    ['N.setAsWindowMenu(W)', 'plugin:menu|set_as_window_menu', '{"rid":6,"window":"main"}'],
    ['N.setAsWindowMenu()', 'plugin:menu|set_as_window_menu', '{"rid":6,"window":null}'],
    ['B.menu.Menu.default()', 'plugin:menu|create_default', '{}'],
  ], { prelude: itemPrelude, table: { 'plugin:menu|items': [], 'plugin:menu|create_default': [1, 'd'] } }));

  it('each class has exactly its members', () => {
    const { page } = apiPage();
    const members = (cls) => pageJson(page,
      `Object.getOwnPropertyNames(B.menu.${cls}.prototype).filter((n) => n !== 'constructor').sort()`);
    const text = ['setText', 'text'];
    const enabled = ['isEnabled', 'setEnabled'];
    const container = ['append', 'get', 'insert', 'items', 'popup', 'prepend', 'remove', 'removeAt'];
    const rows = [
      ['MenuItem', [...text, ...enabled, 'setAccelerator']],
      ['CheckMenuItem', [...text, ...enabled, 'setAccelerator', 'isChecked', 'setChecked']],
      ['IconMenuItem', [...text, ...enabled, 'setAccelerator', 'setIcon']],
      ['PredefinedMenuItem', text],
      ['Submenu', [...text, ...enabled, 'setIcon', ...container, 'setAsWindowsMenuForNSApp',
                   'setAsHelpMenuForNSApp']],
      ['Menu', [...container, 'setAsAppMenu', 'setAsWindowMenu']],
    ];
    for (const [cls, expected] of rows) {
      assert.deepEqual(members(cls), [...expected].sort(), cls);
    }
    assert.equal(page.run('"close" in B.menu.Menu.prototype && "rid" in B.menu.Menu.prototype'), true);
  });

  it('results become items by kind, or null', async () => {
    const { page } = apiPage(answers({
      'plugin:menu|items': [[1, 'a', 'Submenu'], [2, 'b', 'Predefined'], [3, 'c', 'Check'],
                            [4, 'd', 'Icon'], [5, 'e', 'MenuItem'], [6, 'f', 'Other']],
      'plugin:menu|get': null,
      'plugin:menu|remove_at': null,
      'plugin:menu|set_as_app_menu': [8, 'old'],
      'plugin:menu|set_as_window_menu': null,
    }));
    page.run(itemPrelude);
    const items = await page.run('N.items()');
    assert.deepEqual(items.map((i) => [i.constructor.name, i.rid, i.id, i.kind]), [
      ['Submenu', 1, 'a', 'Submenu'], ['PredefinedMenuItem', 2, 'b', 'Predefined'],
      ['CheckMenuItem', 3, 'c', 'Check'], ['IconMenuItem', 4, 'd', 'Icon'],
      ['MenuItem', 5, 'e', 'MenuItem'], ['MenuItem', 6, 'f', 'MenuItem'],
    ]);
    assert.equal(await page.run('N.get("x")'), null);
    assert.equal(await page.run('N.removeAt(9)'), null);
    const old = await page.run('N.setAsAppMenu()');
    assert.deepEqual([old.constructor.name, old.rid, old.id], ['Menu', 8, 'old']);
    assert.equal(await page.run('N.setAsWindowMenu()'), null);
    assert.throws(() => page.run('"use strict"; M.id = "z"'));
  });

  it('NativeIcon names 56 icons by their own names', () => {
    const { page } = apiPage();
    const icons = pageJson(page, 'B.menu.NativeIcon');
    assert.equal(Object.keys(icons).length, 56);
    assert.ok(Object.entries(icons).every(([name, value]) => name === value));
    assert.ok(['IChatTheater', 'UserGuest', 'Add', 'StopProgressFreestanding'].every((n) => n in icons));
  });
});

describe('tray', () => {
  it('new sends a copy of the options; a refusal releases the channel', async () => {
    const missing = 'plugin tray not found';
    const { page, calls, callbacks } = apiPage(answers({ 'plugin:tray|new': new Refusal(missing) }));
    page.run(`window.opts = { menu: new B.menu.Menu(4, 'm'), icon: new B.image.Image(2),
                               tooltip: 't', action() {} };`);
    await assert.rejects(page.run('B.tray.TrayIcon.new(opts)'), (r) => r === missing);
    assert.equal(calls[0].wire,
                 '{"options":{"menu":[4,"Menu"],"icon":2,"tooltip":"t"},"handler":"__CHANNEL__:1"}');
    assert.equal(page.run('opts.menu instanceof B.menu.Menu && typeof opts.action'), 'function');
    assert.equal(callbacks.size, 0);
  });

  it('new without options; events reach the action with physical values', async () => {
    const { page, calls, internals } = apiPage(answers({ 'plugin:tray|new': [7, 'tray-1'] }));
    const tray = await page.run('B.tray.TrayIcon.new()');
    assert.equal(calls[0].wire, '{"options":{},"handler":"__CHANNEL__:1"}');
    assert.deepEqual([tray.rid, tray.id], [7, 'tray-1']);
    page.run('window.got = []; B.tray.TrayIcon.new({ action: (e) => got.push(e) })');
    await settle();
    internals.runCallback(2, { index: 0, message: {
      type: 'Click', position: { x: 1, y: 2 },
      rect: { position: { Physical: { x: 3, y: 4 } }, size: { Physical: { width: 5, height: 6 } } },
    } });
    assert.deepEqual(pageJson(page, 'got[0]'), {
      type: 'Click', position: { x: 1, y: 2 },
      rect: { position: { x: 3, y: 4 }, size: { width: 5, height: 6 } },
    });
    assert.deepEqual(pageJson(page, '[got[0].position.type, got[0].rect.size.constructor.name]'),
                     ['Physical', 'PhysicalSize']);
  });

  it('members', () => expectCalls([
    ['B.tray.TrayIcon.getById("t")', 'plugin:tray|get_by_id', '{"id":"t"}'],
    ['B.tray.TrayIcon.removeById("t")', 'plugin:tray|remove_by_id', '{"id":"t"}'],
    ['T.setIcon("/i.png")', 'plugin:tray|set_icon', '{"rid":3,"icon":"/i.png"}'],
    ['T.setIcon()', 'plugin:tray|set_icon', '{"rid":3,"icon":null}'],
    ['T.setMenu(new B.menu.Menu(4, "m"))', 'plugin:tray|set_menu', '{"rid":3,"menu":[4,"Menu"]}'],
    ['T.setMenu(null)', 'plugin:tray|set_menu', '{"rid":3,"menu":null}'],
    ['T.setTooltip("t")', 'plugin:tray|set_tooltip', '{"rid":3,"tooltip":"t"}'],
    ['T.setTitle("t")', 'plugin:tray|set_title', '{"rid":3,"title":"t"}'],
    ['T.setVisible(false)', 'plugin:tray|set_visible', '{"rid":3,"visible":false}'],
    ['T.setTempDirPath("/tmp")', 'plugin:tray|set_temp_dir_path', '{"rid":3,"path":"/tmp"}'],
    ['T.setIconAsTemplate(true)', 'plugin:tray|set_icon_as_template', '{"rid":3,"asTemplate":true}'],
    ['T.setIconWithAsTemplate(new B.image.Image(8), true)', 'plugin:tray|set_icon_with_as_template',
     '{"rid":3,"icon":8,"asTemplate":true}'],
    ['T.setMenuOnLeftClick(false)', 'plugin:tray|set_show_menu_on_left_click',
     '{"rid":3,"onLeft":false}'],
    ['T.setShowMenuOnLeftClick(true)', 'plugin:tray|set_show_menu_on_left_click',
     '{"rid":3,"onLeft":true}'],
  ], { prelude: 'globalThis.T = new B.tray.TrayIcon(3, "t");' }));

  it('getById gives null for an empty answer', async () => {
    const { page } = apiPage(answers({ 'plugin:tray|get_by_id': null }));
    assert.equal(await page.run('B.tray.TrayIcon.getById("t")'), null);
  });
});
