// The bridge's page scripts: templates, globals, payload encoder, both transports, the queue
// and the callbacks.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import {
  bridgeScript, createPage, DOCUMENT_TOKEN, encoderOf, loadBridge, native, pageJson,
  renderRequestScript, settle, TEST_KEY,
} from './support/page.mjs';

const okJson = (value) => new Response(JSON.stringify(value), {
  headers: { 'Brelo-Response': 'ok', 'Content-Type': 'application/json' },
});

describe('script templates', () => {
  const templates = [
    ['request_script', ['__RAW_process_ipc_message_fn__', '__TEMPLATE_os_name__',
                        '__TEMPLATE_fetch_channel_data_command__', '__TEMPLATE_invoke_key__']],
    ['metadata_script', ['__TEMPLATE_window_label__', '__TEMPLATE_webview_label__']],
    ['init_bundle', ['__TEMPLATE_pattern__', '__TEMPLATE_os_name__',
                     '__TEMPLATE_protocol_scheme__']],
    ['event_register_script', ['__TEMPLATE_event_name__', '__TEMPLATE_event_id__',
                               '__TEMPLATE_target__', '__TEMPLATE_handler_id__']],
    ['drag_region_script', ['__TEMPLATE_os_name__']],
    ['message_shim', []],
    ['marker_script', []],
    ['payload_encoder', []],
    ['path_script', []],
    ['event_script', []],
    ['print_script', []],
  ];
  for (const [stem, placeholders] of templates) {
    it(`${stem} holds exactly its placeholders, each once`, () => {
      const text = bridgeScript(stem);
      const found = text.match(/__(TEMPLATE|RAW)_[A-Za-z0-9_]*?__/g) || [];
      assert.deepEqual([...found].sort(), [...placeholders].sort());
    });
  }

  it('the message shim hands messages to the bridge world as events, never to the handler', () => {
    const shim = bridgeScript('message_shim');
    assert.ok(!shim.includes('messageHandlers'));
    const page = createPage();
    page.run(shim);
    page.run("window.ipc.postMessage('one'); window.ipc.postMessage(2);");
    assert.deepEqual(page.posted, ['one', '2']);
  });

  it('the rendered request script holds the key once as JSON.parse and no placeholder', () => {
    const text = renderRequestScript();
    assert.ok(!/__(TEMPLATE|RAW)_[A-Za-z0-9_]*?__/.test(text));
    assert.equal(text.split(`JSON.parse('"${TEST_KEY}"')`).length, 2);
    assert.ok(text.includes(`JSON.parse('"linux"')`));
  });
});

describe('page globals', () => {
  it('are fixed: neither writable, enumerable nor configurable; print is assigned', () => {
    const page = loadBridge(createPage());
    const fixed = [
      ['window', 'ipc'], ['window', 'isBrelo'], ['window', '__BRELO_INTERNALS__'],
      ['window', '__internal_unstable_listeners_function_id__'],
      ['window', '__BRELO_EVENT_PLUGIN_INTERNALS__'],
      ['window', '__internal_unstable_listeners_object_id__'],
      ...['postMessage', 'isDocument', 'metadata', '__BRELO_PATTERN__', 'ipc', 'convertFileSrc',
          'transformCallback', 'unregisterCallback', 'runCallback', 'callbacks', 'invoke']
        .map((name) => ['window.__BRELO_INTERNALS__', name]),
      ['window.__BRELO_INTERNALS__.plugins', 'path'],
    ];
    for (const [owner, name] of fixed) {
      const d = page.run(`Object.getOwnPropertyDescriptor(${owner}, '${name}')`);
      assert.ok(d, `${owner}.${name}`);
      assert.deepEqual([d.writable, d.enumerable, d.configurable], [false, false, false],
                       `${owner}.${name}`);
    }
    assert.equal(page.run('Object.getOwnPropertyDescriptor(window, "print").writable'), true);
    assert.equal(page.run('window.isBrelo'), true);
    assert.equal(page.run('Object.isFrozen(window.ipc)'), true);
    assert.equal(page.run('Object.isFrozen(window.__BRELO_INTERNALS__.ipc)'), true);
    assert.equal(page.run('JSON.stringify(window.__BRELO_INTERNALS__.__BRELO_PATTERN__)'),
                 '{"pattern":"brownfield"}');
    assert.equal(page.run('Object.isFrozen(window.__BRELO_INTERNALS__.__BRELO_PATTERN__)'), true);
    assert.equal(page.run('JSON.stringify(window.__BRELO_INTERNALS__.metadata)'),
                 '{"currentWindow":{"label":"main"},' +
                 '"currentWebview":{"label":"main","windowLabel":"main"}}');
    assert.equal(page.run('JSON.stringify(window.__BRELO_INTERNALS__.plugins.path)'),
                 '{"sep":"/","delimiter":":"}');
  });

  it('the marker script keeps an internals object that already exists', () => {
    const page = createPage();
    page.run('window.__BRELO_INTERNALS__ = { plugins: { earlier: 1 } };');
    page.run(bridgeScript('marker_script'));
    assert.equal(page.run('window.__BRELO_INTERNALS__.plugins.earlier'), 1);
  });

  it('the message shim hands the text to the ipc message handler', () => {
    const page = loadBridge(createPage());
    page.run('window.ipc.postMessage("hello")');
    assert.deepEqual(page.posted, ['hello']);
  });

  const addresses = [
    ['linux', 'http', ['a b/c.png'], 'asset://localhost/a%20b%2Fc.png'],
    ['linux', 'http', ['/x', 'stream'], 'stream://localhost/%2Fx'],
    ['windows', 'https', ['/x'], 'https://asset.localhost/%2Fx'],
  ];
  for (const [os, scheme, args, expected] of addresses) {
    it(`convertFileSrc on ${os} gives ${expected}`, () => {
      const page = loadBridge(createPage(), { os, protocolScheme: scheme });
      const call = `window.__BRELO_INTERNALS__.convertFileSrc(...${JSON.stringify(args)})`;
      assert.equal(page.run(call), expected);
    });
  }
});

