// Web-view service script: printing goes through the bridge, which decides whether it may.
// The native side wraps it as "(function () { " + script + " })();".
'use strict';
window.print = function () {
  return window.__BRELO_INTERNALS__.invoke('plugin:webview|print');
};
