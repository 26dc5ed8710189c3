// The services' page scripts: drag regions, print, and the page side of host events.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { createPage, loadBridge, native, pageJson } from './support/page.mjs';

// A bridge page whose invoke only records what it is asked.
function recordingPage(options) {
  const page = loadBridge(createPage(), options);
  page.onFetch = () => new Promise(() => {});
  return page;
}

function sentCommands(page) {
  return page.fetchCalls.map(({ url }) => decodeURIComponent(url.slice('ipc://localhost/'.length)));
}

describe('drag regions', () => {
  // Each tree lists the composed path from the target upwards: [tag, attributes] for an
  // element, 'text' or 'svg' for an entry that is not an HTMLElement.
  const trees = [
    ['a marked target', [['DIV', { 'data-brelo-drag-region': '' }]], true],
    ['"true" on the target', [['DIV', { 'data-brelo-drag-region': 'true' }]], true],
    ['"" on an ancestor only', [['SPAN', {}], ['DIV', { 'data-brelo-drag-region': '' }]], false],
    ['"true" on an ancestor only', [['SPAN', {}], ['DIV', { 'data-brelo-drag-region': 'true' }]],
     false],
    ['"" on an ancestor ends the walk before a deep region',
     [['SPAN', {}], ['DIV', { 'data-brelo-drag-region': '' }],
      ['HEADER', { 'data-brelo-drag-region': 'deep' }]], false],
    ['"deep" on an ancestor', [['SPAN', {}], ['P', {}], ['DIV', { 'data-brelo-drag-region': 'deep' }]],
     true],
    ['"false" between the target and a deep region',
     [['SPAN', {}], ['DIV', { 'data-brelo-drag-region': 'false' }],
      ['HEADER', { 'data-brelo-drag-region': 'deep' }]], false],
    ['another value passes on upwards',
     [['SPAN', { 'data-brelo-drag-region': 'yes' }], ['DIV', { 'data-brelo-drag-region': 'deep' }]],
     true],
    ['no region at all', [['SPAN', {}], ['DIV', {}]], false],
    ['entries that are not HTML elements are skipped',
     ['svg', ['SPAN', {}], 'svg', ['DIV', { 'data-brelo-drag-region': 'deep' }], 'text'], true],
    ['a button inside a deep region', [['BUTTON', {}], ['DIV', { 'data-brelo-drag-region': 'deep' }]],
     false],
    ['a marked button', [['BUTTON', { 'data-brelo-drag-region': '' }]], true],
    ...['A', 'INPUT', 'SELECT', 'TEXTAREA', 'LABEL', 'SUMMARY'].map((tag) =>
      [`a ${tag} blocks`, [[tag, {}], ['DIV', { 'data-brelo-drag-region': 'deep' }]], false]),
    ['contenteditable blocks', [['SPAN', { contenteditable: '' }],
                                ['DIV', { 'data-brelo-drag-region': 'deep' }]], false],
    ['contenteditable "false" does not', [['SPAN', { contenteditable: 'false' }],
                                          ['DIV', { 'data-brelo-drag-region': 'deep' }]], true],
    ['tabindex blocks', [['SPAN', { tabindex: '0' }],
                         ['DIV', { 'data-brelo-drag-region': 'deep' }]], false],
    ['tabindex "-1" does not', [['SPAN', { tabindex: '-1' }],
                                ['DIV', { 'data-brelo-drag-region': 'deep' }]], true],
    ...['button', 'link', 'menuitem', 'tab', 'checkbox', 'radio', 'switch', 'option'].map((role) =>
      [`role ${role} blocks`, [['SPAN', { role }], ['DIV', { 'data-brelo-drag-region': 'deep' }]],
       false]),
    ['role "presentation" does not', [['SPAN', { role: 'presentation' }],
                                      ['DIV', { 'data-brelo-drag-region': 'deep' }]], true],
  ];

  // Presses the primary button on the tree's target; gives what the script did.
  function press(page, tree, { type = 'mousedown', button = 0, detail = 1, x = 5, y = 6 } = {}) {
    page.run(`window.lastEvent = { stopped: false, prevented: false };
      window.makePath = (tree) => tree.map((entry) =>
        entry === 'svg' ? { tagName: 'svg', getAttribute: () => null }
        : entry === 'text' ? { nodeType: 3 } : new HTMLElement(entry[0], entry[1]));`);
    const event = page.run(`({
      button: ${button}, detail: ${detail}, clientX: ${x}, clientY: ${y},
      path: makePath(${JSON.stringify(tree)}),
      composedPath() { return this.path; },
      preventDefault() { lastEvent.prevented = true; },
      stopImmediatePropagation() { lastEvent.stopped = true; },
    })`);
    for (const listener of page.run(`document.listeners['${type}'] || []`)) {
      listener(event);
    }
    return pageJson(page, 'lastEvent');
  }

  for (const [name, tree, drags] of trees) {
    it(`${name}: ${drags ? 'drags' : 'no drag'}`, () => {
      const page = recordingPage();
      const effect = press(page, tree);
      assert.deepEqual(sentCommands(page), drags ? ['plugin:window|start_dragging'] : []);
      assert.deepEqual(effect, { stopped: drags, prevented: drags });
    });
  }

  const region = [['DIV', { 'data-brelo-drag-region': '' }]];
  const presses = [
    ['a double press toggles maximise', { detail: 2 }, ['plugin:window|internal_toggle_maximize']],
    ['a triple press does nothing', { detail: 3 }, []],
    ['another button does nothing', { button: 2 }, []],
  ];
  for (const [name, event, commands] of presses) {
    it(`on linux, ${name}`, () => {
      const page = recordingPage();
      press(page, region, event);
      assert.deepEqual(sentCommands(page), commands);
    });
  }

  it('on linux, nothing listens to the release', () => {
    assert.equal(recordingPage().run('document.listeners.mouseup'), undefined);
  });

  it('on macOS, a double click toggles on a release at the pressed point only', () => {
    const page = recordingPage({ os: 'macos' });
    assert.deepEqual(press(page, region, { detail: 2 }), { stopped: false, prevented: false });
    press(page, region, { type: 'mouseup', detail: 2, x: 6 });
    assert.deepEqual(sentCommands(page), []);
    press(page, region, { type: 'mouseup', detail: 2 });
    assert.deepEqual(sentCommands(page), ['plugin:window|internal_toggle_maximize']);
  });
});