describe('payload encoder', () => {
  const page = createPage();
  const encode = encoderOf(page);
  const cases = [
    ['an object', '({ a: 1, b: [true, null], c: "x" })', 'application/json',
     '{"a":1,"b":[true,null],"c":"x"}'],
    ['a Map as a plain object', '({ m: new Map([["k", 1], ["j", { z: 2 }]]) })',
     'application/json', '{"m":{"k":1,"j":{"z":2}}}'],
    ['a nested Uint8Array as byte values', '({ bytes: new Uint8Array([0, 7, 255]) })',
     'application/json', '{"bytes":[0,7,255]}'],
    ['a nested ArrayBuffer as byte values', '({ buf: new Uint8Array([1, 2]).buffer })',
     'application/json', '{"buf":[1,2]}'],
    ['an object with the serialise member', '({ v: { __BRELO_TO_IPC_KEY__() { return "s"; } } })',
     'application/json', '{"v":"s"}'],
    ['a class whose serialise member is inherited',
     '({ v: new (class { __BRELO_TO_IPC_KEY__() { return [1]; } })() })',
     'application/json', '{"v":[1]}'],
    ['data that merely carries the serialise name', '({ v: { __BRELO_TO_IPC_KEY__: 3 } })',
     'application/json', '{"v":{"__BRELO_TO_IPC_KEY__":3}}'],
    ['toJSON before the replacer', '({ c: { toJSON() { return "__CHANNEL__:9"; } } })',
     'application/json', '{"c":"__CHANNEL__:9"}'],
    ['null', 'null', 'application/json', 'null'],
  ];
  for (const [name, expression, contentType, text] of cases) {
    it(`encodes ${name}`, () => {
      const result = encode(page.run(expression));
      assert.equal(result.contentType, contentType);
      assert.equal(result.data, text);
    });
  }

  const raw = [
    ['an ArrayBuffer', 'new Uint8Array([1, 2, 3]).buffer', [1, 2, 3]],
    ['a Uint8Array', 'new Uint8Array([4, 5])', [4, 5]],
    ['another typed-array view', 'new Uint16Array([1])', [1, 0]],
    ['a plain array', '[9, 8, 255]', [9, 8, 255]],
  ];
  for (const [name, expression, bytes] of raw) {
    it(`sends ${name} as raw bytes`, () => {
      const value = page.run(expression);
      const result = encode(value);
      assert.equal(result.contentType, 'application/octet-stream');
      const data = result.data;
      const view = data instanceof page.run('ArrayBuffer') ? new Uint8Array(data)
        : new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
      assert.deepEqual([...view], bytes);
      if (!Array.isArray(value)) {
        assert.equal(data, value, 'raw data goes out as it is');
      }
    });
  }
});

