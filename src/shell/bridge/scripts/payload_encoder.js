/*
 * Payload encoder, inserted verbatim into the bridge request script as a function expression.
 * Raw data (an ArrayBuffer, a typed-array view or a plain array of byte values) goes out as
 * "application/octet-stream"; everything else as JSON text.
 */
function processIpcMessage(message) {
  if (message instanceof ArrayBuffer || ArrayBuffer.isView(message)) {
    return { contentType: 'application/octet-stream', data: message };
  }
  if (Array.isArray(message)) {
    // A fetch body that is an array would be sent as its text ("1,2,3"), not as bytes.
    return { contentType: 'application/octet-stream', data: Uint8Array.from(message) };
  }
  const data = JSON.stringify(message, function (_key, value) {
    if (value instanceof Map) {
      return Object.fromEntries(value.entries());
    }
    if (value instanceof Uint8Array) {
      return Array.from(value);
    }
    if (value instanceof ArrayBuffer) {
      return Array.from(new Uint8Array(value));
    }
    if (typeof value === 'object' && value !== null &&
        typeof value.__BRELO_TO_IPC_KEY__ === 'function') {
      return value.__BRELO_TO_IPC_KEY__();
    }
    return value;
  });
  return { contentType: 'application/json', data };
}
