// Namespace window: windows by label, monitors and the cursor.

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

const physicalPosition = (position) => new PhysicalPosition(position);
const physicalSize = (size) => new PhysicalSize(size);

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
  return invoke('plugin:window|cursor_position').then(physicalPosition);
}

const UserAttentionType = constants({ Critical: 1, Informational: 2 });

// Each value is its name with the first letter in lower case.
const Effect = constantsNamed([
  'AppearanceBased', 'Light', 'Dark', 'MediumLight', 'UltraDark', 'Titlebar', 'Selection',
  'Menu', 'Popover', 'Sidebar', 'HeaderView', 'Sheet', 'WindowBackground', 'HudWindow',
  'FullScreenUI', 'Tooltip', 'ContentBackground', 'UnderWindowBackground',
  'UnderPageBackground', 'LiquidGlassRegular', 'LiquidGlassClear', 'Mica', 'Blur', 'Acrylic',
  'Tabbed', 'TabbedDark', 'TabbedLight',
], (name) => name[0].toLowerCase() + name.slice(1));

const EffectState = constants({
  FollowsWindowActiveState: 'followsWindowActiveState',
  Active: 'active',
  Inactive: 'inactive',
});

const ProgressBarStatus = constants({
  None: 'none',
  Normal: 'normal',
  Indeterminate: 'indeterminate',
  Paused: 'paused',
  Error: 'error',
});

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

// Sends a command about the window or web view `owner`, named by its label, then `more`.
function invokeOn(owner, cmd, more) {
  return invoke(cmd, Object.assign({ label: owner.label }, more));
}

