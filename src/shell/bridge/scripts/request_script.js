/*
 * Bridge request script (template). Carries every command call to the native side.
 *
 * The native side renders it once per launch, replacing each placeholder (each written once
 * below) in this order, as literal text:
 *   __RAW_ + process_ipc_message_fn + __   the text of payload_encoder.js, verbatim
 *   __TEMPLATE_ + os_name + __             JSON.parse('<JSON of the os name>'), e.g. "linux"
 *   __TEMPLATE_ + fetch_channel_data_command + __
 *                                          JSON.parse('<JSON of "plugin:__BRELO_CHANNEL__|fetch">')
 *   __TEMPLATE_ + invoke_key + __          JSON.parse('<JSON of the invoke key>')
 * where the JSON text has every backslash and single quote preceded by a backslash.
 *
 * The invoke key stays a constant of this closure: no object holds it, and the one function
 * handed out (postMessage) does not mention it in its source.
 *
 * Every call also names this document by a mark drawn at its start ("Brelo-Document", a header
 * of transport A and of transport B's options). The native side hands the mark back in every
 * script it evaluates for the call, which first asks isDocument: a script meant for another
 * document (one that this document replaced) runs nothing here.
 */
(function () {
  'use strict';

  const processIpcMessage = __RAW_process_ipc_message_fn__;
  // Both are part of the rendered contract; calls on this host need no per-system or
  // per-command transport rule, so nothing below branches on them.
  const osName = __TEMPLATE_os_name__;
  const fetchChannelDataCommand = __TEMPLATE_fetch_channel_data_command__;
  const invokeKey = __TEMPLATE_invoke_key__;

  // Set once the custom scheme has failed on this page; every later call uses postMessage.
  let customProtocolIpcFailed = false;

  // The mark: sixteen hexadecimal digits from the engine's random source, drawn as the document
  // starts, before any page script runs.
  const mark = (function () {
    const words = window.crypto.getRandomValues(new Uint32Array(2));
    const digits = '0123456789abcdef';
    let text = '';
    for (let i = 0; i < 2; i++) {
      for (let shift = 28; shift >= 0; shift -= 4) {
        text += digits[(words[i] >>> shift) & 15];
      }
    }
    return text;
  })();

  function runCallback(id, data) {
    window.__BRELO_INTERNALS__.runCallback(id, data);
  }

  function readBody(response) {
    const contentType = (response.headers.get('content-type') || '').split(',')[0];
    switch (contentType) {
      case 'application/json':
        return response.json();
      case 'text/plain':
        return response.text();
      default:
        return response.arrayBuffer();
    }
  }

  function sendByCustomProtocol(message) {
    const { cmd, callback, error, payload, options } = message;
    const { contentType, data } = processIpcMessage(payload);
    const own = {
      'Content-Type': contentType,
      'Brelo-Callback': String(callback),
      'Brelo-Error': String(error),
      'Brelo-Invoke-Key': invokeKey,
      'Brelo-Document': mark,
    };
    let headers = own;
    if (options && options.headers) {
      headers = new Headers(options.headers);
      for (const [name, value] of Object.entries(own)) {
        headers.set(name, value);
      }
    }
    const url = window.__BRELO_INTERNALS__.convertFileSrc(cmd, 'ipc');
    window.fetch(url, { method: 'POST', body: data, headers }).then(
      (response) => {
        const id = response.headers.get('Brelo-Response') === 'ok' ? callback : error;
        return readBody(response).then((body) => runCallback(id, body));
      },
      (reason) => {
        console.warn(
          'IPC custom protocol failed, Brelo will now use the postMessage interface instead',
          reason);
        customProtocolIpcFailed = true;
        sendIpcMessage(message);
      });
  }

  function sendByPostMessage(message) {
    const { cmd, callback, error, payload, options } = message;
    const headers = Object.assign({}, options && options.headers, { 'Brelo-Document': mark });
    const { data } = processIpcMessage({
      cmd,
      callback,
      error,
      options: Object.assign({}, options, { headers, customProtocolIpcBlocked: customProtocolIpcFailed }),
      payload,
      __BRELO_INVOKE_KEY__: invokeKey,
    });
    window.ipc.postMessage(data);
  }

  function sendIpcMessage(message) {
    if (customProtocolIpcFailed) {
      sendByPostMessage(message);
    } else {
      sendByCustomProtocol(message);
    }
  }

  Object.defineProperty(window.__BRELO_INTERNALS__, 'postMessage', {
    value: function postMessage(message) {
      sendIpcMessage(message);
    },
  });
  Object.defineProperty(window.__BRELO_INTERNALS__, 'isDocument', {
    value: function isDocument(token) {
      return token === mark;
    },
  });
})();
