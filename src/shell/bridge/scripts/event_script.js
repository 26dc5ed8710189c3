// Event service script: lets the page API drop a listener's page-side entry before it sends
// the unlisten command. The native side wraps it as "(function () { " + script + " })();".
'use strict';
Object.defineProperty(window, '__BRELO_EVENT_PLUGIN_INTERNALS__', {
  value: {
    unregisterListener(event, eventId) {
      const hasOwn = (object, name) => Object.prototype.hasOwnProperty.call(object, name);
      const listeners = window.__internal_unstable_listeners_object_id__;
      if (!listeners || !hasOwn(listeners, event) || !hasOwn(listeners[event], eventId)) {
        return;
      }
      const entry = listeners[event];
      const listener = entry[eventId];
      // The native side never reuses an event id, so the entry has no further use.
      delete entry[eventId];
      window.__BRELO_INTERNALS__.unregisterCallback(listener.handlerId);
    },
  },
});
