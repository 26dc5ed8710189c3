// Namespace core: commands, callbacks, channels, resources and service listeners.

const SERIALIZE_TO_IPC_FN = '__BRELO_TO_IPC_KEY__';

// Values that go to the native side in their own form, through the serialise member.
class Serialisable {
  toJSON() {
    return this[SERIALIZE_TO_IPC_FN]();
  }
}

function invoke(cmd, args = {}, options) {
  return internals().invoke(cmd, args, options);
}

function transformCallback(callback, once = false) {
  return internals().transformCallback(callback, once);
}

function unregisterCallback(id) {
  internals().unregisterCallback(id);
}

function convertFileSrc(filePath, protocol = 'asset') {
  return internals().convertFileSrc(filePath, protocol);
}

function isBrelo() {
  const scope = typeof globalThis !== 'undefined' ? globalThis : window;
  return !!scope.isBrelo;
}

// What a channel's receive path calls, taken as the bundle runs, before any page script: a page
// that replaces a built-in later cannot hold back, reorder or read a channel's messages.
const applyFunction = Reflect.apply;
const ownProperty = Object.prototype.hasOwnProperty;
const createObject = Object.create;

// Messages from the native side, handed over in index order up to the end marker.
class Channel extends Serialisable {
  #onmessage;
  #nextMessageIndex = 0;
  // Held messages by index; without a prototype, nothing but the channel's own entries is in it.
  #pendingMessages = createObject(null);
  #messageEndIndex = undefined;

  constructor(onmessage) {
    super();
    this.#onmessage = onmessage || (() => {});
    this.id = transformCallback((rawMessage) => this.#receive(rawMessage));
  }

  #receive(rawMessage) {
    const index = rawMessage.index;
    if (applyFunction(ownProperty, rawMessage, ['end'])) {
      if (index === this.#nextMessageIndex) {
        this.cleanupCallback();
      } else {
        this.#messageEndIndex = index;
      }
      return;
    }
    const pending = this.#pendingMessages;
    if (index !== this.#nextMessageIndex) {
      pending[index] = rawMessage.message;
      return;
    }
    this.#handOver(rawMessage.message);
    while (this.#nextMessageIndex in pending) {
      const message = pending[this.#nextMessageIndex];
      delete pending[this.#nextMessageIndex];
      this.#handOver(message);
    }
    if (this.#nextMessageIndex === this.#messageEndIndex) {
      this.cleanupCallback();
    }
  }

  #handOver(message) {
    this.#nextMessageIndex += 1;
    this.#onmessage(message);
  }

  cleanupCallback() {
    unregisterCallback(this.id);
  }

  set onmessage(handler) {
    this.#onmessage = handler;
  }

  get onmessage() {
    return this.#onmessage;
  }

  [SERIALIZE_TO_IPC_FN]() {
    return `__CHANNEL__:${this.id}`;
  }
}

// Runs a call that hands the native side new channels; when the call fails, no message can
// come for them, so their callbacks are released.
async function withChannels(channels, call) {
  try {
    return await call();
  } catch (reason) {
    for (const channel of channels) {
      channel.cleanupCallback();
    }
    throw reason;
  }
}

class Resource {
  #rid;

  get rid() {
    return this.#rid;
  }

  constructor(rid) {
    this.#rid = rid;
  }

  async close() {
    return invoke('plugin:resources|close', { rid: this.rid });
  }
}

if (typeof Symbol.asyncDispose === 'symbol') {
  Object.defineProperty(Resource.prototype, Symbol.asyncDispose, {
    value: function () {
      return this.close();
    },
    writable: true,
    configurable: true,
  });
}

// The service's commands are named by the service, so their keys are made here.
class PluginListener {
  constructor(plugin, event, channelId) {
    this.plugin = plugin;
    this.event = event;
    this.channelId = channelId;
  }

  async unregister() {
    return invoke(`plugin:${this.plugin}|remove_listener`, {
      event: this.event,
      channelId: this.channelId,
    });
  }
}

async function addPluginListener(plugin, event, cb) {
  const handler = new Channel(cb);
  await withChannels([handler], async () => {
    try {
      await invoke(`plugin:${plugin}|register_listener`, { event, handler });
    } catch {
      await invoke(`plugin:${plugin}|registerListener`, { event, handler });
    }
  });
  return new PluginListener(plugin, event, handler.id);
}

async function checkPermissions(plugin) {
  return invoke(`plugin:${plugin}|check_permissions`);
}

async function requestPermissions(plugin) {
  return invoke(`plugin:${plugin}|request_permissions`);
}

api.core = namespace({
  invoke,
  transformCallback,
  Channel,
  Resource,
  PluginListener,
  addPluginListener,
  checkPermissions,
  requestPermissions,
  convertFileSrc,
  isBrelo,
  SERIALIZE_TO_IPC_FN,
});
