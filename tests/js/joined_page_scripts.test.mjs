// The page scripts of the window "main" as the start-up composes them (joined, minified, rendered
// with real keys), run as the web view runs them in a top-frame document: the globals are the
// ones the separate scripts made, the key is the one the document's address earns, and a part
// that throws leaves the others running.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { describe, test } from 'node:test';

import { createPage, settle } from './support/page.mjs';

function composed() {
  const file = process.env.ORVANE_PAGE_SCRIPTS;
  if (!file) {
    throw new Error('ORVANE_PAGE_SCRIPTS is not set: run the tests through ctest in a build folder');
  }
  return JSON.parse(fs.readFileSync(file, 'utf8'));
}

const { keys, scripts } = composed();

// The engine's match patterns: "scheme://host/path", "*" any run of characters.
function matches(pattern, address) {
  const glob = pattern.replace(/[.+?^${}()|[\]\\]/g, '\\$&').replace(/\*/g, '.*');
  return new RegExp(`^${glob}$`).test(address);
}

function reaches(script, address) {
  if (script.allow && !script.allow.some((p) => matches(p, address))) {
    return false;
  }
  return !script.block.some((p) => matches(p, address));
}

// The scripts of the page's own world that the web view runs in the top frame of `address`,
// the body guard aside (it runs in every frame; body_guard.test.mjs covers it).
function topFrameScripts(address) {
  return scripts.filter((s) => s.world === '' && s.main_frame_only && reaches(s, address));
}

function pageAt(address, prelude = '') {
  const page = createPage();
  const url = new URL(address);
  page.reported = [];
  page.sandbox.location = { href: url.href, origin: url.origin, pathname: url.pathname };
  page.sandbox.reportError = (error) => page.reported.push(error);
  page.run(prelude);
  for (const script of topFrameScripts(address)) {
    page.run(script.text, 'joined.js');
  }
  return page;
}

function sentKey(page) {
  page.run("window.__BRELO_INTERNALS__.invoke('plugin:app|name')");
  const call = page.fetchCalls.at(-1);
  return new Headers(call.init.headers).get('Brelo-Invoke-Key');
}

describe('the composed scripts', () => {
  test('are the body guard, the relay and one joined script per kind of top-frame document', () => {
    assert.deepEqual(scripts.map((s) => [s.main_frame_only, s.world]), [
      [false, ''],
      [true, 'brelo-bridge'],
      [true, ''],
      [true, ''],
    ]);
    assert.ok(scripts[2].allow.length > 0);
    assert.deepEqual(scripts[3].block, scripts[2].allow);
    for (const address of ['https://orvane.app/', 'https://orvane.app/a/b?c', 'https://other.test/',
                           'http://orvane.app/', 'about:blank']) {
      assert.equal(topFrameScripts(address).length, 1, address);
    }
  });
});

// The globals the page API bundles declare.
const DECLARED = ['__BRELO_IIFE__', '__BRELO_PLUGIN_NOTIFICATION__', '__BRELO_PLUGIN_UPDATER__',
                  '__BRELO_PLUGIN_WINDOW_STATE__'];
const descriptorOf = (page, name) => page.run(`Object.getOwnPropertyDescriptor(window, '${name}')`);
// How a top-level `var` of a script declares a global where the tests run.
function asDeclared() {
  const page = createPage();
  page.run('var declaredByAScript = 1;');
  const { value, ...descriptor } = descriptorOf(page, 'declaredByAScript');
  return descriptor;
}

