/*
 * Window-state page API bundle: window.__BRELO__.windowState. Runs only after the core bundle
 * has defined window.__BRELO__; otherwise its global stays undefined.
 */
var __BRELO_PLUGIN_WINDOW_STATE__ = (function () {
  'use strict';

  if (!('__BRELO__' in window)) {
    return undefined;
  }
  const { invoke } = window.__BRELO__.core;
  const { getCurrentWindow } = window.__BRELO__.window;

  // Frozen, like every constant set of the page API.
  const StateFlags = Object.freeze({
    SIZE: 1,
    POSITION: 2,
    MAXIMIZED: 4,
    VISIBLE: 8,
    DECORATIONS: 16,
    FULLSCREEN: 32,
    ALL: 63,
  });

  async function filename() {
    return invoke('plugin:window-state|filename');
  }

  async function restoreState(label, flags) {
    await invoke('plugin:window-state|restore_state', { label, flags });
  }

  async function restoreStateCurrent(flags) {
    await restoreState(getCurrentWindow().label, flags);
  }

  async function saveWindowState(flags) {
    await invoke('plugin:window-state|save_window_state', { flags });
  }

  const windowState = { StateFlags, filename, restoreState, restoreStateCurrent, saveWindowState };
  Object.defineProperty(window.__BRELO__, 'windowState', { value: windowState });
  return windowState;
})();
