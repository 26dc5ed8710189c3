/*
 * Metadata script (template): the labels of the page's window and web view.
 *
 * Placeholders, each written once below, replaced by a JSON string literal of the label
 * (for example "main", with its double quotes):
 *   __TEMPLATE_ + window_label + __    the window's label
 *   __TEMPLATE_ + webview_label + __   the web view's label
 */
(function () {
  'use strict';
  const windowLabel = __TEMPLATE_window_label__;
  const webviewLabel = __TEMPLATE_webview_label__;
  Object.defineProperty(window.__BRELO_INTERNALS__, 'metadata', {
    value: {
      currentWindow: { label: windowLabel },
      currentWebview: { label: webviewLabel, windowLabel },
    },
  });
})();
