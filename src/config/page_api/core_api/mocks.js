// Namespace mocks: stand-ins for the bridge's page objects, for running pages without the host.

function mockInternals() {
  window.__BRELO_INTERNALS__ = window.__BRELO_INTERNALS__ || {};
  window.__BRELO_EVENT_PLUGIN_INTERNALS__ = window.__BRELO_EVENT_PLUGIN_INTERNALS__ || {};
}

function mockWindows(current, ..._additionalWindows) {
  mockInternals();
  window.__BRELO_INTERNALS__.metadata = {
    currentWindow: { label: current },
    currentWebview: { windowLabel: current, label: current },
  };
}

function mockConvertFileSrc(osName) {
  mockInternals();
  window.__BRELO_INTERNALS__.convertFileSrc = function (filePath, protocol = 'asset') {
    const encoded = encodeURIComponent(filePath);
    return osName === 'windows'
      ? `http://${protocol}.localhost/${encoded}`
      : `${protocol}://localhost/${encoded}`;
  };
}

// Events in the page: event name to the handler ids listening to it. Gives `handled` false for
// a command it does not stand in for.
function mockEvents(registry) {
  const listeners = new Map();
  return function (cmd, args) {
    switch (cmd) {
      case 'plugin:event|listen': {
        const ids = listeners.get(args.event) || [];
        ids.push(args.handler);
        listeners.set(args.event, ids);
        return { handled: true, value: args.handler };
      }
      case 'plugin:event|emit':
        for (const id of listeners.get(args.event) || []) {
          registry.runCallback(id, args);
        }
        return { handled: true, value: null };
      case 'plugin:event|unlisten': {
        const ids = listeners.get(args.event);
        if (ids) {
          const at = ids.indexOf(args.eventId);
          if (at !== -1) {
            ids.splice(at, 1);
          }
        }
        return { handled: true, value: undefined };
      }
      default:
        return { handled: false };
    }
  };
}

function mockIPC(cb, options) {
  mockInternals();
  const mocked = window.__BRELO_INTERNALS__;
  const registry = callbackRegistry();
  const mockEvent = mockEvents(registry);

  mocked.invoke = async function (cmd, args, _options) {
    if (options && options.shouldMockEvents && cmd.startsWith('plugin:event|')) {
      const result = mockEvent(cmd, args);
      if (result.handled) {
        return result.value;
      }
    }
    return cb(cmd, args);
  };
  Object.assign(mocked, registry);
  window.__BRELO_EVENT_PLUGIN_INTERNALS__.unregisterListener = function (_event, id) {
    registry.unregisterCallback(id);
  };
}

function clearMocks() {
  const mocked = window.__BRELO_INTERNALS__;
  if (mocked) {
    for (const name of ['invoke', 'transformCallback', 'unregisterCallback', 'runCallback',
                        'callbacks', 'convertFileSrc', 'metadata']) {
      delete mocked[name];
    }
  }
  if (window.__BRELO_EVENT_PLUGIN_INTERNALS__) {
    delete window.__BRELO_EVENT_PLUGIN_INTERNALS__.unregisterListener;
  }
}

api.mocks = namespace({ mockWindows, mockConvertFileSrc, mockIPC, clearMocks });