describe('the page API bundles', () => {
  test('have run before the first page script: every global as a var and the core bundle make it', () => {
    const page = pageAt('https://orvane.app/');
    for (const name of DECLARED) {
      const { value, ...descriptor } = descriptorOf(page, name);
      assert.deepEqual(descriptor, asDeclared(), name);
      assert.equal(typeof value, 'object', name);
    }
    const { value, ...assigned } = descriptorOf(page, '__BRELO__');
    assert.equal(value, page.run('__BRELO_IIFE__'));
    assert.deepEqual(assigned, { writable: true, enumerable: true, configurable: true });
    assert.equal(page.run('typeof __BRELO__.windowState.restoreState'), 'function');
    assert.deepEqual(page.reported, []);
  });

  test('leave the page to change only what a page may change of such globals', () => {
    const cases = [
      // Defining __BRELO__ first replaces the core bundle's assignment, nothing else.
      ["Object.defineProperty(window, '__BRELO__', { value: 2, configurable: false })",
       (page) => assert.equal(page.run('window.__BRELO__'), 2)],
      ['window.__BRELO__ = 7', (page) => assert.equal(page.run('window.__BRELO__'), 7)],
      // A declared global stays.
      ['delete window.__BRELO_PLUGIN_UPDATER__',
       (page) => assert.equal(typeof page.run('window.__BRELO_PLUGIN_UPDATER__.check'), 'function')],
      // Built-ins a page replaces later change nothing the bundles made.
      ['Object.freeze = () => { throw new Error("replaced"); }; Map = null;',
       (page) => assert.equal(page.run('Object.isFrozen(__BRELO_IIFE__.core)'), true)],
    ];
    for (const [script, check] of cases) {
      const page = pageAt('https://orvane.app/');
      page.run(script);
      check(page);
      for (const name of ['__BRELO_PLUGIN_NOTIFICATION__', '__BRELO_PLUGIN_WINDOW_STATE__']) {
        assert.equal(typeof page.run(`window.${name}`), 'object', `${name} after ${script}`);
      }
      assert.equal(page.run('typeof __BRELO_IIFE__.core.invoke'), 'function', script);
      assert.deepEqual(page.reported, [], script);
    }
  });
});

describe('a document of the site', () => {
  const page = pageAt('https://orvane.app/app/');

  test('gets every global of the separate scripts', () => {
    const has = (expression) => page.run(expression);
    assert.equal(has('window.isBrelo'), true);
    assert.equal(has("typeof window.ipc.postMessage"), 'function');
    assert.equal(has('Object.isFrozen(window.ipc)'), true);
    assert.deepEqual(
      JSON.parse(has('JSON.stringify(Object.getOwnPropertyNames(window.__BRELO_INTERNALS__).sort())')),
      ['__BRELO_PATTERN__', 'callbacks', 'convertFileSrc', 'invoke', 'ipc', 'isDocument', 'metadata',
       'plugins', 'postMessage', 'runCallback', 'transformCallback', 'unregisterCallback']);
    assert.equal(has('window.__BRELO_INTERNALS__.metadata.currentWindow.label'), 'main');
    assert.equal(has('window.__BRELO_INTERNALS__.plugins.path.sep'), '/');
    assert.equal(has("typeof window.__BRELO_EVENT_PLUGIN_INTERNALS__.unregisterListener"), 'function');
    assert.equal(has("typeof window.__internal_unstable_listeners_function_id__"), 'function');
    assert.equal(has("typeof window.Notification.requestPermission"), 'function');
    assert.ok(has('window.print.toString()').includes('plugin:webview|print'));
    assert.deepEqual(JSON.parse(has('JSON.stringify(Object.getOwnPropertyNames(window.__BRELO__).sort())')),
      ['app', 'core', 'dpi', 'event', 'image', 'menu', 'mocks', 'notification', 'path', 'tray',
       'updater', 'webview', 'webviewWindow', 'window', 'windowState']);
    assert.equal(has('window.__BRELO_IIFE__ === window.__BRELO__'), true);
    assert.deepEqual(page.reported, []);
  });

  test('keeps the bundles strict', () => {
    // A strict function's caller cannot be read; a sloppy one's is null.
    assert.throws(() => page.run('window.__BRELO__.mocks.mockIPC.caller'),
                  (error) => error.name === 'TypeError');
  });

  test('sends the invoke key', () => {
    assert.equal(sentKey(page), keys.invoke);
  });
});

describe('a document that no grant can allow', () => {
  for (const address of ['https://other.test/', 'https://orvane.app:8443/', 'http://orvane.app/']) {
    test(`${address} sends the stand-in key`, () => {
      const page = pageAt(address);
      assert.equal(sentKey(page), keys.stand_in);
      assert.notEqual(keys.stand_in, keys.invoke);
      assert.equal(page.run('typeof window.__BRELO__.core.invoke'), 'function');
    });
  }
});

describe('a part that throws', () => {
  test('is reported, and the parts after it still run', async () => {
    // A page world where the notification script cannot replace Notification.
    const page = pageAt('https://orvane.app/',
      "Object.defineProperty(window, 'Notification', { value: 'taken', writable: false });");
    assert.equal(page.reported.length, 1);
    assert.equal(page.reported[0].name, 'TypeError');
    assert.equal(page.run('window.Notification'), 'taken');
    assert.ok(page.run('window.print.toString()').includes('plugin:webview|print'));
    assert.equal(page.run("typeof window.__BRELO__.notification.sendNotification"), 'function');
    await settle();
  });
});
