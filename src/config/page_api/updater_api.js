/*
 * Updater page API bundle: window.__BRELO__.updater. Runs only after the core bundle has
 * defined window.__BRELO__; otherwise its global stays undefined.
 */
var __BRELO_PLUGIN_UPDATER__ = (function () {
  'use strict';

  if (!('__BRELO__' in window)) {
    return undefined;
  }
  const { invoke, Channel, Resource } = window.__BRELO__.core;

  // The options' own members as arguments, with headers as name-value pairs; the caller's
  // object is not changed.
  function requestArguments(options) {
    const args = Object.assign({}, options);
    if (args.headers) {
      args.headers = Array.from(new Headers(args.headers).entries());
    }
    return args;
  }

  // Sends a call that streams progress to `onEvent`; the channel is released when the call
  // fails, since no message can come for it then.
  async function withProgress(cmd, onEvent, args) {
    const channel = new Channel();
    if (onEvent) {
      channel.onmessage = onEvent;
    }
    try {
      return await invoke(cmd, Object.assign({ onEvent: channel }, args));
    } catch (reason) {
      channel.cleanupCallback();
      throw reason;
    }
  }

  class Update extends Resource {
    constructor(metadata) {
      super(metadata.rid);
      this.available = true;
      this.currentVersion = metadata.currentVersion;
      this.version = metadata.version;
      this.date = metadata.date;
      this.body = metadata.body;
      this.rawJson = metadata.rawJson;
      this.downloadedBytes = undefined;
    }

    async download(onEvent, options) {
      const rid = await withProgress('plugin:updater|download', onEvent,
                                     Object.assign({ rid: this.rid }, requestArguments(options)));
      this.downloadedBytes = new Resource(rid);
    }

    async install(options) {
      if (!this.downloadedBytes) {
        throw new Error('Update.install called before Update.download');
      }
      await invoke('plugin:updater|install', Object.assign({
        updateRid: this.rid,
        bytesRid: this.downloadedBytes.rid,
      }, options));
      this.downloadedBytes = undefined;
    }

    async downloadAndInstall(onEvent, options) {
      await withProgress('plugin:updater|download_and_install', onEvent,
                         Object.assign({ rid: this.rid }, requestArguments(options)));
    }

    async close() {
      if (this.downloadedBytes) {
        await this.downloadedBytes.close();
        this.downloadedBytes = undefined;
      }
      await super.close();
    }
  }

  async function check(options) {
    const metadata = await invoke('plugin:updater|check', requestArguments(options));
    return metadata ? new Update(metadata) : null;
  }

  const updater = { check, Update };
  Object.defineProperty(window.__BRELO__, 'updater', { value: updater });
  return updater;
})();
