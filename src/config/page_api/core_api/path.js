// Namespace path: base folders and path operations, all answered by the native side.

const BaseDirectory = constants({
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
});

async function resolveDirectory(directory) {
  return invoke('plugin:path|resolve_directory', { directory });
}

// Each folder function asks for the folder of its own name.
const FOLDER_FUNCTIONS = {
  appCacheDir: BaseDirectory.AppCache,
  appConfigDir: BaseDirectory.AppConfig,
  appDataDir: BaseDirectory.AppData,
  appLocalDataDir: BaseDirectory.AppLocalData,
  appLogDir: BaseDirectory.AppLog,
  audioDir: BaseDirectory.Audio,
  cacheDir: BaseDirectory.Cache,
  configDir: BaseDirectory.Config,
  dataDir: BaseDirectory.Data,
  desktopDir: BaseDirectory.Desktop,
  documentDir: BaseDirectory.Document,
  downloadDir: BaseDirectory.Download,
  executableDir: BaseDirectory.Executable,
  fontDir: BaseDirectory.Font,
  homeDir: BaseDirectory.Home,
  localDataDir: BaseDirectory.LocalData,
  pictureDir: BaseDirectory.Picture,
  publicDir: BaseDirectory.Public,
  resourceDir: BaseDirectory.Resource,
  runtimeDir: BaseDirectory.Runtime,
  tempDir: BaseDirectory.Temp,
  templateDir: BaseDirectory.Template,
  videoDir: BaseDirectory.Video,
};

const folderFunctions = {};
for (const [name, directory] of Object.entries(FOLDER_FUNCTIONS)) {
  folderFunctions[name] = named(name, async function () {
    return resolveDirectory(directory);
  });
}

api.path = namespace(Object.assign({ BaseDirectory }, folderFunctions, {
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
}));
