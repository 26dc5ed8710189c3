// Namespace event: host events and the page's own.

const BreloEvent = constants({
  WINDOW_RESIZED: 'brelo://resize',
  WINDOW_MOVED: 'brelo://move',
  WINDOW_CLOSE_REQUESTED: 'brelo://close-requested',
  WINDOW_DESTROYED: 'brelo://destroyed',
  WINDOW_FOCUS: 'brelo://focus',
  WINDOW_BLUR: 'brelo://blur',
  WINDOW_SCALE_FACTOR_CHANGED: 'brelo://scale-change',
  WINDOW_THEME_CHANGED: 'brelo://theme-changed',
  WINDOW_CREATED: 'brelo://window-created',
  WINDOW_SUSPENDED: 'brelo://suspended',
  WINDOW_RESUMED: 'brelo://resumed',
  WEBVIEW_CREATED: 'brelo://webview-created',
  DRAG_ENTER: 'brelo://drag-enter',
  DRAG_OVER: 'brelo://drag-over',
  DRAG_DROP: 'brelo://drag-drop',
  DRAG_LEAVE: 'brelo://drag-leave',
});

function eventTarget(target) {
  if (typeof target === 'string') {
    return { kind: 'AnyLabel', label: target };
  }
  return target == null ? { kind: 'Any' } : target;
}

async function unlisten(event, eventId) {
  // The page-side entry goes first, so the handler is gone even when the command is refused.
  window.__BRELO_EVENT_PLUGIN_INTERNALS__.unregisterListener(event, eventId);
  await invoke('plugin:event|unlisten', { event, eventId });
}

async function listen(event, handler, options) {
  const target = eventTarget(options && options.target);
  const handlerId = transformCallback(handler);
  let eventId;
  try {
    eventId = await invoke('plugin:event|listen', { event, target, handler: handlerId });
  } catch (reason) {
    unregisterCallback(handlerId);
    throw reason;
  }
  return async () => unlisten(event, eventId);
}

async function once(event, handler, options) {
  return listen(event, (eventData) => {
    // Nobody holds this promise, so a refusal is reported instead of left unhandled.
    unlisten(event, eventData.id).catch(reportError);
    return handler(eventData);
  }, options);
}

async function emit(event, payload) {
  await invoke('plugin:event|emit', { event, payload });
}

async function emitTo(target, event, payload) {
  await invoke('plugin:event|emit_to', { target: eventTarget(target), event, payload });
}

api.event = namespace({ listen, once, emit, emitTo, BreloEvent });
