// The end of the closure that begin.js opens.

return api;
})();
window.__BRELO__ = __BRELO_IIFE__;