describe('transport A', () => {
  it('posts to the ipc scheme with the call headers and the encoded body', async () => {
    const page = loadBridge(createPage());
    page.onFetch = async () => okJson(null);
    await page.run(`window.__BRELO_INTERNALS__.invoke('plugin:window|title', { label: 'main' },
      { headers: { 'content-type': 'text/x', 'Brelo-Channel-Id': '7', 'brelo-invoke-key': 'no' } })`);
    const [{ url, init }] = page.fetchCalls;
    assert.equal(url, 'ipc://localhost/plugin%3Awindow%7Ctitle');
    assert.equal(init.method, 'POST');
    assert.equal(init.body, '{"label":"main"}');
    assert.deepEqual([...init.headers], [
      ['brelo-callback', '3'],
      ['brelo-channel-id', '7'],
      ['brelo-document', DOCUMENT_TOKEN],
      ['brelo-error', '4'],
      ['brelo-invoke-key', TEST_KEY],
      ['content-type', 'application/json'],
    ]);
  });

  it('sends raw payloads as octet-stream', async () => {
    const page = loadBridge(createPage());
    page.onFetch = async () => okJson(null);
    await page.run(`window.__BRELO_INTERNALS__.invoke('plugin:x|y', new Uint8Array([1, 2]))`);
    const { init } = page.fetchCalls[0];
    assert.equal(new Headers(init.headers).get('Content-Type'), 'application/octet-stream');
    assert.deepEqual([...init.body], [1, 2]);
  });

  const replies = [
    ['ok with JSON resolves to the value', 'ok', 'application/json', '{"a":[1]}', true, { a: [1] }],
    ['error with JSON rejects with the message', 'error', 'application/json',
     '"Command plugin:window|close not allowed by ACL"', false,
     'Command plugin:window|close not allowed by ACL'],
    ['ok with text resolves to the text', 'ok', 'text/plain', 'plain', true, 'plain'],
    ['no Brelo-Response rejects, as a status-500 check does', null, 'text/plain',
     'missing Origin header', false, 'missing Origin header'],
    ['the first part of the content type decides', 'ok', 'text/plain,application/json', '{"a":1}',
     true, '{"a":1}'],
    ['ok with another type resolves to an ArrayBuffer', 'ok', 'application/octet-stream',
     new Uint8Array([5, 6]), true, [5, 6]],
  ];
  for (const [name, response, contentType, body, resolves, expected] of replies) {
    it(`a reply ${name}`, async () => {
      const page = loadBridge(createPage());
      const headers = { 'Content-Type': contentType };
      if (response) {
        headers['Brelo-Response'] = response;
      }
      page.onFetch = async () => new Response(body, { headers });
      const outcome = await page.run(`window.__BRELO_INTERNALS__.invoke('plugin:x|y')`)
        .then((value) => [true, value], (reason) => [false, reason]);
      assert.equal(outcome[0], resolves);
      const value = outcome[1] instanceof ArrayBuffer ? [...new Uint8Array(outcome[1])] : outcome[1];
      assert.deepEqual(value, expected);
      assert.equal(page.run('window.__BRELO_INTERNALS__.callbacks.size'), 0,
                   'both once-callbacks are gone');
    });
  }
});

describe('transport B', () => {
  it('takes over for good when the custom scheme fails, resending the call', async () => {
    const page = loadBridge(createPage());
    const failure = new TypeError('Load failed');
    page.onFetch = () => Promise.reject(failure);
    const first = page.run(`window.__BRELO_INTERNALS__.invoke('plugin:image|new',
      new Uint8Array([1, 2]), { headers: { a: 'b' } })`);
    await settle();
    assert.deepEqual(page.console, [{
      level: 'warn',
      args: ['IPC custom protocol failed, Brelo will now use the postMessage interface instead',
             failure],
    }]);
    assert.equal(page.posted.length, 1);
    assert.deepEqual(JSON.parse(page.posted[0]), {
      cmd: 'plugin:image|new',
      callback: 3,
      error: 4,
      options: { headers: { a: 'b', 'Brelo-Document': DOCUMENT_TOKEN }, customProtocolIpcBlocked: true },
      payload: [1, 2],
      __BRELO_INVOKE_KEY__: TEST_KEY,
    });

    page.run(native.runCallback(3, '7'));
    assert.equal(await first, 7);

    const second = page.run(`window.__BRELO_INTERNALS__.invoke('plugin:app|name')`);
    await settle();
    assert.equal(page.fetchCalls.length, 1, 'no second try of the custom scheme');
    const message = JSON.parse(page.posted[1]);
    assert.deepEqual([message.cmd, message.payload, message.options],
                     ['plugin:app|name', {},
                      { headers: { 'Brelo-Document': DOCUMENT_TOKEN }, customProtocolIpcBlocked: true }]);
    page.run(native.runCallback(message.error, '"refused"'));
    await assert.rejects(second, (reason) => reason === 'refused');
  });
});