class Window {
  constructor(label, options = {}) {
    this.label = label;
    createUnlessSkipped(this, options, 'plugin:window|create', () => ({
      options: creationOptions(options, label),
    }));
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

  async innerPosition() {
    return invokeOn(this, 'plugin:window|inner_position').then(physicalPosition);
  }

  async outerPosition() {
    return invokeOn(this, 'plugin:window|outer_position').then(physicalPosition);
  }

  async innerSize() {
    return invokeOn(this, 'plugin:window|inner_size').then(physicalSize);
  }

  async outerSize() {
    return invokeOn(this, 'plugin:window|outer_size').then(physicalSize);
  }

  async clearEffects() {
    return invokeOn(this, 'plugin:window|set_effects', { value: null });
  }

  async setSize(size) {
    return invokeOn(this, 'plugin:window|set_size', { value: wrapped(Size, size) });
  }

  async setMinSize(size) {
    return invokeOn(this, 'plugin:window|set_min_size', { value: size ? wrapped(Size, size) : null });
  }

  async setMaxSize(size) {
    return invokeOn(this, 'plugin:window|set_max_size', { value: size ? wrapped(Size, size) : null });
  }

  async setPosition(position) {
    return invokeOn(this, 'plugin:window|set_position', { value: wrapped(Position, position) });
  }

  async setCursorPosition(position) {
    return invokeOn(this, 'plugin:window|set_cursor_position', {
      value: wrapped(Position, position),
    });
  }

  async setSizeConstraints(constraints) {
    const logical = (value) => (value == null ? null : { Logical: value });
    const c = constraints || {};
    return invokeOn(this, 'plugin:window|set_size_constraints', {
      value: {
        minWidth: logical(c.minWidth),
        minHeight: logical(c.minHeight),
        maxWidth: logical(c.maxWidth),
        maxHeight: logical(c.maxHeight),
      },
    });
  }

  async setIcon(icon) {
    return invokeOn(this, 'plugin:window|set_icon', { value: transformImage(icon) });
  }

  async setOverlayIcon(icon) {
    return invokeOn(this, 'plugin:window|set_overlay_icon', {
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
    return invokeOn(this, 'plugin:window|request_user_attention', { value });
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

// Queries and actions: the label goes out, the answer comes back as it is.
const WINDOW_COMMANDS = {
  scaleFactor: 'plugin:window|scale_factor',
  isFullscreen: 'plugin:window|is_fullscreen',
  isMinimized: 'plugin:window|is_minimized',
  isMaximized: 'plugin:window|is_maximized',
  isFocused: 'plugin:window|is_focused',
  isDecorated: 'plugin:window|is_decorated',
  isResizable: 'plugin:window|is_resizable',
  isMaximizable: 'plugin:window|is_maximizable',
  isMinimizable: 'plugin:window|is_minimizable',
  isClosable: 'plugin:window|is_closable',
  isVisible: 'plugin:window|is_visible',
  isEnabled: 'plugin:window|is_enabled',
  title: 'plugin:window|title',
  theme: 'plugin:window|theme',
  isAlwaysOnTop: 'plugin:window|is_always_on_top',
  activityName: 'plugin:window|activity_name',
  sceneIdentifier: 'plugin:window|scene_identifier',

  center: 'plugin:window|center',
  maximize: 'plugin:window|maximize',
  unmaximize: 'plugin:window|unmaximize',
  toggleMaximize: 'plugin:window|toggle_maximize',
  minimize: 'plugin:window|minimize',
  unminimize: 'plugin:window|unminimize',
  show: 'plugin:window|show',
  hide: 'plugin:window|hide',
  close: 'plugin:window|close',
  destroy: 'plugin:window|destroy',
  setFocus: 'plugin:window|set_focus',
  startDragging: 'plugin:window|start_dragging',
};

// Setters: the label and the value as it is given.
const WINDOW_SETTERS = {
  setResizable: 'plugin:window|set_resizable',
  setEnabled: 'plugin:window|set_enabled',
  setMaximizable: 'plugin:window|set_maximizable',
  setMinimizable: 'plugin:window|set_minimizable',
  setClosable: 'plugin:window|set_closable',
  setTitle: 'plugin:window|set_title',
  setDecorations: 'plugin:window|set_decorations',
  setShadow: 'plugin:window|set_shadow',
  setEffects: 'plugin:window|set_effects',
  setAlwaysOnTop: 'plugin:window|set_always_on_top',
  setAlwaysOnBottom: 'plugin:window|set_always_on_bottom',
  setContentProtected: 'plugin:window|set_content_protected',
  setFullscreen: 'plugin:window|set_fullscreen',
  setFullscreenOnMonitor: 'plugin:window|set_fullscreen_on_monitor',
  setSimpleFullscreen: 'plugin:window|set_simple_fullscreen',
  setFocusable: 'plugin:window|set_focusable',
  setSkipTaskbar: 'plugin:window|set_skip_taskbar',
  setCursorGrab: 'plugin:window|set_cursor_grab',
  setCursorVisible: 'plugin:window|set_cursor_visible',
  setCursorIcon: 'plugin:window|set_cursor_icon',
  setBackgroundColor: 'plugin:window|set_background_color',
  setIgnoreCursorEvents: 'plugin:window|set_ignore_cursor_events',
  startResizeDragging: 'plugin:window|start_resize_dragging',
  setBadgeCount: 'plugin:window|set_badge_count',
  setBadgeLabel: 'plugin:window|set_badge_label',
  setProgressBar: 'plugin:window|set_progress_bar',
  setVisibleOnAllWorkspaces: 'plugin:window|set_visible_on_all_workspaces',
  setTitleBarStyle: 'plugin:window|set_title_bar_style',
  setTheme: 'plugin:window|set_theme',
};

const windowMembers = {};
for (const [name, cmd] of Object.entries(WINDOW_COMMANDS)) {
  windowMembers[name] = named(name, async function () {
    return invokeOn(this, cmd);
  });
}
for (const [name, cmd] of Object.entries(WINDOW_SETTERS)) {
  windowMembers[name] = named(name, async function (value) {
    return invokeOn(this, cmd, { value });
  });
}
defineMethods(Window, windowMembers);
defineMethods(Window, eventMembers('Window'));
defineMethods(Window, dragDropMembers);

api.window = namespace({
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
});
