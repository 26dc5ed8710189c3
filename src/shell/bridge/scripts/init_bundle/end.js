// The rest of the initialisation bundle, after the callback registry (see begin.js).

  const { transformCallback, unregisterCallback, runCallback, callbacks } = callbackRegistry();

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
