/*
 * Core page API bundle: window.__BRELO__ with the namespaces app, core, dpi, event, image, menu,
 * mocks, path, tray, webview, webviewWindow and window. Every call goes through
 * window.__BRELO_INTERNALS__.invoke; what may pass is decided on the native side.
 * One script on purpose: it is injected as one page script.
 */
'use strict';

var __BRELO_IIFE__ = (function () {
  // ---------------------------------------------------------------------------------------------
  // Supporting code

  function internals() {
    return window.__BRELO_INTERNALS__;
  }

  // A namespace: a frozen object without a prototype.
  function namespace(members) {
    return Object.freeze(Object.assign(Object.create(null), members));
  }

  // Adds methods the way a class body would (not enumerable).
  function defineMethods(target, methods) {
    for (const name of Object.keys(methods)) {
      Object.defineProperty(target.prototype, name, {
        value: methods[name],
        writable: true,
        configurable: true,
      });
    }
  }

  // A named function for a generated method, so stack traces and toString show its name.
  function named(name, fn) {
    return { [name]: fn }[name];
  }

  function labelOf(value) {
    return typeof value === 'string' ? value : value && value.label;
  }

  function reportError(reason) {
    console.error(reason);
  }

  // ---------------------------------------------------------------------------------------------
  // core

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

  class Channel extends Serialisable {
    #onmessage;
    #nextMessageIndex = 0;
    #pendingMessages = new Map();
    #messageEndIndex = undefined;

    constructor(onmessage) {
      super();
      this.#onmessage = onmessage || (() => {});
      this.id = transformCallback((rawMessage) => this.#receive(rawMessage));
    }

    #receive(rawMessage) {
      const index = rawMessage.index;
      if ('end' in rawMessage) {
        if (index === this.#nextMessageIndex) {
          this.cleanupCallback();
        } else {
          this.#messageEndIndex = index;
        }
        return;
      }
      if (index !== this.#nextMessageIndex) {
        this.#pendingMessages.set(index, rawMessage.message);
        return;
      }
      this.#handOver(rawMessage.message);
      while (this.#pendingMessages.has(this.#nextMessageIndex)) {
        const message = this.#pendingMessages.get(this.#nextMessageIndex);
        this.#pendingMessages.delete(this.#nextMessageIndex);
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

  // ---------------------------------------------------------------------------------------------
  // event

  const BreloEvent = {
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
  };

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

  // ---------------------------------------------------------------------------------------------
  // dpi

  // Reads two numbers, an object with them, or an object with them under its type's name.
  function readPair(args, type, first, second) {
    if (args.length === 1) {
      const source = type in args[0] ? args[0][type] : args[0];
      return [source[first], source[second]];
    }
    return [args[0], args[1]];
  }

  class LogicalSize extends Serialisable {
    type = 'Logical';

    constructor(...args) {
      super();
      [this.width, this.height] = readPair(args, 'Logical', 'width', 'height');
    }

    toPhysical(scaleFactor) {
      return new PhysicalSize(this.width * scaleFactor, this.height * scaleFactor);
    }

    [SERIALIZE_TO_IPC_FN]() {
      return { width: this.width, height: this.height };
    }
  }

  class PhysicalSize extends Serialisable {
    type = 'Physical';

    constructor(...args) {
      super();
      [this.width, this.height] = readPair(args, 'Physical', 'width', 'height');
    }

    toLogical(scaleFactor) {
      return new LogicalSize(this.width / scaleFactor, this.height / scaleFactor);
    }

    [SERIALIZE_TO_IPC_FN]() {
      return { width: this.width, height: this.height };
    }
  }

  class LogicalPosition extends Serialisable {
    type = 'Logical';

    constructor(...args) {
      super();
      [this.x, this.y] = readPair(args, 'Logical', 'x', 'y');
    }

    toPhysical(scaleFactor) {
      return new PhysicalPosition(this.x * scaleFactor, this.y * scaleFactor);
    }

    [SERIALIZE_TO_IPC_FN]() {
      return { x: this.x, y: this.y };
    }
  }

  class PhysicalPosition extends Serialisable {
    type = 'Physical';

    constructor(...args) {
      super();
      [this.x, this.y] = readPair(args, 'Physical', 'x', 'y');
    }

    toLogical(scaleFactor) {
      return new LogicalPosition(this.x / scaleFactor, this.y / scaleFactor);
    }

    [SERIALIZE_TO_IPC_FN]() {
      return { x: this.x, y: this.y };
    }
  }

  class Size extends Serialisable {
    constructor(size) {
      super();
      this.size = size;
    }

    toLogical(scaleFactor) {
      return this.size instanceof LogicalSize ? this.size : this.size.toLogical(scaleFactor);
    }

    toPhysical(scaleFactor) {
      return this.size instanceof PhysicalSize ? this.size : this.size.toPhysical(scaleFactor);
    }

    [SERIALIZE_TO_IPC_FN]() {
      return { [this.size.type]: { width: this.size.width, height: this.size.height } };
    }
  }

  class Position extends Serialisable {
    constructor(position) {
      super();
      this.position = position;
    }

    toLogical(scaleFactor) {
      return this.position instanceof LogicalPosition
        ? this.position
        : this.position.toLogical(scaleFactor);
    }

    toPhysical(scaleFactor) {
      return this.position instanceof PhysicalPosition
        ? this.position
        : this.position.toPhysical(scaleFactor);
    }

    [SERIALIZE_TO_IPC_FN]() {
      return { [this.position.type]: { x: this.position.x, y: this.position.y } };
    }
  }

  function asSize(size) {
    return size instanceof Size ? size : new Size(size);
  }

  function asPosition(position) {
    return position instanceof Position ? position : new Position(position);
  }

  // ---------------------------------------------------------------------------------------------
  // image

  class Image extends Resource {
    constructor(rid) {
      super(rid);
    }

    static async new(rgba, width, height) {
      return invoke('plugin:image|new', { rgba, width, height }).then((rid) => new Image(rid));
    }

    static async fromBytes(bytes) {
      return invoke('plugin:image|from_bytes', { bytes }).then((rid) => new Image(rid));
    }

    static async fromPath(path) {
      return invoke('plugin:image|from_path', { path }).then((rid) => new Image(rid));
    }

    async rgba() {
      return invoke('plugin:image|rgba', { rid: this.rid }).then((bytes) => new Uint8Array(bytes));
    }

    async size() {
      return invoke('plugin:image|size', { rid: this.rid });
    }
  }

  function transformImage(image) {
    if (image == null) {
      return null;
    }
    if (typeof image === 'string') {
      return image;
    }
    return image instanceof Image ? image.rid : image;
  }

  // ---------------------------------------------------------------------------------------------
  // app

  const BundleType = {
    Nsis: 'nsis',
    Msi: 'msi',
    Deb: 'deb',
    Rpm: 'rpm',
    AppImage: 'appimage',
    App: 'app',
  };

  const app = {
    BundleType,
    async defaultWindowIcon() {
      return invoke('plugin:app|default_window_icon').then((rid) =>
        rid == null ? null : new Image(rid));
    },
    async exit(code = 0) {
      return invoke('plugin:app|exit', { code });
    },
    async fetchDataStoreIdentifiers() {
      return invoke('plugin:app|fetch_data_store_identifiers');
    },
    async getBundleType() {
      return invoke('plugin:app|bundle_type');
    },
    async getIdentifier() {
      return invoke('plugin:app|identifier');
    },
    async getName() {
      return invoke('plugin:app|name');
    },
    async getBreloVersion() {
      return invoke('plugin:app|brelo_version');
    },
    async getVersion() {
      return invoke('plugin:app|version');
    },
    async hide() {
      return invoke('plugin:app|app_hide');
    },
    async onBackButtonPress(handler) {
      return addPluginListener('app', 'back-button', handler);
    },
    async removeDataStore(uuid) {
      return invoke('plugin:app|remove_data_store', { uuid });
    },
    async setDockVisibility(visible) {
      return invoke('plugin:app|set_dock_visibility', { visible });
    },
    async setTheme(theme) {
      return invoke('plugin:app|set_app_theme', { theme });
    },
    async show() {
      return invoke('plugin:app|app_show');
    },
    async supportsMultipleWindows() {
      return invoke('plugin:app|supports_multiple_windows');
    },
  };

  // ---------------------------------------------------------------------------------------------
  // path

  const BaseDirectory = {
    Audio: 1,
    Cache: 2,
    Config: 3,
    Data: 4,
    LocalData: 5,
    Document: 6,
    Download: 7,
    Picture: 8,
    Public: 9,
    Video: 10,
    Resource: 11,
    Temp: 12,
    AppConfig: 13,
    AppData: 14,
    AppLocalData: 15,
    AppCache: 16,
    AppLog: 17,
    Desktop: 18,
    Executable: 19,
    Font: 20,
    Home: 21,
    Runtime: 22,
    Template: 23,
  };

  const FOLDER_FUNCTIONS = {
    appCacheDir: 'AppCache',
    appConfigDir: 'AppConfig',
    appDataDir: 'AppData',
    appLocalDataDir: 'AppLocalData',
    appLogDir: 'AppLog',
    audioDir: 'Audio',
    cacheDir: 'Cache',
    configDir: 'Config',
    dataDir: 'Data',
    desktopDir: 'Desktop',
    documentDir: 'Document',
    downloadDir: 'Download',
    executableDir: 'Executable',
    fontDir: 'Font',
    homeDir: 'Home',
    localDataDir: 'LocalData',
    pictureDir: 'Picture',
    publicDir: 'Public',
    resourceDir: 'Resource',
    runtimeDir: 'Runtime',
    tempDir: 'Temp',
    templateDir: 'Template',
    videoDir: 'Video',
  };

  const path = { BaseDirectory };
  for (const [name, folder] of Object.entries(FOLDER_FUNCTIONS)) {
    path[name] = named(name, async function () {
      return invoke('plugin:path|resolve_directory', { directory: BaseDirectory[folder] });
    });
  }
  Object.assign(path, {
    async resolveResource(resourcePath) {
      return invoke('plugin:path|resolve_directory', {
        directory: BaseDirectory.Resource,
        path: resourcePath,
      });
    },
    async basename(filePath, ext) {
      return invoke('plugin:path|basename', { path: filePath, ext });
    },
    async dirname(filePath) {
      return invoke('plugin:path|dirname', { path: filePath });
    },
    async extname(filePath) {
      return invoke('plugin:path|extname', { path: filePath });
    },
    async isAbsolute(filePath) {
      return invoke('plugin:path|is_absolute', { path: filePath });
    },
    async join(...paths) {
      return invoke('plugin:path|join', { paths });
    },
    async normalize(filePath) {
      return invoke('plugin:path|normalize', { path: filePath });
    },
    async resolve(...paths) {
      return invoke('plugin:path|resolve', { paths });
    },
    sep() {
      return internals().plugins.path.sep;
    },
    delimiter() {
      return internals().plugins.path.delimiter;
    },
  });

  // ---------------------------------------------------------------------------------------------
  // mocks

  const CALLBACK_NOT_FOUND = 'This can happen when the page was reloaded while the native side ' +
                             'was still working on an asynchronous call.';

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

  function mockIPC(cb, options) {
    mockInternals();
    const mocked = window.__BRELO_INTERNALS__;
    const callbacks = new Map();

    function registerCallback(callback, once = false) {
      const id = window.crypto.getRandomValues(new Uint32Array(1))[0];
      callbacks.set(id, (data) => {
        if (once) {
          unregister(id);
        }
        return callback && callback(data);
      });
      return id;
    }

    function unregister(id) {
      callbacks.delete(id);
    }

    function run(id, data) {
      const callback = callbacks.get(id);
      if (callback) {
        callback(data);
      } else {
        console.warn(`[BRELO] Couldn't find callback id ${id}. ${CALLBACK_NOT_FOUND}`);
      }
    }

    // Event name to the handler ids listening to it.
    const listeners = new Map();

    function mockEvent(cmd, args) {
      switch (cmd) {
        case 'plugin:event|listen': {
          const ids = listeners.get(args.event) || [];
          ids.push(args.handler);
          listeners.set(args.event, ids);
          return { handled: true, value: args.handler };
        }
        case 'plugin:event|emit':
          for (const id of listeners.get(args.event) || []) {
            run(id, args);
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
    }

    mocked.invoke = async function (cmd, args, _options) {
      if (options && options.shouldMockEvents && cmd.startsWith('plugin:event|')) {
        const result = mockEvent(cmd, args);
        if (result.handled) {
          return result.value;
        }
      }
      return cb(cmd, args);
    };
    mocked.transformCallback = registerCallback;
    mocked.unregisterCallback = unregister;
    mocked.runCallback = run;
    mocked.callbacks = callbacks;
    window.__BRELO_EVENT_PLUGIN_INTERNALS__.unregisterListener = function (_event, id) {
      unregister(id);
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

  // ---------------------------------------------------------------------------------------------
  // menu

  class MenuItemBase extends Resource {
    #id;
    #kind;

    get id() {
      return this.#id;
    }

    get kind() {
      return this.#kind;
    }

    constructor(rid, id, kind) {
      super(rid);
      this.#id = id;
      this.#kind = kind;
    }
  }

  function itemReference(item) {
    return [item.rid, item.kind];
  }

  function isItem(entry) {
    return typeof entry === 'object' && entry !== null && 'rid' in entry;
  }

  // A copy of item options with their icons made image arguments.
  function withImages(options) {
    const copy = Object.assign({}, options);
    const predefined = copy.item;
    if (typeof predefined === 'object' && predefined !== null && predefined.About &&
        'icon' in predefined.About) {
      copy.item = Object.assign({}, predefined, {
        About: Object.assign({}, predefined.About, { icon: transformImage(predefined.About.icon) }),
      });
    }
    if ('icon' in copy) {
      copy.icon = transformImage(copy.icon);
    }
    return copy;
  }

  // Rewrites the entries of `items` for the native side; new handler channels go to `channels`.
  function prepareItems(items, channels) {
    return items.map((entry) => {
      if (isItem(entry)) {
        return itemReference(entry);
      }
      const copy = withImages(entry);
      if ('items' in copy) {
        copy.items = prepareItems(copy.items, channels);
        return copy;
      }
      if (copy.action) {
        const handler = new Channel(copy.action);
        channels.push(handler);
        delete copy.action;
        copy.handler = handler;
      }
      return copy;
    });
  }

  // Creates a menu or item of `kind`; the caller's options are left as they were.
  async function newMenu(kind, opts) {
    const handler = new Channel();
    const channels = [handler];
    let options = opts;
    if (opts && typeof opts === 'object') {
      options = withImages(opts);
      if (options.action) {
        handler.onmessage = options.action;
        delete options.action;
      }
      if (options.items) {
        options.items = prepareItems(options.items, channels);
      }
    }
    return withChannels(channels, () => invoke('plugin:menu|new', { kind, options, handler }));
  }

  function itemFromKind([rid, id, kind]) {
    switch (kind) {
      case 'Submenu':
        return new Submenu(rid, id);
      case 'Predefined':
        return new PredefinedMenuItem(rid, id);
      case 'Check':
        return new CheckMenuItem(rid, id);
      case 'Icon':
        return new IconMenuItem(rid, id);
      default:
        return new MenuItem(rid, id);
    }
  }

  function itemOrNull(triple) {
    return triple ? itemFromKind(triple) : null;
  }

  function itemsArgument(items) {
    return (Array.isArray(items) ? items : [items]).map((entry) =>
      isItem(entry) ? itemReference(entry) : entry);
  }

  const textMethods = {
    async text() {
      return invoke('plugin:menu|text', { rid: this.rid, kind: this.kind });
    },
    async setText(text) {
      return invoke('plugin:menu|set_text', { rid: this.rid, kind: this.kind, text });
    },
  };

  const enabledMethods = {
    async isEnabled() {
      return invoke('plugin:menu|is_enabled', { rid: this.rid, kind: this.kind });
    },
    async setEnabled(enabled) {
      return invoke('plugin:menu|set_enabled', { rid: this.rid, kind: this.kind, enabled });
    },
  };

  const acceleratorMethods = {
    async setAccelerator(accelerator) {
      return invoke('plugin:menu|set_accelerator', { rid: this.rid, kind: this.kind, accelerator });
    },
  };

  const iconMethods = {
    async setIcon(icon) {
      return invoke('plugin:menu|set_icon', {
        rid: this.rid,
        kind: this.kind,
        icon: transformImage(icon),
      });
    },
  };

  const containerMethods = {
    async append(items) {
      return invoke('plugin:menu|append', {
        rid: this.rid,
        kind: this.kind,
        items: itemsArgument(items),
      });
    },
    async prepend(items) {
      return invoke('plugin:menu|prepend', {
        rid: this.rid,
        kind: this.kind,
        items: itemsArgument(items),
      });
    },
    async insert(items, position) {
      return invoke('plugin:menu|insert', {
        rid: this.rid,
        kind: this.kind,
        items: itemsArgument(items),
        position,
      });
    },
    async remove(item) {
      return invoke('plugin:menu|remove', {
        rid: this.rid,
        kind: this.kind,
        item: itemReference(item),
      });
    },
    async removeAt(position) {
      return invoke('plugin:menu|remove_at', { rid: this.rid, kind: this.kind, position })
        .then(itemOrNull);
    },
    async items() {
      return invoke('plugin:menu|items', { rid: this.rid, kind: this.kind })
        .then((triples) => triples.map(itemFromKind));
    },
    async get(id) {
      return invoke('plugin:menu|get', { rid: this.rid, kind: this.kind, id }).then(itemOrNull);
    },
    async popup(at, win) {
      return invoke('plugin:menu|popup', {
        rid: this.rid,
        kind: this.kind,
        window: win ? win.label : null,
        at: at ? asPosition(at) : null,
      });
    },
  };

  class MenuItem extends MenuItemBase {
    constructor(rid, id) {
      super(rid, id, 'MenuItem');
    }

    static async new(opts) {
      return newMenu('MenuItem', opts).then(([rid, id]) => new MenuItem(rid, id));
    }
  }
  defineMethods(MenuItem, Object.assign({}, textMethods, enabledMethods, acceleratorMethods));

  class CheckMenuItem extends MenuItemBase {
    constructor(rid, id) {
      super(rid, id, 'Check');
    }

    static async new(opts) {
      return newMenu('Check', opts).then(([rid, id]) => new CheckMenuItem(rid, id));
    }

    async isChecked() {
      return invoke('plugin:menu|is_checked', { rid: this.rid });
    }

    async setChecked(checked) {
      return invoke('plugin:menu|set_checked', { rid: this.rid, checked });
    }
  }
  defineMethods(CheckMenuItem, Object.assign({}, textMethods, enabledMethods, acceleratorMethods));

  class IconMenuItem extends MenuItemBase {
    constructor(rid, id) {
      super(rid, id, 'Icon');
    }

    static async new(opts) {
      return newMenu('Icon', opts).then(([rid, id]) => new IconMenuItem(rid, id));
    }
  }
  defineMethods(IconMenuItem,
                Object.assign({}, textMethods, enabledMethods, acceleratorMethods, iconMethods));

  class PredefinedMenuItem extends MenuItemBase {
    constructor(rid, id) {
      super(rid, id, 'Predefined');
    }

    static async new(opts) {
      return newMenu('Predefined', opts).then(([rid, id]) => new PredefinedMenuItem(rid, id));
    }
  }
  defineMethods(PredefinedMenuItem, textMethods);

  class Submenu extends MenuItemBase {
    constructor(rid, id) {
      super(rid, id, 'Submenu');
    }

    static async new(opts) {
      return newMenu('Submenu', opts).then(([rid, id]) => new Submenu(rid, id));
    }

    async setAsWindowsMenuForNSApp() {
      return invoke('plugin:menu|set_as_windows_menu_for_nsapp', { rid: this.rid });
    }

    async setAsHelpMenuForNSApp() {
      return invoke('plugin:menu|set_as_help_menu_for_nsapp', { rid: this.rid });
    }
  }
  defineMethods(Submenu,
                Object.assign({}, textMethods, enabledMethods, iconMethods, containerMethods));

  class Menu extends MenuItemBase {
    constructor(rid, id) {
      super(rid, id, 'Menu');
    }

    static async new(opts) {
      return newMenu('Menu', opts).then(([rid, id]) => new Menu(rid, id));
    }

    static async default() {
      return invoke('plugin:menu|create_default').then(([rid, id]) => new Menu(rid, id));
    }

    async setAsAppMenu() {
      return invoke('plugin:menu|set_as_app_menu', { rid: this.rid })
        .then((pair) => (pair ? new Menu(pair[0], pair[1]) : null));
    }

    async setAsWindowMenu(win) {
      return invoke('plugin:menu|set_as_window_menu', {
        rid: this.rid,
        window: win ? win.label : null,
      }).then((pair) => (pair ? new Menu(pair[0], pair[1]) : null));
    }
  }
  defineMethods(Menu, containerMethods);

  const NativeIcon = {};
  for (const name of [
    'Add', 'Advanced', 'Bluetooth', 'Bookmarks', 'Caution', 'ColorPanel', 'ColumnView',
    'Computer', 'EnterFullScreen', 'Everyone', 'ExitFullScreen', 'FlowView', 'Folder',
    'FolderBurnable', 'FolderSmart', 'FollowLinkFreestanding', 'FontPanel', 'GoLeft', 'GoRight',
    'Home', 'IChatTheater', 'IconView', 'Info', 'InvalidDataFreestanding', 'LeftFacingTriangle',
    'ListView', 'LockLocked', 'LockUnlocked', 'MenuMixedState', 'MenuOnState', 'MobileMe',
    'MultipleDocuments', 'Network', 'Path', 'PreferencesGeneral', 'QuickLook',
    'RefreshFreestanding', 'Refresh', 'Remove', 'RevealFreestanding', 'RightFacingTriangle',
    'Share', 'Slideshow', 'SmartBadge', 'StatusAvailable', 'StatusNone',
    'StatusPartiallyAvailable', 'StatusUnavailable', 'StopProgressFreestanding', 'StopProgress',
    'TrashEmpty', 'TrashFull', 'User', 'UserAccounts', 'UserGroup', 'UserGuest',
  ]) {
    NativeIcon[name] = name;
  }

  // ---------------------------------------------------------------------------------------------
  // tray

  function trayIconEvent(event) {
    const mapped = Object.assign({}, event);
    if (event.position) {
      mapped.position = new PhysicalPosition(event.position);
    }
    if (event.rect) {
      mapped.rect = {
        position: new PhysicalPosition(event.rect.position),
        size: new PhysicalSize(event.rect.size),
      };
    }
    return mapped;
  }

  class TrayIcon extends Resource {
    constructor(rid, id) {
      super(rid);
      this.id = id;
    }

    static async getById(id) {
      return invoke('plugin:tray|get_by_id', { id }).then((rid) =>
        rid ? new TrayIcon(rid, id) : null);
    }

    static async removeById(id) {
      return invoke('plugin:tray|remove_by_id', { id });
    }

    static async new(options) {
      const handler = new Channel();
      const copy = Object.assign({}, options);
      if (copy.menu) {
        copy.menu = itemReference(copy.menu);
      }
      if ('icon' in copy) {
        copy.icon = transformImage(copy.icon);
      }
      if (copy.action) {
        const action = copy.action;
        handler.onmessage = (event) => action(trayIconEvent(event));
        delete copy.action;
      }
      const [rid, id] = await withChannels([handler], () =>
        invoke('plugin:tray|new', { options: copy, handler }));
      return new TrayIcon(rid, id);
    }

    async setIcon(icon) {
      return invoke('plugin:tray|set_icon', { rid: this.rid, icon: transformImage(icon) });
    }

    async setMenu(menu) {
      return invoke('plugin:tray|set_menu', {
        rid: this.rid,
        menu: menu ? itemReference(menu) : menu,
      });
    }

    async setTooltip(tooltip) {
      return invoke('plugin:tray|set_tooltip', { rid: this.rid, tooltip });
    }

    async setTitle(title) {
      return invoke('plugin:tray|set_title', { rid: this.rid, title });
    }

    async setVisible(visible) {
      return invoke('plugin:tray|set_visible', { rid: this.rid, visible });
    }

    async setTempDirPath(path) {
      return invoke('plugin:tray|set_temp_dir_path', { rid: this.rid, path });
    }

    async setIconAsTemplate(asTemplate) {
      return invoke('plugin:tray|set_icon_as_template', { rid: this.rid, asTemplate });
    }

    async setIconWithAsTemplate(icon, asTemplate) {
      return invoke('plugin:tray|set_icon_with_as_template', {
        rid: this.rid,
        icon: transformImage(icon),
        asTemplate,
      });
    }

    async setMenuOnLeftClick(onLeft) {
      return invoke('plugin:tray|set_show_menu_on_left_click', { rid: this.rid, onLeft });
    }

    async setShowMenuOnLeftClick(onLeft) {
      return invoke('plugin:tray|set_show_menu_on_left_click', { rid: this.rid, onLeft });
    }
  }

  // ---------------------------------------------------------------------------------------------
  // Page-local events and event members shared by Window, Webview and WebviewWindow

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

  // Raises "brelo://created" or "brelo://error" on `owner` once `creation` settles.
  function announceCreation(owner, creation) {
    creation.then(() => owner.emit('brelo://created'), (reason) => owner.emit('brelo://error', reason));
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

  // ---------------------------------------------------------------------------------------------
  // window

  function monitorFrom(monitor) {
    if (!monitor) {
      return null;
    }
    return {
      name: monitor.name,
      scaleFactor: monitor.scaleFactor,
      position: new PhysicalPosition(monitor.position),
      size: new PhysicalSize(monitor.size),
      workArea: {
        position: new PhysicalPosition(monitor.workArea.position),
        size: new PhysicalSize(monitor.workArea.size),
      },
    };
  }

  function getCurrentWindow() {
    return new Window(internals().metadata.currentWindow.label, { skip: true });
  }

  async function getAllWindows() {
    return invoke('plugin:window|get_all_windows').then((labels) =>
      labels.map((label) => new Window(label, { skip: true })));
  }

  async function availableMonitors() {
    return invoke('plugin:window|available_monitors').then((monitors) =>
      monitors.map(monitorFrom));
  }

  async function currentMonitor() {
    return invoke('plugin:window|current_monitor').then(monitorFrom);
  }

  async function primaryMonitor() {
    return invoke('plugin:window|primary_monitor').then(monitorFrom);
  }

  async function monitorFromPoint(x, y) {
    return invoke('plugin:window|monitor_from_point', { x, y }).then(monitorFrom);
  }

  async function cursorPosition() {
    return invoke('plugin:window|cursor_position').then((p) => new PhysicalPosition(p));
  }

  const UserAttentionType = { Critical: 1, Informational: 2 };

  const Effect = {};
  for (const name of [
    'AppearanceBased', 'Light', 'Dark', 'MediumLight', 'UltraDark', 'Titlebar', 'Selection',
    'Menu', 'Popover', 'Sidebar', 'HeaderView', 'Sheet', 'WindowBackground', 'HudWindow',
    'FullScreenUI', 'Tooltip', 'ContentBackground', 'UnderWindowBackground',
    'UnderPageBackground', 'LiquidGlassRegular', 'LiquidGlassClear', 'Mica', 'Blur', 'Acrylic',
    'Tabbed', 'TabbedDark', 'TabbedLight',
  ]) {
    Effect[name] = name[0].toLowerCase() + name.slice(1);
  }

  const EffectState = {
    FollowsWindowActiveState: 'followsWindowActiveState',
    Active: 'active',
    Inactive: 'inactive',
  };

  const ProgressBarStatus = {
    None: 'none',
    Normal: 'normal',
    Indeterminate: 'indeterminate',
    Paused: 'paused',
    Error: 'error',
  };

  class CloseRequestedEvent {
    #preventDefault = false;

    constructor(event) {
      this.event = event.event;
      this.id = event.id;
    }

    preventDefault() {
      this.#preventDefault = true;
    }

    isPreventDefault() {
      return this.#preventDefault;
    }
  }

  class Window {
    constructor(label, options = {}) {
      this.label = label;
      localTable(this);
      if (!options.skip) {
        announceCreation(this, invoke('plugin:window|create', {
          options: creationOptions(options, label),
        }));
      }
    }

    static async getByLabel(label) {
      return (await getAllWindows()).find((w) => w.label === label) || null;
    }

    static getCurrent() {
      return getCurrentWindow();
    }

    static async getAll() {
      return getAllWindows();
    }

    static async getFocusedWindow() {
      for (const w of await getAllWindows()) {
        if (await w.isFocused()) {
          return w;
        }
      }
      return null;
    }

    async clearEffects() {
      return invoke('plugin:window|set_effects', { label: this.label, value: null });
    }

    async setSize(size) {
      return invoke('plugin:window|set_size', { label: this.label, value: asSize(size) });
    }

    async setMinSize(size) {
      return invoke('plugin:window|set_min_size', {
        label: this.label,
        value: size ? asSize(size) : null,
      });
    }

    async setMaxSize(size) {
      return invoke('plugin:window|set_max_size', {
        label: this.label,
        value: size ? asSize(size) : null,
      });
    }

    async setPosition(position) {
      return invoke('plugin:window|set_position', {
        label: this.label,
        value: asPosition(position),
      });
    }

    async setCursorPosition(position) {
      return invoke('plugin:window|set_cursor_position', {
        label: this.label,
        value: asPosition(position),
      });
    }

    async setSizeConstraints(constraints) {
      const logical = (value) => (value == null ? null : { Logical: value });
      const c = constraints || {};
      return invoke('plugin:window|set_size_constraints', {
        label: this.label,
        value: {
          minWidth: logical(c.minWidth),
          minHeight: logical(c.minHeight),
          maxWidth: logical(c.maxWidth),
          maxHeight: logical(c.maxHeight),
        },
      });
    }

    async setIcon(icon) {
      return invoke('plugin:window|set_icon', { label: this.label, value: transformImage(icon) });
    }

    async setOverlayIcon(icon) {
      return invoke('plugin:window|set_overlay_icon', {
        label: this.label,
        value: icon ? transformImage(icon) : undefined,
      });
    }

    async requestUserAttention(requestType) {
      let value = null;
      if (requestType != null) {
        value = {
          type: requestType === UserAttentionType.Critical ? 'Critical' : 'Informational',
        };
      }
      return invoke('plugin:window|request_user_attention', { label: this.label, value });
    }

    async onResized(handler) {
      return this.listen(BreloEvent.WINDOW_RESIZED, (e) =>
        handler(withPayload(e, new PhysicalSize(e.payload))));
    }

    async onMoved(handler) {
      return this.listen(BreloEvent.WINDOW_MOVED, (e) =>
        handler(withPayload(e, new PhysicalPosition(e.payload))));
    }

    async onCloseRequested(handler) {
      return this.listen(BreloEvent.WINDOW_CLOSE_REQUESTED, async (event) => {
        const closeEvent = new CloseRequestedEvent(event);
        await handler(closeEvent);
        if (!closeEvent.isPreventDefault()) {
          // The page holds no promise of this step, so a refusal is reported, not left unhandled.
          await this.destroy().catch(reportError);
        }
      });
    }

    async onFocusChanged(handler) {
      return listenAll(this, [
        [BreloEvent.WINDOW_FOCUS, (e) => handler(withPayload(e, true))],
        [BreloEvent.WINDOW_BLUR, (e) => handler(withPayload(e, false))],
      ]);
    }

    async onScaleChanged(handler) {
      return this.listen(BreloEvent.WINDOW_SCALE_FACTOR_CHANGED, handler);
    }

    async onThemeChanged(handler) {
      return this.listen(BreloEvent.WINDOW_THEME_CHANGED, handler);
    }
  }

  // Members that send "plugin:window|" and their name in snake case.
  function snakeCase(name) {
    return name.replace(/[A-Z]/g, (letter) => '_' + letter.toLowerCase());
  }

  const WINDOW_QUERY_RESULTS = {
    scaleFactor: null,
    innerPosition: PhysicalPosition,
    outerPosition: PhysicalPosition,
    innerSize: PhysicalSize,
    outerSize: PhysicalSize,
    isFullscreen: null,
    isMinimized: null,
    isMaximized: null,
    isFocused: null,
    isDecorated: null,
    isResizable: null,
    isMaximizable: null,
    isMinimizable: null,
    isClosable: null,
    isVisible: null,
    isEnabled: null,
    title: null,
    theme: null,
    isAlwaysOnTop: null,
    activityName: null,
    sceneIdentifier: null,
  };

  const WINDOW_ACTIONS = [
    'center', 'maximize', 'unmaximize', 'toggleMaximize', 'minimize', 'unminimize', 'show',
    'hide', 'close', 'destroy', 'setFocus', 'startDragging',
  ];

  const WINDOW_SETTERS = [
    'setResizable', 'setEnabled', 'setMaximizable', 'setMinimizable', 'setClosable', 'setTitle',
    'setDecorations', 'setShadow', 'setEffects', 'setAlwaysOnTop', 'setAlwaysOnBottom',
    'setContentProtected', 'setFullscreen', 'setFullscreenOnMonitor', 'setSimpleFullscreen',
    'setFocusable', 'setSkipTaskbar', 'setCursorGrab', 'setCursorVisible', 'setCursorIcon',
    'setBackgroundColor', 'setIgnoreCursorEvents', 'startResizeDragging', 'setBadgeCount',
    'setBadgeLabel', 'setProgressBar', 'setVisibleOnAllWorkspaces', 'setTitleBarStyle',
    'setTheme',
  ];

  const windowMembers = {};
  for (const [name, Result] of Object.entries(WINDOW_QUERY_RESULTS)) {
    const cmd = `plugin:window|${snakeCase(name)}`;
    windowMembers[name] = named(name, async function () {
      const result = await invoke(cmd, { label: this.label });
      return Result ? new Result(result) : result;
    });
  }
  for (const name of WINDOW_ACTIONS) {
    const cmd = `plugin:window|${snakeCase(name)}`;
    windowMembers[name] = named(name, async function () {
      return invoke(cmd, { label: this.label });
    });
  }
  for (const name of WINDOW_SETTERS) {
    const cmd = `plugin:window|${snakeCase(name)}`;
    windowMembers[name] = named(name, async function (value) {
      return invoke(cmd, { label: this.label, value });
    });
  }
  defineMethods(Window, windowMembers);
  defineMethods(Window, eventMembers('Window'));
  defineMethods(Window, dragDropMembers);

  // ---------------------------------------------------------------------------------------------
  // webview

  function getCurrentWebview() {
    return new Webview(getCurrentWindow(), internals().metadata.currentWebview.label, {
      skip: true,
    });
  }

  async function getAllWebviews() {
    return invoke('plugin:webview|get_all_webviews').then((webviews) =>
      webviews.map((w) => {
        // The native side names the window's label in snake case.
        const windowLabel = w.windowLabel !== undefined ? w.windowLabel : w.window_label;
        return new Webview(new Window(windowLabel, { skip: true }), w.label, { skip: true });
      }));
  }

  class Webview {
    constructor(win, label, options = {}) {
      this.window = win;
      this.label = label;
      localTable(this);
      if (!options.skip) {
        announceCreation(this, invoke('plugin:webview|create_webview', {
          windowLabel: win.label,
          options: Object.assign({}, options, { label }),
        }));
      }
    }

    static async getByLabel(label) {
      return (await getAllWebviews()).find((w) => w.label === label) || null;
    }

    static getCurrent() {
      return getCurrentWebview();
    }

    static async getAll() {
      return getAllWebviews();
    }

    async position() {
      return invoke('plugin:webview|webview_position', { label: this.label })
        .then((p) => new PhysicalPosition(p));
    }

    async size() {
      return invoke('plugin:webview|webview_size', { label: this.label })
        .then((s) => new PhysicalSize(s));
    }

    async close() {
      return invoke('plugin:webview|webview_close', { label: this.label });
    }

    async setSize(size) {
      return invoke('plugin:webview|set_webview_size', { label: this.label, value: asSize(size) });
    }

    async setPosition(position) {
      return invoke('plugin:webview|set_webview_position', {
        label: this.label,
        value: asPosition(position),
      });
    }

    async setFocus() {
      return invoke('plugin:webview|set_webview_focus', { label: this.label });
    }

    async setAutoResize(autoResize) {
      return invoke('plugin:webview|set_webview_auto_resize', {
        label: this.label,
        value: autoResize,
      });
    }

    async hide() {
      return invoke('plugin:webview|webview_hide', { label: this.label });
    }

    async show() {
      return invoke('plugin:webview|webview_show', { label: this.label });
    }

    async setZoom(scaleFactor) {
      return invoke('plugin:webview|set_webview_zoom', { label: this.label, value: scaleFactor });
    }

    async reparent(win) {
      return invoke('plugin:webview|reparent', { label: this.label, window: labelOf(win) });
    }

    async clearAllBrowsingData() {
      return invoke('plugin:webview|clear_all_browsing_data');
    }

    async setBackgroundColor(color) {
      return invoke('plugin:webview|set_webview_background_color', {
        label: this.label,
        value: color,
      });
    }
  }
  defineMethods(Webview, eventMembers('Webview'));
  defineMethods(Webview, dragDropMembers);

  // ---------------------------------------------------------------------------------------------
  // webviewWindow

  function getCurrentWebviewWindow() {
    return new WebviewWindow(getCurrentWebview().label, { skip: true });
  }

  async function getAllWebviewWindows() {
    return invoke('plugin:window|get_all_windows').then((labels) =>
      labels.map((label) => new WebviewWindow(label, { skip: true })));
  }

  class WebviewWindow {
    constructor(label, options = {}) {
      this.label = label;
      localTable(this);
      if (!options.skip) {
        announceCreation(this, invoke('plugin:webview|create_webview_window', {
          options: creationOptions(options, label),
        }));
      }
    }

    static async getByLabel(label) {
      const all = await getAllWebviewWindows();
      return all.some((w) => w.label === label) ? new WebviewWindow(label, { skip: true }) : null;
    }

    static getCurrent() {
      return getCurrentWebviewWindow();
    }

    static async getAll() {
      return getAllWebviewWindows();
    }

    async setBackgroundColor(color) {
      await invoke('plugin:window|set_background_color', { label: this.label, value: color });
      return invoke('plugin:webview|set_webview_background_color', {
        label: this.label,
        value: color,
      });
    }
  }
  {
    const { listen: listenMember, once: onceMember } = eventMembers('WebviewWindow');
    defineMethods(WebviewWindow, { listen: listenMember, once: onceMember });
  }
  // Everything else comes from Window, then Webview, never replacing a name already there.
  for (const source of [Window, Webview]) {
    for (const name of Object.getOwnPropertyNames(source.prototype)) {
      if (!Object.prototype.hasOwnProperty.call(WebviewWindow.prototype, name)) {
        Object.defineProperty(WebviewWindow.prototype, name,
                              Object.getOwnPropertyDescriptor(source.prototype, name));
      }
    }
  }

  // ---------------------------------------------------------------------------------------------
  // The API

  return {
    app: namespace(app),
    core: namespace({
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
    }),
    dpi: namespace({
      LogicalSize,
      PhysicalSize,
      LogicalPosition,
      PhysicalPosition,
      Size,
      Position,
    }),
    event: namespace({ listen, once, emit, emitTo, BreloEvent }),
    image: namespace({ Image, transformImage }),
    menu: namespace({
      MenuItem,
      CheckMenuItem,
      IconMenuItem,
      PredefinedMenuItem,
      Submenu,
      Menu,
      itemFromKind,
      NativeIcon,
    }),
    mocks: namespace({ mockWindows, mockConvertFileSrc, mockIPC, clearMocks }),
    path: namespace(path),
    tray: namespace({ TrayIcon }),
    webview: namespace({ Webview, getCurrentWebview, getAllWebviews }),
    webviewWindow: namespace({ WebviewWindow, getCurrentWebviewWindow, getAllWebviewWindows }),
    window: namespace({
      Window,
      CloseRequestedEvent,
      LogicalPosition,
      LogicalSize,
      PhysicalPosition,
      PhysicalSize,
      Effect,
      EffectState,
      ProgressBarStatus,
      UserAttentionType,
      getCurrentWindow,
      getAllWindows,
      availableMonitors,
      currentMonitor,
      primaryMonitor,
      monitorFromPoint,
      cursorPosition,
    }),
  };
})();
window.__BRELO__ = __BRELO_IIFE__;
