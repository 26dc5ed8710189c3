/*
 * Initialisation bundle (template): the bridge pattern, the ipc entry point, the core of the
 * bridge (callbacks, invoke, convertFileSrc) and the delivery of host events. Prototype freezing
 * is off on this host, so no freezer comes first.
 *
 * Placeholders, each written once below, replaced by JSON.parse('<JSON text>') with every
 * backslash and single quote of the JSON text preceded by a backslash:
 *   __TEMPLATE_ + pattern + __           the pattern object, {"pattern":"brownfield"}
 *   __TEMPLATE_ + os_name + __           the os name, "linux" here
 *   __TEMPLATE_ + protocol_scheme + __   "http", or "https" when the window uses https
 */
(function () {
  'use strict';

  const internals = window.__BRELO_INTERNALS__;

  function define(object, name, value) {
    Object.defineProperty(object, name, { value });
  }

  function deepFreeze(value) {
    if (typeof value === 'object' && value !== null && !Object.isFrozen(value)) {
      Object.freeze(value);
      for (const member of Object.values(value)) {
        deepFreeze(member);
      }
    }
    return value;
  }

  // Pattern.
  const pattern = deepFreeze(__TEMPLATE_pattern__);
  define(internals, '__BRELO_PATTERN__', pattern);

  // ipc. Brownfield is this host's only pattern; under any other the entry point stays missing
  // and calls wait in the queue below.
  if (pattern.pattern === 'brownfield') {
    define(internals, 'ipc', Object.freeze(function ipc(message) {
      internals.postMessage(message);
    }));
  }

  // Core.
  const osName = __TEMPLATE_os_name__;
  const protocolScheme = __TEMPLATE_protocol_scheme__;

  function convertFileSrc(filePath, protocol = 'asset') {
    const path = encodeURIComponent(filePath);
    return osName === 'windows' || osName === 'android'
      ? `${protocolScheme}://${protocol}.localhost/${path}`
      : `${protocol}://localhost/${path}`;
  }

  const callbacks = new Map();

  function newCallbackId() {
    let id;
    do {
      id = window.crypto.getRandomValues(new Uint32Array(1))[0];
    } while (callbacks.has(id));
    return id;
  }

  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  function transformCallback(callback, once) {
    const id = newCallbackId();
    callbacks.set(id, (data) => {
      if (once) {
        unregisterCallback(id);
      }
      return callback && callback(data);
    });
    return id;
  }

  function runCallback(id, data) {
    const callback = callbacks.get(id);
    if (callback) {
      callback(data);
    } else {
      console.warn(`[BRELO] Couldn't find callback id ${id}. This can happen when the page was ` +
                   'reloaded while the native side was still working on an asynchronous call.');
    }
  }

  // Calls made before ipc exists, sent in order once it does.
  const queued = [];
  let queueTimer = null;

  function flushQueue() {
    if (typeof internals.ipc !== 'function') {
      return;
    }
    clearInterval(queueTimer);
    queueTimer = null;
    for (const message of queued.splice(0)) {
      internals.ipc(message);
    }
  }

  function send(message) {
    if (typeof internals.ipc === 'function' && queued.length === 0) {
      internals.ipc(message);
      return;
    }
    queued.push(message);
    if (queueTimer === null) {
      queueTimer = setInterval(flushQueue, 50);
    }
  }

  function invoke(cmd, payload = {}, options) {
    return new Promise((resolve, reject) => {
      const callback = transformCallback((response) => {
        resolve(response);
        unregisterCallback(error);
      }, true);
      const error = transformCallback((reason) => {
        reject(reason);
        unregisterCallback(callback);
      }, true);
      try {
        send({ cmd, callback, error, payload, options });
      } catch (failure) {
        // A payload that cannot be encoded rejects the call; no reply will come for its ids.
        unregisterCallback(callback);
        unregisterCallback(error);
        throw failure;
      }
    });
  }

  define(internals, 'convertFileSrc', convertFileSrc);
  define(internals, 'transformCallback', transformCallback);
  define(internals, 'unregisterCallback', unregisterCallback);
  define(internals, 'runCallback', runCallback);
  define(internals, 'callbacks', callbacks);
  define(internals, 'invoke', invoke);

  // Event delivery: the native side calls this with the event and the ids of the listeners
  // that should receive it.
  define(window, '__internal_unstable_listeners_function_id__', function (eventData, ids) {
    const listeners = window.__internal_unstable_listeners_object_id__;
    if (!listeners || !Object.prototype.hasOwnProperty.call(listeners, eventData.event)) {
      return;
    }
    const entry = listeners[eventData.event];
    for (const id of ids) {
      if (Object.prototype.hasOwnProperty.call(entry, id)) {
        // Each listener gets its own object, so one keeping it sees its own id later.
        runCallback(entry[id].handlerId, Object.assign({}, eventData, { id }));
      }
    }
  });
})();