describe('invoke and callbacks', () => {
  it('holds calls made before ipc exists and sends them in order once it appears', () => {
    const page = loadBridge(createPage(), { pattern: { pattern: 'isolation' } });
    page.run(`window.__BRELO_INTERNALS__.invoke('plugin:a|one');
              window.__BRELO_INTERNALS__.invoke('plugin:a|two');`);
    assert.deepEqual(page.clock.intervals(), [50]);
    page.clock.advance(100);
    page.run(`window.sent = [];
      Object.defineProperty(window.__BRELO_INTERNALS__, 'ipc', {
        value: (message) => window.sent.push(message.cmd) });`);
    page.run(`window.__BRELO_INTERNALS__.invoke('plugin:a|three')`);
    assert.deepEqual(pageJson(page, 'window.sent'), [], 'the later call waits behind the queue');
    page.clock.advance(49);
    assert.deepEqual(pageJson(page, 'window.sent'), []);
    page.clock.advance(1);
    assert.deepEqual(pageJson(page, 'window.sent'),
                     ['plugin:a|one', 'plugin:a|two', 'plugin:a|three']);
    assert.deepEqual(page.clock.intervals(), [], 'the check stops');
  });

  it('warns about a callback id the page does not know', () => {
    const page = loadBridge(createPage());
    page.run(native.runCallback(4242, 'null'));
    assert.equal(page.console.length, 1);
    const [{ level, args: [text] }] = page.console;
    assert.equal(level, 'warn');
    assert.match(text, /^\[BRELO\] Couldn't find callback id 4242\. \S.*reload.*\.$/);
  });

  it('runs a once-callback a single time and a plain one every time', () => {
    const page = loadBridge(createPage());
    page.run(`window.seen = [];
      window.onceId = window.__BRELO_INTERNALS__.transformCallback((d) => seen.push(['once', d]), true);
      window.keptId = window.__BRELO_INTERNALS__.transformCallback((d) => seen.push(['kept', d]));`);
    for (let i = 0; i < 2; i++) {
      page.run(native.runCallback(page.run('onceId'), String(i)));
      page.run(native.runCallback(page.run('keptId'), String(i)));
    }
    assert.deepEqual(pageJson(page, 'seen'),
                     [['once', 0], ['kept', 0], ['kept', 1]]);
    assert.equal(page.console.length, 1, 'the second run of the once-callback only warns');
  });

  it('rejects a payload that cannot be encoded and releases its callbacks', async () => {
    const page = loadBridge(createPage());
    await assert.rejects(
      page.run(`const a = {}; a.self = a; window.__BRELO_INTERNALS__.invoke('plugin:x|y', a)`),
      (e) => e.name === 'TypeError');
    assert.equal(page.run('window.__BRELO_INTERNALS__.callbacks.size'), 0);
  });
});

describe('invoke key', () => {
  // Every string and function source reachable from the page's global, without calling getters.
  function reachableTexts(page) {
    const seen = new Set();
    const texts = [];
    const functionSource = page.run('Function.prototype.toString');
    const stack = [page.run('window')];
    while (stack.length) {
      const value = stack.pop();
      if (typeof value === 'string') {
        texts.push(value);
        continue;
      }
      if ((typeof value !== 'object' && typeof value !== 'function') || value === null ||
          seen.has(value)) {
        continue;
      }
      seen.add(value);
      if (typeof value === 'function') {
        texts.push(functionSource.call(value));
      }
      stack.push(Object.getPrototypeOf(value));
      let keys = [];
      try {
        keys = Reflect.ownKeys(value);
      } catch {
        continue;
      }
      for (const key of keys) {
        if (typeof key === 'string') {
          texts.push(key);
        }
        const d = Reflect.getOwnPropertyDescriptor(value, key);
        if (d) {
          stack.push(d.value, d.get, d.set);
        }
      }
      if (value instanceof Map) {
        for (const [k, v] of value) {
          stack.push(k, v);
        }
      }
    }
    return texts;
  }

  it('cannot be read back from any page object, before or after calls on both transports', async () => {
    const page = loadBridge(createPage());
    assert.ok(renderRequestScript().includes(TEST_KEY), 'the key is in the injected script');
    const check = () => {
      const leaks = reachableTexts(page).filter((text) => text.includes(TEST_KEY));
      assert.deepEqual(leaks, []);
    };
    check();
    page.onFetch = () => Promise.reject(new Error('offline'));
    page.run(`window.__BRELO_INTERNALS__.invoke('plugin:a|b')`);
    await settle();
    assert.ok(page.posted[0].includes(TEST_KEY), 'the key did travel');
    check();
    const postMessage = page.run('window.__BRELO_INTERNALS__.postMessage.toString()');
    assert.ok(!postMessage.includes(TEST_KEY) && !postMessage.includes('invokeKey'));
  });
});
