/*
 * Core page API bundle: window.__BRELO__ with the namespaces app, core, dpi, event, image, menu,
 * mocks, path, tray, webview, webviewWindow and window. Every call goes through
 * window.__BRELO_INTERNALS__.invoke; what may pass is decided on the native side.
 *
 * The build joins the files of this folder into the one script that is injected, in the order
 * that src/CMakeLists.txt gives; this file opens the closure they share and end.js closes it.
 * Strict mode is the closure's own: the program may join this bundle with other scripts into
 * one, where a directive at the top would not hold.
 */
var __BRELO_IIFE__ = (function () {
'use strict';
