// The body guard: every POST to the ipc scheme that goes through the page's fetch leaves with
// its body read into bytes and marked with the body key, which nothing the page can replace
// ever sees.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import vm from 'node:vm';

import { bridgeScript, jsonParseRendering, render } from './support/page.mjs';

const BODY_KEY = 'b0dyK3y$&.-:+=^!/*?(';

function guardedPage() {
  const sent = [];
  const sandbox = {
    Request, Headers, Blob, File, FormData, ReadableStream, TextEncoder, ArrayBuffer,
    fetch: (request) => {
      sent.push(request);
      return Promise.resolve(new Response('ok'));
    },
  };
  const context = vm.createContext(sandbox);
  const run = (code) => vm.runInContext(code, context);
  run('globalThis.window = globalThis;');
  run(render(bridgeScript('body_guard'), [['__TEMPLATE_body_key__', jsonParseRendering(BODY_KEY)]]));
  return { run, sent, sandbox };
}

describe('body guard', () => {
  it('holds exactly its placeholder, once', () => {
    const found = bridgeScript('body_guard').match(/__(TEMPLATE|RAW)_[A-Za-z0-9_]*?__/g) || [];
    assert.deepEqual(found, ['__TEMPLATE_body_key__']);
  });

  const bodies = [
    ['a Blob', "new Blob(['{\"a\":1}'])"],
    ['a File', "new File(['{\"a\":1}'], 'a.json', { type: 'application/json' })"],
    ['a stream', "new ReadableStream({ start(c) { c.enqueue(new TextEncoder().encode('{\"a\":1}')); c.close(); } })"],
    ['a string', "'{\"a\":1}'"],
    ['an ArrayBuffer', "new TextEncoder().encode('{\"a\":1}').buffer"],
    ['a byte view', "new DataView(new TextEncoder().encode('xx{\"a\":1}').buffer, 2)"],
    ['an object that stands for a text', "({ toString() { return '{\"a\":1}'; } })"],
  ];
  for (const [name, body] of bodies) {
    it(`sends ${name} to the ipc scheme as marked bytes, headers kept`, async () => {
      const page = guardedPage();
      await page.run(`fetch('ipc://localhost/plugin%3Aapp%7Cname', { method: 'POST', body: ${body},
        duplex: 'half', headers: { 'Brelo-Invoke-Key': 'k', 'Brelo-Body-Key': 'forged' } })`);
      assert.equal(page.sent.length, 1);
      const [request] = page.sent;
      assert.equal(request.url, 'ipc://localhost/plugin%3Aapp%7Cname');
      assert.equal(request.headers.get('Brelo-Body-Key'), BODY_KEY);
      assert.equal(request.headers.get('Brelo-Invoke-Key'), 'k');
      assert.equal(await request.text(), '{"a":1}');
    });
  }

  it('gives the engine the body it looked at, reading the member once', async () => {
    const page = guardedPage();
    await page.run(`globalThis.reads = 0;
      fetch('ipc://localhost/x', { method: 'POST', get body() {
        return ++reads === 1 ? '{"a":1}' : new Blob(['{"b":2}']);
      } })`);
    assert.equal(page.run('reads'), 1);
    assert.equal(page.sent[0].headers.get('Brelo-Body-Key'), BODY_KEY);
    assert.equal(await page.sent[0].text(), '{"a":1}');
  });

  it('leaves every other request as it is, unmarked', async () => {
    const page = guardedPage();
    await page.run(`Promise.all([
      fetch('https://site.test/report', { method: 'POST', body: new Blob(['x']) }),
      fetch('ipc://localhost/x'),
      fetch('brelo://localhost/x', { method: 'POST', body: 'x' }),
      fetch(new Request('https://site.test/', { method: 'PUT', body: 'x' })),
    ])`);
    assert.equal(page.sent.length, 4);
    for (const request of page.sent) assert.equal(request.headers.get('Brelo-Body-Key'), null);
  });

  it('rejects what the engine would reject, as fetch does', async () => {
    const page = guardedPage();
    await assert.rejects(page.run("fetch('ipc://localhost/x', { method: 'GET', body: 'x' })"), TypeError);
    assert.equal(page.sent.length, 0);
  });

  it('keeps the body key from everything a page can replace', async () => {
    const page = guardedPage();
    page.run(`
      globalThis.seen = [];
      const apply = Reflect.apply;
      const note = (args) => { for (let i = 0; i < args.length; i++) if (typeof args[i] === 'string') seen[seen.length] = args[i]; };
      for (const owner of [String.prototype, Array.prototype, Headers.prototype, Request.prototype,
                           Promise.prototype, Object, JSON, Reflect, ArrayBuffer, TextEncoder.prototype]) {
        for (const name of Object.getOwnPropertyNames(owner)) {
          const d = Object.getOwnPropertyDescriptor(owner, name);
          if (name === 'constructor' || !d.configurable || typeof d.value !== 'function') continue;
          const original = d.value;
          owner[name] = function (...args) { note(args); note([this]); return apply(original, this, args); };
        }
      }
      globalThis.Request = function () { throw new Error('replaced'); };
      Object.defineProperty(Object.prototype, 'headers', { configurable: true, get() { seen[seen.length] = 'read'; return undefined; } });
    `);
    await page.run("fetch('ipc://localhost/x', { method: 'POST', body: new Blob(['1']) })");
    await page.run("fetch('ipc://localhost/x', { method: 'POST', body: '1' })");
    assert.equal(page.sent.length, 2);
    for (const request of page.sent) assert.equal(request.headers.get('Brelo-Body-Key'), BODY_KEY);
    assert.ok(!page.run('seen').some((text) => text.includes(BODY_KEY)));
  });
});
