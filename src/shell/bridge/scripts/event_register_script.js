/*
 * Event register script (template), evaluated by the native side when a page listens.
 *
 * Placeholders, each written once below, replaced by JSON.parse('<JSON text>') with every
 * backslash and single quote of the JSON text preceded by a backslash:
 *   __TEMPLATE_ + event_name + __   the event name (a JSON string)
 *   __TEMPLATE_ + event_id + __     the new event id (a JSON number)
 *   __TEMPLATE_ + target + __       the listener's target object ({"kind":"Any"}, ...)
 *   __TEMPLATE_ + handler_id + __   the page's callback id for the handler (a JSON number)
 */
(function () {
  'use strict';
  const eventName = __TEMPLATE_event_name__;
  const eventId = __TEMPLATE_event_id__;
  const target = __TEMPLATE_target__;
  const handlerId = __TEMPLATE_handler_id__;
  const hasOwn = (object, name) => Object.prototype.hasOwnProperty.call(object, name);

  // Without a prototype, event names such as "constructor" cannot meet inherited members.
  if (!hasOwn(window, '__internal_unstable_listeners_object_id__')) {
    Object.defineProperty(window, '__internal_unstable_listeners_object_id__', {
      value: Object.create(null),
    });
  }
  const listeners = window.__internal_unstable_listeners_object_id__;
  if (!hasOwn(listeners, eventName)) {
    Object.defineProperty(listeners, eventName, { value: Object.create(null) });
  }
  Object.defineProperty(listeners[eventName], eventId, {
    value: { target, handlerId },
    configurable: true,
  });
})();
