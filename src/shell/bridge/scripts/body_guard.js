/*
 * Body guard (template). Runs first in every frame of every document, at document start,
 * before any page script.
 *
 * The engine cannot hand the native side a request body that refers to a Blob (a Blob, a File,
 * a FormData that holds one): asking for such a body ends the program inside the engine. So
 * this frame's fetch sends every POST to the ipc scheme with a body of text or bytes, marked
 * with the per-launch body key that only this script holds; the native side reads no body
 * without that mark. A body given as text or bytes goes as it is; any other is read into bytes
 * first. Requests made any other way (a worker, XMLHttpRequest, a form) are not marked, and
 * their bodies are never read.
 *
 * The script keeps its own references to everything it calls, taken before any page script
 * ran, and hands the body key to nothing a page can replace.
 *
 * Placeholder, once, replaced as literal text:
 *   __TEMPLATE_ + body_key + __   JSON.parse('<JSON of the body key>')
 */
(function () {
  'use strict';

  const bodyKey = __TEMPLATE_body_key__;
  const global = window;
  const apply = Reflect.apply;
  const describe = Object.getOwnPropertyDescriptor;
  const create = Object.create;
  const isView = ArrayBuffer.isView;
  const NativeRequest = global.Request;
  const NativePromise = Promise;
  const nativeFetch = global.fetch;
  const promiseThen = NativePromise.prototype.then;
  const promiseReject = NativePromise.reject;
  const requestUrl = describe(NativeRequest.prototype, 'url').get;
  const requestMethod = describe(NativeRequest.prototype, 'method').get;
  const requestHeaders = describe(NativeRequest.prototype, 'headers').get;
  const requestClone = NativeRequest.prototype.clone;
  const requestArrayBuffer = NativeRequest.prototype.arrayBuffer;
  const headersSet = Headers.prototype.set;
  const byteLength = describe(ArrayBuffer.prototype, 'byteLength').get;

  // The scheme of an address the engine has already parsed, read without any method a page
  // could replace.
  function schemeOf(url) {
    let scheme = '';
    for (let i = 0; i < url.length; i++) {
      if (url[i] === ':') {
        return scheme;
      }
      scheme += url[i];
    }
    return '';
  }

  // Text, or bytes in the engine's own ArrayBuffer or view: what the native side can be given.
  function isTextOrBytes(body) {
    if (typeof body === 'string' || isView(body)) {
      return true;
    }
    try {
      apply(byteLength, body, []);  // throws unless this is the engine's own ArrayBuffer
      return true;
    } catch (_) {
      return false;
    }
  }

  function send(request) {
    apply(headersSet, apply(requestHeaders, request, []), ['Brelo-Body-Key', bodyKey]);
    return apply(nativeFetch, global, [request]);
  }

  const fetch = function fetch(input, init) {
    let request;
    let direct = false;
    try {
      if (init !== null && (typeof init === 'object' || typeof init === 'function')) {
        // The body member is read once, and the engine is given that very value: a getter
        // cannot answer text here and a Blob to the engine.
        const body = init.body;
        direct = isTextOrBytes(body);
        init = create(init, { body: { value: body } });
      }
      request = new NativeRequest(input, init);
    } catch (error) {
      return apply(promiseReject, NativePromise, [error]);
    }
    if (schemeOf(apply(requestUrl, request, [])) !== 'ipc' ||
        apply(requestMethod, request, []) !== 'POST') {
      return apply(nativeFetch, global, [request]);
    }
    if (direct) {
      return send(request);
    }
    const copy = apply(requestClone, request, []);
    return apply(promiseThen, apply(requestArrayBuffer, copy, []), [(bytes) => {
      apply(byteLength, bytes, []);  // the engine's own ArrayBuffer, or the send fails
      return send(new NativeRequest(request, { __proto__: null, body: bytes }));
    }]);
  };

  const original = describe(global, 'fetch');
  Object.defineProperty(global, 'fetch', {
    value: fetch,
    writable: original.writable,
    enumerable: original.enumerable,
    configurable: original.configurable,
  });
})();
