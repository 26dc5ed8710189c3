// Namespace menu: menus and their items, each a native resource.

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

// The arguments that name an item to its commands, then `more`.
function onItem(item, more) {
  return Object.assign({ rid: item.rid, kind: item.kind }, more);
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

function menuOrNull(pair) {
  return pair ? new Menu(pair[0], pair[1]) : null;
}

// `items` of append, prepend and insert: one entry or a list, items by their reference.
function itemsArgument(items) {
  return (Array.isArray(items) ? items : [items]).map((entry) =>
    isItem(entry) ? itemReference(entry) : entry);
}

const textMethods = {
  async text() {
    return invoke('plugin:menu|text', onItem(this));
  },
  async setText(text) {
    return invoke('plugin:menu|set_text', onItem(this, { text }));
  },
};

const enabledMethods = {
  async isEnabled() {
    return invoke('plugin:menu|is_enabled', onItem(this));
  },
  async setEnabled(enabled) {
    return invoke('plugin:menu|set_enabled', onItem(this, { enabled }));
  },
};

const acceleratorMethods = {
  async setAccelerator(accelerator) {
    return invoke('plugin:menu|set_accelerator', onItem(this, { accelerator }));
  },
};

const iconMethods = {
  async setIcon(icon) {
    return invoke('plugin:menu|set_icon', onItem(this, { icon: transformImage(icon) }));
  },
};

const containerMethods = {
  async append(items) {
    return invoke('plugin:menu|append', onItem(this, { items: itemsArgument(items) }));
  },
  async prepend(items) {
    return invoke('plugin:menu|prepend', onItem(this, { items: itemsArgument(items) }));
  },
  async insert(items, position) {
    return invoke('plugin:menu|insert', onItem(this, { items: itemsArgument(items), position }));
  },
  async remove(item) {
    return invoke('plugin:menu|remove', onItem(this, { item: itemReference(item) }));
  },
  async removeAt(position) {
    return invoke('plugin:menu|remove_at', onItem(this, { position })).then(itemOrNull);
  },
  async items() {
    return invoke('plugin:menu|items', onItem(this)).then((triples) => triples.map(itemFromKind));
  },
  async get(id) {
    return invoke('plugin:menu|get', onItem(this, { id })).then(itemOrNull);
  },
  async popup(at, win) {
    return invoke('plugin:menu|popup', onItem(this, {
      window: win ? win.label : null,
      at: at ? wrapped(Position, at) : null,
    }));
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
    return invoke('plugin:menu|set_as_app_menu', { rid: this.rid }).then(menuOrNull);
  }

  async setAsWindowMenu(win) {
    return invoke('plugin:menu|set_as_window_menu', {
      rid: this.rid,
      window: win ? win.label : null,
    }).then(menuOrNull);
  }
}
defineMethods(Menu, containerMethods);

const NativeIcon = constantsNamed([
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
]);

api.menu = namespace({
  MenuItem,
  CheckMenuItem,
  IconMenuItem,
  PredefinedMenuItem,
  Submenu,
  Menu,
  itemFromKind,
  NativeIcon,
});
