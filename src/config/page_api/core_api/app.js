// Namespace app: the application's identity and switches.

const BundleType = constants({
  Nsis: 'nsis',
  Msi: 'msi',
  Deb: 'deb',
  Rpm: 'rpm',
  AppImage: 'appimage',
  App: 'app',
});

api.app = namespace({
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
});
