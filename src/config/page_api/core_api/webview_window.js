// Namespace webviewWindow: a window made as one web view, with the members of both.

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
    createUnlessSkipped(this, options, 'plugin:webview|create_webview_window', () => ({
      options: creationOptions(options, label),
    }));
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
    await invokeOn(this, 'plugin:window|set_background_color', { value: color });
    return invokeOn(this, 'plugin:webview|set_webview_background_color', { value: color });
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

api.webviewWindow = namespace({ WebviewWindow, getCurrentWebviewWindow, getAllWebviewWindows });