describe('print', () => {
  it('asks the bridge to print and rejects with its refusal', async () => {
    const page = loadBridge(createPage());
    const refusal = 'Command plugin:webview|print not allowed by ACL';
    page.onFetch = async () => new Response(JSON.stringify(refusal), {
      headers: { 'Brelo-Response': 'error', 'Content-Type': 'application/json' },
    });
    await assert.rejects(page.run('window.print()'), (reason) => reason === refusal);
    assert.deepEqual(sentCommands(page), ['plugin:webview|print']);
  });
});

describe('host events in the page', () => {
  function listeningPage() {
    const page = recordingPage();
    page.run(`window.got = [];
      window.handlerA = __BRELO_INTERNALS__.transformCallback((e) => got.push(['a', e]));
      window.handlerB = __BRELO_INTERNALS__.transformCallback((e) => { e.touched = true; got.push(['b', e]); });`);
    return page;
  }

  it('delivers to the listed ids registered for the event, each its own object', () => {
    const page = listeningPage();
    const handlerA = page.run('handlerA');
    const handlerB = page.run('handlerB');
    page.run(native.register({ event: 'brelo://focus', eventId: 1, target: { kind: 'Any' },
                               handlerId: handlerB }));
    page.run(native.register({ event: 'brelo://focus', eventId: 2,
                               target: { kind: 'Window', label: 'main' }, handlerId: handlerA }));
    page.run(native.register({ event: 'other', eventId: 3, target: { kind: 'Any' },
                               handlerId: handlerA }));
    page.run(native.deliver('brelo://focus', { n: 1 }, [1, 2, 3, 99]));
    assert.deepEqual(pageJson(page, 'got'), [
      ['b', { event: 'brelo://focus', payload: { n: 1 }, id: 1, touched: true }],
      ['a', { event: 'brelo://focus', payload: { n: 1 }, id: 2 }],
    ]);
    assert.deepEqual(pageJson(page, 'window.__internal_unstable_listeners_object_id__["brelo://focus"][2]'),
                     { target: { kind: 'Window', label: 'main' }, handlerId: handlerA });
    assert.equal(page.console.length, 0);
  });

  it('keeps its tables out of sight and safe for names of object members', () => {
    const page = listeningPage();
    page.run(native.deliver('constructor', null, [1]));
    page.run(native.register({ event: 'constructor', eventId: 5, target: { kind: 'Any' },
                               handlerId: page.run('handlerA') }));
    page.run(native.deliver('toString', null, [5]));
    page.run(native.deliver('constructor', 'x', [5]));
    assert.deepEqual(pageJson(page, 'got'), [['a', { event: 'constructor', payload: 'x', id: 5 }]]);
    assert.equal(page.run('Object.keys(window).includes("__internal_unstable_listeners_object_id__")'),
                 false);
    assert.deepEqual(
      pageJson(page, 'Object.keys(window.__internal_unstable_listeners_object_id__)'), []);
  });

  it('deliveries before any listen and to empty id lists do nothing', () => {
    const page = listeningPage();
    page.run(native.deliver('brelo://blur', null, [1]));
    page.run(native.register({ event: 'brelo://blur', eventId: 1, target: { kind: 'Any' },
                               handlerId: page.run('handlerA') }));
    page.run(native.deliver('brelo://blur', null, []));
    assert.deepEqual(pageJson(page, 'got'), []);
  });

  it('unregisterListener drops the entry and its callback; unknown ones are ignored', () => {
    const page = listeningPage();
    const handlerA = page.run('handlerA');
    page.run(native.register({ event: 'e', eventId: 7, target: { kind: 'Any' }, handlerId: handlerA }));
    page.run(`__BRELO_EVENT_PLUGIN_INTERNALS__.unregisterListener('e', 8);
              __BRELO_EVENT_PLUGIN_INTERNALS__.unregisterListener('nothing', 7);`);
    assert.equal(page.run(`__BRELO_INTERNALS__.callbacks.has(${handlerA})`), true);
    page.run(`__BRELO_EVENT_PLUGIN_INTERNALS__.unregisterListener('e', 7)`);
    assert.equal(page.run(`__BRELO_INTERNALS__.callbacks.has(${handlerA})`), false);
    assert.equal(page.run(`7 in window.__internal_unstable_listeners_object_id__.e`), false);
    page.run(native.deliver('e', null, [7]));
    assert.deepEqual(pageJson(page, 'got'), []);
    assert.equal(page.console.length, 0);
  });
});
