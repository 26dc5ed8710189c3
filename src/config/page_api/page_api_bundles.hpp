#pragma once

// The four global page API bundles, embedded minified from src/config/page_api/*.js at build
// time; the core bundle is joined from the files of src/config/page_api/core_api/ first.
// Injected in this order after the bridge's own scripts, as they are (no placeholders).

#include <string_view>

namespace orvane::config::embedded {

// Defines __BRELO_IIFE__ and window.__BRELO__ with its twelve frozen namespaces.
extern const std::string_view core_api_js;

// Adds window.__BRELO__.notification (global __BRELO_PLUGIN_NOTIFICATION__).
extern const std::string_view notification_api_js;

// Adds window.__BRELO__.updater (global __BRELO_PLUGIN_UPDATER__).
extern const std::string_view updater_api_js;

// Adds window.__BRELO__.windowState (global __BRELO_PLUGIN_WINDOW_STATE__).
extern const std::string_view window_state_api_js;

}  // namespace orvane::config::embedded
