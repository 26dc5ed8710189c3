// Namespace webview: web views by label, each in a window.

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
    createUnlessSkipped(this, options, 'plugin:webview|create_webview', () => ({
      windowLabel: win.label,
      options: Object.assign({}, options, { label }),
    }));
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
    return invokeOn(this, 'plugin:webview|webview_position').then(physicalPosition);
  }

  async size() {
    return invokeOn(this, 'plugin:webview|webview_size').then(physicalSize);
  }

  async close() {
    return invokeOn(this, 'plugin:webview|webview_close');
  }

  async setSize(size) {
    return invokeOn(this, 'plugin:webview|set_webview_size', { value: wrapped(Size, size) });
  }

  async setPosition(position) {
    return invokeOn(this, 'plugin:webview|set_webview_position', {
      value: wrapped(Position, position),
    });
  }

  async setFocus() {
    return invokeOn(this, 'plugin:webview|set_webview_focus');
  }

  async setAutoResize(autoResize) {
    return invokeOn(this, 'plugin:webview|set_webview_auto_resize', { value: autoResize });
  }

  async hide() {
    return invokeOn(this, 'plugin:webview|webview_hide');
  }

  async show() {
    return invokeOn(this, 'plugin:webview|webview_show');
  }

  async setZoom(scaleFactor) {
    return invokeOn(this, 'plugin:webview|set_webview_zoom', { value: scaleFactor });
  }

  async reparent(win) {
    return invokeOn(this, 'plugin:webview|reparent', { window: labelOf(win) });
  }

  async clearAllBrowsingData() {
    return invoke('plugin:webview|clear_all_browsing_data');
  }

  async setBackgroundColor(color) {
    return invokeOn(this, 'plugin:webview|set_webview_background_color', { value: color });
  }
}
defineMethods(Webview, eventMembers('Webview'));
defineMethods(Webview, dragDropMembers);

api.webview = namespace({ Webview, getCurrentWebview, getAllWebviews });
