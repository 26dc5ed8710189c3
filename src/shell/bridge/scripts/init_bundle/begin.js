/*
 * Initialisation bundle (template): the bridge pattern, the ipc entry point, the core of the
 * bridge (callbacks, invoke, convertFileSrc) and the delivery of host events. Prototype freezing
 * is off on this host, so no freezer comes first.
 *
 * The build joins this file, the callback registry that the page API's mocks share
 * (src/config/page_api/core_api/callback_registry.js) and end.js into the one initialisation
 * bundle, inside this file's closure.
 *
 * Placeholders, each written once below, replaced by JSON.parse('<JSON text>') with every
 * backslash and single quote of the JSON text preceded by a backslash:
 *   __TEMPLATE_ + pattern + __           the pattern object, {"pattern":"brownfield"}
 *   __TEMPLATE_ + os_name + __           the os name, "linux" here
 *   __TEMPLATE_ + protocol_scheme + __   "http", or "https" when the window uses https
 */
(function () {
  'use strict';

  const internals = window.__BRELO_INTERNALS__;

  function define(object, name, value) {
    Object.defineProperty(object, name, { value });
  }

  function deepFreeze(value) {
    if (typeof value === 'object' && value !== null && !Object.isFrozen(value)) {
      Object.freeze(value);
      for (const member of Object.values(value)) {
        deepFreeze(member);
      }
    }
    return value;
  }

  // Pattern.
  const pattern = deepFreeze(__TEMPLATE_pattern__);
  define(internals, '__BRELO_PATTERN__', pattern);

  // ipc. Brownfield is this host's only pattern; under any other the entry point stays missing
  // and calls wait in the queue below.
  if (pattern.pattern === 'brownfield') {
    define(internals, 'ipc', Object.freeze(function ipc(message) {
      internals.postMessage(message);
    }));
  }

  // Core.
  const osName = __TEMPLATE_os_name__;
  const protocolScheme = __TEMPLATE_protocol_scheme__;

  function convertFileSrc(filePath, protocol = 'asset') {
    const path = encodeURIComponent(filePath);
    return osName === 'windows' || osName === 'android'
      ? `${protocolScheme}://${protocol}.localhost/${path}`
      : `${protocol}://localhost/${path}`;
  }

