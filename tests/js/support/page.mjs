// A page for the scripts under test: a fresh vm context whose global stands for `window`, with
// recording fakes of what the web view and the native side give a page.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';

// A script as it is embedded (joined, minified), by its path in the source tree. The build
// writes those bytes under ORVANE_SCRIPTS_DIR, which ctest sets.
export function shippedScript(relativePath) {
  const folder = process.env.ORVANE_SCRIPTS_DIR;
  if (!folder) {
    throw new Error('ORVANE_SCRIPTS_DIR is not set: run the tests through ctest in a build folder');
  }
  return fs.readFileSync(path.join(folder, relativePath), 'utf8');
}

export const bridgeScript = (stem) => shippedScript(`src/shell/bridge/scripts/${stem}.js`);
export const bundleScript = (stem) => shippedScript(`src/config/page_api/${stem}.js`);

export const BUNDLES = ['core_api', 'notification_api', 'updater_api', 'window_state_api'];

// An invoke key as the native side makes them (Z85), with characters that trip naive rendering.
export const TEST_KEY = 'k$&0Zq.-:+=^!/*?&<>(';

// The value rendering of the native side: JSON.parse('<JSON text escaped for single quotes>').
export function jsonParseRendering(value) {
  return "JSON.parse('" + JSON.stringify(value).replace(/[\\']/g, (c) => '\\' + c) + "')";
}

// Replaces each token once, in the given order, as literal text.
export function render(template, replacements) {
  let text = template;
  for (const [token, value] of replacements) {
    const at = text.indexOf(token);
    if (at < 0) {
      throw new Error(`placeholder ${token} not found`);
    }
    text = text.slice(0, at) + value + text.slice(at + token.length);
  }
  return text;
}

export function wrapService(script) {
  return '(function () { ' + script + ' })();';
}

export function renderRequestScript({ os = 'linux', key = TEST_KEY } = {}) {
  return render(bridgeScript('request_script'), [
    ['__RAW_process_ipc_message_fn__', bridgeScript('payload_encoder')],
    ['__TEMPLATE_os_name__', jsonParseRendering(os)],
    ['__TEMPLATE_fetch_channel_data_command__',
     jsonParseRendering('plugin:__BRELO_CHANNEL__|fetch')],
    ['__TEMPLATE_invoke_key__', jsonParseRendering(key)],
  ]);
}

// A clock whose intervals run only when the test advances it.
function fakeClock() {
  let now = 0;
  let nextId = 1;
  const timers = new Map();
  return {
    setInterval(fn, ms) {
      const id = nextId++;
      timers.set(id, { fn, ms, due: now + ms });
      return id;
    },
    clearInterval(id) {
      timers.delete(id);
    },
    intervals() {
      return [...timers.values()].map((t) => t.ms);
    },
    advance(ms) {
      const end = now + ms;
      for (;;) {
        const due = [...timers.entries()].filter(([, t]) => t.due <= end)
          .sort((a, b) => a[1].due - b[1].due)[0];
        if (!due) {
          break;
        }
        const [id, timer] = due;
        now = timer.due;
        timer.due += timer.ms;
        if (timers.has(id)) {
          timer.fn();
        }
      }
      now = end;
    },
  };
}

// Just enough DOM for the drag-region walk: elements with a tag and attributes, and a document
// that records its listeners (one that has loaded: scripts that wait for the load run at once).
const FAKE_DOM = `
globalThis.HTMLElement = class HTMLElement {
  constructor(tagName, attributes = {}) {
    this.tagName = tagName;
    this.attributes = attributes;
  }
  getAttribute(name) {
    return Object.prototype.hasOwnProperty.call(this.attributes, name) ? this.attributes[name] : null;
  }
};
globalThis.document = {
  readyState: 'complete',
  listeners: {},
  addEventListener(type, listener) {
    (this.listeners[type] = this.listeners[type] || []).push(listener);
  },
};
`;

export function createPage() {
  const consoleCalls = [];
  const record = (level) => (...args) => consoleCalls.push({ level, args });
  const clock = fakeClock();
  const posted = [];
  const fetchCalls = [];
  let randomCounter = 0;
  const page = {
    console: consoleCalls,
    clock,
    posted,
    fetchCalls,
    // Answers transport A requests; replaced by tests.
    onFetch: () => new Promise(() => {}),
  };
  const sandbox = {
    console: { log: record('log'), warn: record('warn'), error: record('error') },
    setInterval: clock.setInterval,
    clearInterval: clock.clearInterval,
    Headers,
    // Counting ids keep the tests readable; the bridge only needs them to be distinct.
    crypto: {
      getRandomValues(array) {
        for (let i = 0; i < array.length; i++) {
          array[i] = ++randomCounter;
        }
        return array;
      },
    },
    // window.ipc hands messages to the bridge's world as events; the relay there posts them.
    EventTarget: class EventTarget {},
    CustomEvent: class CustomEvent {
      constructor(type, init) {
        this.type = type;
        this.detail = init ? init.detail : null;
      }
    },
    fetch: (url, init) => {
      fetchCalls.push({ url, init });
      return page.onFetch(url, init);
    },
  };
  page.sandbox = sandbox;
  page.context = vm.createContext(sandbox);
  page.run = (code, filename = 'page.js') => vm.runInContext(code, page.context, { filename });
  page.run('globalThis.window = globalThis;');
  sandbox.EventTarget.prototype.dispatchEvent = function (event) {
    if (event.type === 'brelo:ipc' && typeof event.detail === 'string') {
      posted.push(event.detail);
    }
    return true;
  };
  page.run(FAKE_DOM, 'fake_dom.js');
  return page;
}

// The bridge's scripts in injection order, rendered as the native side renders them.
export function loadBridge(page, { os = 'linux', key = TEST_KEY, pattern = { pattern: 'brownfield' },
                                   protocolScheme = 'http' } = {}) {
  page.run(bridgeScript('message_shim'), 'message_shim.js');
  page.run(bridgeScript('marker_script'), 'marker_script.js');
  page.run(renderRequestScript({ os, key }), 'request_script.js');
  page.run(render(bridgeScript('metadata_script'), [
    ['__TEMPLATE_window_label__', JSON.stringify('main')],
    ['__TEMPLATE_webview_label__', JSON.stringify('main')],
  ]), 'metadata_script.js');
  page.run(render(bridgeScript('init_bundle'), [
    ['__TEMPLATE_pattern__', jsonParseRendering(pattern)],
    ['__TEMPLATE_os_name__', jsonParseRendering(os)],
    ['__TEMPLATE_protocol_scheme__', jsonParseRendering(protocolScheme)],
  ]), 'init_bundle.js');
  page.run(wrapService(bridgeScript('path_script')), 'path_script.js');
  page.run(wrapService(bridgeScript('event_script')), 'event_script.js');
  page.run(wrapService(render(bridgeScript('drag_region_script'), [
    ['__TEMPLATE_os_name__', jsonParseRendering(os)],
  ])), 'drag_region_script.js');
  page.run(wrapService(bridgeScript('print_script')), 'print_script.js');
  return page;
}

export function loadBundles(page, stems = BUNDLES) {
  for (const stem of stems) {
    page.run(bundleScript(stem), `${stem}.js`);
  }
  return page;
}

// The mark of a page's document: the request script draws it first, from the counting random
// source, so every page of the tests has this one.
export const DOCUMENT_TOKEN = '0000000100000002';

// A script the native side evaluates for the document of that mark: behind the check of it.
export function forDocument(script, token = DOCUMENT_TOKEN) {
  return `if (window.__BRELO_INTERNALS__.isDocument('${token}')) { ${script} }`;
}

// Scripts the native side evaluates in the page, for the page's own document unless another
// mark is given.
export const native = {
  runCallback: (id, valueText, token) =>
    forDocument(`window.__BRELO_INTERNALS__.runCallback(${id}, ${valueText})`, token),
  channelMessage: (channelId, messageJson, index, token) =>
    native.runCallback(channelId, `{ message: ${messageJson}, index: ${index} }`, token),
  channelEnd: (channelId, count, token) =>
    native.runCallback(channelId, `{ end: true, index: ${count} }`, token),
  // A message too large to go inline: the page fetches it by its data id.
  channelFetch: (channelId, dataId, index, token) =>
    forDocument("window.__BRELO_INTERNALS__.invoke('plugin:__BRELO_CHANNEL__|fetch', null, " +
      `{ headers: { 'Brelo-Channel-Id': '${dataId}' } }).then((response) => ` +
      `window.__BRELO_INTERNALS__.runCallback(${channelId}, { message: response, ` +
      `index: ${index} })).catch(console.error)`, token),
  register: ({ event, eventId, target, handlerId }, token) =>
    forDocument(render(bridgeScript('event_register_script'), [
      ['__TEMPLATE_event_name__', jsonParseRendering(event)],
      ['__TEMPLATE_event_id__', jsonParseRendering(eventId)],
      ['__TEMPLATE_target__', jsonParseRendering(target)],
      ['__TEMPLATE_handler_id__', jsonParseRendering(handlerId)],
    ]), token),
  deliver: (event, payload, ids, token) =>
    forDocument("(function () { const fn = window['__internal_unstable_listeners_function_id__']; " +
      `fn && fn({event: '${event}', payload: ${JSON.stringify(payload)}}, ${JSON.stringify(ids)}) })()`,
    token),
};

// The wire text of an argument object, through the page's own payload encoder.
export function encoderOf(page) {
  return page.run(`(${bridgeScript('payload_encoder')})`, 'payload_encoder.js');
}

export class Refusal extends Error {}

// A recording stand-in for the bridge's page objects, for the page API bundles. `answer` gives
// the native answer per call; throwing a Refusal rejects the call with its message.
export function fakeInternals(page, answer = () => null) {
  const calls = [];
  const unregisteredListeners = [];
  const callbacks = new Map();
  let nextId = 0;
  const encode = encoderOf(page);
  const internals = {
    plugins: { path: { sep: '/', delimiter: ':' } },
    metadata: {
      currentWindow: { label: 'main' },
      currentWebview: { label: 'main', windowLabel: 'main' },
    },
    callbacks,
    transformCallback(callback, once) {
      const id = ++nextId;
      callbacks.set(id, { callback, once });
      return id;
    },
    unregisterCallback(id) {
      callbacks.delete(id);
    },
    runCallback(id, data) {
      const entry = callbacks.get(id);
      if (entry.once) {
        callbacks.delete(id);
      }
      return entry.callback(data);
    },
    convertFileSrc: (filePath, protocol) => `${protocol}://localhost/${encodeURIComponent(filePath)}`,
    invoke(cmd, args, options) {
      const call = { cmd, args, options, wire: encode(args).data };
      calls.push(call);
      try {
        return Promise.resolve(answer(cmd, args, call));
      } catch (reason) {
        return Promise.reject(reason.message);
      }
    },
  };
  page.sandbox.__BRELO_INTERNALS__ = internals;
  page.sandbox.__BRELO_EVENT_PLUGIN_INTERNALS__ = {
    unregisterListener: (event, eventId) => unregisteredListeners.push([event, eventId]),
  };
  return { internals, calls, callbacks, unregisteredListeners };
}

// Lets every pending promise reaction run.
export async function settle() {
  for (let i = 0; i < 5; i++) {
    await new Promise((resolve) => setImmediate(resolve));
  }
}

// A page value carried over as JSON, so that it compares with the test's own values.
export function pageJson(page, expression) {
  return JSON.parse(page.run(`JSON.stringify(${expression})`));
}

// A page with the given bundles over the recording stand-in; `B` stands for window.__BRELO__.
export function apiPage(answer, stems = ['core_api']) {
  const page = createPage();
  const fake = fakeInternals(page, answer);
  loadBundles(page, stems);
  page.run('globalThis.B = window.__BRELO__;');
  return { page, ...fake };
}

// An answer function from a table of command keys; a Refusal rejects, a function is called.
export const answers = (table) => (cmd) => {
  const answer = table[cmd];
  if (answer instanceof Refusal) {
    throw answer;
  }
  return typeof answer === 'function' ? answer() : (answer === undefined ? null : answer);
};

// Each row: a call evaluated in a fresh page (with `prelude` run first), the command key it
// must send first and that call's wire text.
export async function expectCalls(rows, { table = {}, stems, prelude = '' } = {}) {
  for (const [call, cmd, wire] of rows) {
    const { page, calls } = apiPage(answers(table), stems);
    page.run(prelude);
    await page.run(call);
    assert.ok(calls.length > 0, `${call} sends nothing`);
    assert.equal(calls[0].cmd, cmd, call);
    assert.equal(calls[0].wire, wire, call);
  }
}
