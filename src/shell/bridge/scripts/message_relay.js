/*
 * Message relay. Runs in the bridge's own script world, in the top frame only, at document
 * start. The message handler is registered in this world alone, so no page script can reach
 * it: a message reaches the native side only when the top frame's own window.ipc hands it
 * over, and the native side credits it to the top frame's document.
 */
(function () {
  'use strict';

  const handler = window.webkit.messageHandlers.ipc;
  window.addEventListener('brelo:ipc', (event) => {
    if (typeof event.detail === 'string') {
      handler.postMessage(event.detail);
    }
  }, true);
})();
