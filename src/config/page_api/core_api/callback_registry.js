// The bridge's callback registry: the initialisation bundle's own, and the mocks' stand-in for
// pages without the bridge (see mocks.js). The build joins this one file into both.

const CALLBACK_NOT_FOUND = 'This can happen when the page was reloaded while the native side ' +
                           'was still working on an asynchronous call.';

// Callbacks by random 32-bit id, as the bridge keeps them; a once-callback removes itself
// before it runs.
function callbackRegistry() {
  const callbacks = new Map();

  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  function transformCallback(callback, once) {
    let id;
    do {
      id = window.crypto.getRandomValues(new Uint32Array(1))[0];
    } while (callbacks.has(id));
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
      console.warn(`[BRELO] Couldn't find callback id ${id}. ${CALLBACK_NOT_FOUND}`);
    }
  }

  return { transformCallback, unregisterCallback, runCallback, callbacks };
}
