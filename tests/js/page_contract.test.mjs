// The whole page side against a stand-in native side that speaks the bridge's script forms:
// the register and deliver scripts of events, channel messages inline and fetched, and the end
// marker.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { createPage, loadBridge, loadBundles, native, pageJson, settle } from './support/page.mjs';

const reply = (ok, value) => new Response(JSON.stringify(value), {
  headers: { 'Brelo-Response': ok ? 'ok' : 'error', 'Content-Type': 'application/json' },
});

// A native side for events and one streaming command, "plugin:test|stream", that sends the
// messages it is given by the test through the call's channel.
function hostedPage() {
  const page = loadBundles(loadBridge(createPage()));
  const listeners = new Map();
  const stored = new Map();
  let nextEventId = 0;
  let nextDataId = 0;
  const host = { page, stored, streams: [] };
  host.send = (channelId, index, message, { large = false } = {}) => {
    if (!large) {
      page.run(native.channelMessage(channelId, JSON.stringify(message), index));
      return;
    }
    const dataId = nextDataId++;
    stored.set(String(dataId), message);
    page.run(native.channelFetch(channelId, dataId, index));
  };
  page.onFetch = async (url, init) => {
    const cmd = decodeURIComponent(url.slice('ipc://localhost/'.length));
    const body = JSON.parse(init.body);
    switch (cmd) {
      case 'plugin:event|listen': {
        const eventId = ++nextEventId;
        listeners.set(eventId, body.event);
        page.run(native.register({ event: body.event, eventId, target: body.target,
                                   handlerId: body.handler }));
        return reply(true, eventId);
      }
      case 'plugin:event|unlisten':
        listeners.delete(body.eventId);
        return reply(true, null);
      case 'plugin:event|emit': {
        const ids = [...listeners].filter(([, event]) => event === body.event).map(([id]) => id);
        page.run(native.deliver(body.event, body.payload ?? null, ids));
        return reply(true, null);
      }
      case 'plugin:__BRELO_CHANNEL__|fetch': {
        const dataId = init.headers.get('Brelo-Channel-Id');
        if (!stored.has(dataId)) {
          return reply(false, 'data not found');
        }
        const value = stored.get(dataId);
        stored.delete(dataId);
        return reply(true, value);
      }
      case 'plugin:test|stream':
        host.streams.push(Number(body.onEvent.slice('__CHANNEL__:'.length)));
        return reply(true, null);
      default:
        return reply(false, `Command ${cmd} not allowed by ACL`);
    }
  };
  return host;
}

describe('the page side with a native side', () => {
  it('listen, emit and unlisten through the register and deliver scripts', async () => {
    const { page } = hostedPage();
    page.run('window.got = []');
    const unlisten = await page.run(
      'B = window.__BRELO__; B.event.listen("ping", (e) => got.push(e))');
    await page.run('B.event.once("ping", (e) => got.push("once"))');
    await page.run('B.event.emit("ping", { n: 1 })');
    await settle();
    await unlisten();
    await page.run('B.event.emit("ping", { n: 2 })');
    await settle();
    assert.deepEqual(pageJson(page, 'got'), [{ event: 'ping', payload: { n: 1 }, id: 1 }, 'once']);
    assert.deepEqual(pageJson(page, 'Object.keys(__internal_unstable_listeners_object_id__.ping)'), []);
    assert.equal(page.run('__BRELO_INTERNALS__.callbacks.size'), 0);
    assert.equal(page.console.length, 0);
  });

  it('a channel takes inline and fetched messages in order and ends at the marker', async () => {
    const host = hostedPage();
    const { page } = host;
    page.run('window.got = []');
    await page.run(`const channel = new window.__BRELO__.core.Channel((m) => got.push(m));
      window.__BRELO__.core.invoke('plugin:test|stream', { onEvent: channel })`);
    const [channelId] = host.streams;
    host.send(channelId, 1, { big: 'x'.repeat(20) }, { large: true });
    host.send(channelId, 2, 'two');
    page.run(native.channelEnd(channelId, 3));
    host.send(channelId, 0, 'zero');
    assert.deepEqual(pageJson(page, 'got'), ['zero']);
    await settle();
    assert.deepEqual(pageJson(page, 'got'), ['zero', { big: 'x'.repeat(20) }, 'two']);
    assert.equal(page.run(`__BRELO_INTERNALS__.callbacks.has(${channelId})`), false);
    assert.equal(host.stored.size, 0);
  });

  it('a channel payload fetched twice reports "data not found"', async () => {
    const host = hostedPage();
    const { page } = host;
    host.stored.set('5', 'once');
    const fetch = "window.__BRELO_INTERNALS__.invoke('plugin:__BRELO_CHANNEL__|fetch', null, " +
                  "{ headers: { 'Brelo-Channel-Id': '5' } })";
    assert.equal(await page.run(fetch), 'once');
    await assert.rejects(page.run(fetch), (reason) => reason === 'data not found');
  });
});
