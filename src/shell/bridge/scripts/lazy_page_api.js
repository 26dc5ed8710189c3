/*
 * Page API bundles, run when a page first needs them (template). Top frame, at document start.
 *
 * Running the bundles at document start would cost every page's load several milliseconds.
 * So each global they define stands as an accessor until a page first reads or writes one of
 * them; then the bundles run, in their order, and the globals become what running them at
 * document start would have made: the declared ones as a top-level `var` makes them, and
 * window.__BRELO__ by the core bundle's own assignment. A global that a page has redefined or
 * deleted by then stays as the page left it.
 *
 * Placeholder, once, replaced as literal text:
 *   __RAW_ + page_api_bundles + __   the bundles, joined, as statements of a function body
 */
(function () {
  // Sloppy, as the bundles' top level is at document start; the bundles' own closures are
  // strict.
  function runBundles() {
    __RAW_page_api_bundles__
    return [__BRELO_IIFE__, __BRELO_PLUGIN_NOTIFICATION__, __BRELO_PLUGIN_UPDATER__,
            __BRELO_PLUGIN_WINDOW_STATE__];
  }

  (function () {
    'use strict';

    const global = window;
    const define = Object.defineProperty;
    const describe = Object.getOwnPropertyDescriptor;
    const setProperty = Reflect.set;
    // The globals that the bundles declare, in the order runBundles returns them, then the one
    // the core bundle assigns.
    const names = ['__BRELO_IIFE__', '__BRELO_PLUGIN_NOTIFICATION__', '__BRELO_PLUGIN_UPDATER__',
                   '__BRELO_PLUGIN_WINDOW_STATE__', '__BRELO__'];
    const getters = [];
    let ran = false;

    function run() {
      if (ran) {
        return;
      }
      ran = true;
      // For each name: null while it is still this script's accessor, else what the page left
      // (undefined once deleted).
      const left = [];
      for (let i = 0; i < names.length; i++) {
        const now = describe(global, names[i]);
        left[i] = now !== undefined && now.get === getters[i] ? null : now;
        // The bundles run as if first; the page's own definitions come back after them.
        if (left[i] === null || (left[i] !== undefined && left[i].configurable)) {
          delete global[names[i]];
        }
      }
      const values = runBundles();
      for (let i = 0; i < values.length; i++) {
        if (left[i] === null) {
          define(global, names[i],
                 { value: values[i], writable: true, enumerable: true, configurable: false });
        }
      }
      for (let i = 0; i < names.length; i++) {
        if (left[i] === undefined) {
          delete global[names[i]];
        } else if (left[i] !== null) {
          define(global, names[i], left[i]);
        }
      }
    }

    for (let i = 0; i < names.length; i++) {
      const name = names[i];
      getters[i] = function () {
        run();
        return global[name];
      };
      define(global, name, {
        get: getters[i],
        set: function (value) {
          run();
          setProperty(global, name, value);
        },
        enumerable: true,
        configurable: true,
      });
    }
  })();
})();
