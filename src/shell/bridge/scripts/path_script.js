// Path service script: the separators of this system, for the page API's path namespace.
// The native side wraps it as "(function () { " + script + " })();".
'use strict';
Object.defineProperty(window.__BRELO_INTERNALS__.plugins, 'path', {
  value: { sep: '/', delimiter: ':' },
});
