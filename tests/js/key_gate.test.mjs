// The key gate: the request script with the invoke key runs only in a document of one of the
// key's origins, at a path its pattern names; every other document runs the stand-in.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import vm from 'node:vm';

import { bridgeScript, jsonParseRendering, render } from './support/page.mjs';

const PLACES = [['https://site.test', '/*'], ['https://site.test:8443', '/app/*'],
                ['http://plain.test', '/exact']];

function gated(address) {
  const sandbox = { location: new URL(address) };
  const context = vm.createContext(sandbox);
  vm.runInContext('globalThis.window = globalThis;', context);
  vm.runInContext(render(bridgeScript('key_gate'), [
    ['__TEMPLATE_key_places__', jsonParseRendering(PLACES)],
    ['__RAW_request_script__', "window.ran = 'invoke key';"],
    ['__RAW_stand_in_request_script__', "window.ran = 'stand-in key';"],
  ]), context);
  return sandbox.ran;
}

describe('key gate', () => {
  const cases = [
    ['https://site.test/', 'invoke key'],
    ['https://site.test/any/page?q#h', 'invoke key'],
    ['https://site.test:443/x', 'invoke key'],
    ['https://site.test:8443/app/', 'invoke key'],
    ['https://site.test:8443/app/deep/page', 'invoke key'],
    ['http://plain.test/exact?q=1', 'invoke key'],
    // Another port, a path the pattern does not name, another scheme or host.
    ['https://site.test:8444/', 'stand-in key'],
    ['https://site.test:8443/', 'stand-in key'],
    ['https://site.test:8443/application', 'stand-in key'],
    ['http://plain.test/exact/more', 'stand-in key'],
    ['http://site.test/', 'stand-in key'],
    ['https://evil.site.test/', 'stand-in key'],
    ['https://site.test.evil/', 'stand-in key'],
  ];
  for (const [address, expected] of cases) {
    it(`${address} runs the request script with the ${expected}`, () => {
      assert.equal(gated(address), expected);
    });
  }
});
