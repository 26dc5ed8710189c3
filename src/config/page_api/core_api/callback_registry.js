// The bridge's callback registry: the initialisation bundle's own, and the mocks' stand-in for
// pages without the bridge (see mocks.js). The build joins this one file into both.

const CALLBACK_NOT_FOUND = 'This can happen when the page was reloaded while the native side ' +
                           'was still working on an asynchronous call.';

// Callbacks by random 32-bit id, as the bridge keeps them; a once-callback removes itself
// before it runs. Everything the registry calls is taken when it is made (the bridge's: at
// document start, before any page script), so a page that replaces a built-in later cannot
// choose which callback a reply runs.
function callbackRegistry() {
  const apply = Reflect.apply;
  const callbacks = new Map();
  const mapGet = Map.prototype.get;
  const mapHas = Map.prototype.has;
  const mapSet = Map.prototype.set;
  const mapDelete = Map.prototype.delete;
  const random = window.crypto;
  const getRandomValues = random.getRandomValues;
  const Words = Uint32Array;
  const log = console;
  const warn = console.warn;

  function unregisterCallback(id) {
    apply(mapDelete, callbacks, [id]);
  }

  function transformCallback(callback, once) {
    let id;
    do {
      id = apply(getRandomValues, random, [new Words(1)])[0];
    } while (apply(mapHas, callbacks, [id]));
    apply(mapSet, callbacks, [id, (data) => {
      if (once) {
        unregisterCallback(id);
      }
      return callback && callback(data);
    }]);
    return id;
  }

  function runCallback(id, data) {
    const callback = apply(mapGet, callbacks, [id]);
    if (callback) {
      callback(data);
    } else {
      apply(warn, log, [`[BRELO] Couldn't find callback id ${id}. ${CALLBACK_NOT_FOUND}`]);
    }
  }

  return { transformCallback, unregisterCallback, runCallback, callbacks };
}
