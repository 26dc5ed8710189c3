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

  // The listener table, made here rather than at the first listen: a page cannot put a table
  // of its own in its place. Without a prototype, event names such as "constructor" cannot
  // meet inherited members.
  const listeners = Object.create(null);
  define(window, '__internal_unstable_listeners_object_id__', listeners);
  const hasOwn = Object.prototype.hasOwnProperty;
  const apply = Reflect.apply;

  // Event delivery: the native side calls this with the event and the ids of the listeners
  // that should receive it. It reads nothing a page could have put in the bridge's way.
  define(window, '__internal_unstable_listeners_function_id__', function (eventData, ids) {
    const event = eventData.event;
    if (!apply(hasOwn, listeners, [event])) {
      return;
    }
    const entry = listeners[event];
    for (let i = 0; i < ids.length; i++) {
      const id = ids[i];
      if (apply(hasOwn, entry, [id])) {
        // Each listener gets its own object, so one keeping it sees its own id later.
        runCallback(entry[id].handlerId, { event, payload: eventData.payload, id });
      }
    }
  });
})();
