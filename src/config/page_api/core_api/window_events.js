// Events of the window and web-view classes (Window, Webview, WebviewWindow): the page-local
// events of their creation, and event members they share.

const LOCAL_EVENTS = new Set(['brelo://created', 'brelo://error']);
const localListeners = new WeakMap();

function localTable(owner) {
  let table = localListeners.get(owner);
  if (!table) {
    table = new Map();
    localListeners.set(owner, table);
  }
  return table;
}

function addLocalListener(owner, event, handler, onlyOnce) {
  const table = localTable(owner);
  const handlers = table.get(event) || [];
  table.set(event, handlers);
  const entry = (eventData) => {
    if (onlyOnce) {
      remove();
    }
    return handler(eventData);
  };
  function remove() {
    const at = handlers.indexOf(entry);
    if (at !== -1) {
      handlers.splice(at, 1);
    }
  }
  handlers.push(entry);
  return remove;
}

function emitLocal(owner, event, payload) {
  for (const handler of (localTable(owner).get(event) || []).slice()) {
    handler({ event, id: -1, payload });
  }
}

// listen, once, emit and emitTo for a class whose listeners target `kind` and the label.
function eventMembers(kind) {
  return {
    async listen(event, handler) {
      if (LOCAL_EVENTS.has(event)) {
        return addLocalListener(this, event, handler, false);
      }
      return listen(event, handler, { target: { kind, label: this.label } });
    },
    async once(event, handler) {
      if (LOCAL_EVENTS.has(event)) {
        return addLocalListener(this, event, handler, true);
      }
      return once(event, handler, { target: { kind, label: this.label } });
    },
    async emit(event, payload) {
      if (LOCAL_EVENTS.has(event)) {
        emitLocal(this, event, payload);
        return;
      }
      return emit(event, payload);
    },
    async emitTo(target, event, payload) {
      if (LOCAL_EVENTS.has(event)) {
        emitLocal(this, event, payload);
        return;
      }
      return emitTo(target, event, payload);
    },
  };
}

// Asks the native side to create `owner` with the arguments that `args` gives, unless the
// options skip it; raises "brelo://created" or "brelo://error" on `owner` once that settles.
function createUnlessSkipped(owner, options, cmd, args) {
  localTable(owner);
  if (!options.skip) {
    invoke(cmd, args()).then(() => owner.emit('brelo://created'),
                             (reason) => owner.emit('brelo://error', reason));
  }
}

function creationOptions(options, label) {
  return Object.assign({}, options, { parent: labelOf(options.parent), label });
}

// Listens to several events at once: one function removes them all, and when one listen fails
// the ones made before it are removed again.
async function listenAll(owner, pairs) {
  const unlistens = [];
  try {
    for (const [event, handler] of pairs) {
      unlistens.push(await owner.listen(event, handler));
    }
  } catch (reason) {
    await Promise.all(unlistens.map((fn) => fn().catch(reportError)));
    throw reason;
  }
  return async () => {
    await Promise.all(unlistens.map((fn) => fn()));
  };
}

function withPayload(eventData, payload) {
  return Object.assign({}, eventData, { payload });
}

const dragDropMembers = {
  async onDragDropEvent(handler) {
    return listenAll(this, [
      [BreloEvent.DRAG_ENTER, (e) => handler(withPayload(e, {
        type: 'enter',
        paths: e.payload.paths,
        position: new PhysicalPosition(e.payload.position),
      }))],
      [BreloEvent.DRAG_OVER, (e) => handler(withPayload(e, {
        type: 'over',
        position: new PhysicalPosition(e.payload.position),
      }))],
      [BreloEvent.DRAG_DROP, (e) => handler(withPayload(e, {
        type: 'drop',
        paths: e.payload.paths,
        position: new PhysicalPosition(e.payload.position),
      }))],
      [BreloEvent.DRAG_LEAVE, (e) => handler(withPayload(e, { type: 'leave' }))],
    ]);
  },
};
