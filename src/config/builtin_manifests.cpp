/*
 * Builds the permission manifests of the built-in services from constant tables. Each
 * ServiceManifest pairs a service name with its commands and default commands. service_manifest
 * turns one into an allow- and a deny- entry per command, plus a "default" set naming the allowed
 * defaults. core_manifest makes a "core" manifest whose default set only refers to the default
 * sets of the nine core services. builtin_manifests inserts "core" first, then every table entry,
 * through insert_manifest.
 */
#include "config/builtin_manifests.hpp"

#include <span>

namespace orvane::config {

namespace {

// Each service's commands in byte order, and the ones its default set allows, in the order the
// set lists them. Permission identifiers are derived from these names.
// clang-format off
constexpr std::string_view kCoreAppCommands[] = {
    "app_hide", "app_show", "brelo_version", "bundle_type", "default_window_icon", "exit",
    "fetch_data_store_identifiers", "identifier", "name", "register_listener",
    "remove_data_store", "remove_listener", "set_app_theme", "set_dock_visibility",
    "supports_multiple_windows", "version"};
// The app defaults allow the queries and listener registration, but not hiding, showing, exiting,
// theme or dock changes, the default window icon, or data-store listing and removal.
constexpr std::string_view kCoreAppDefaults[] = {
    "version", "name", "brelo_version", "identifier", "bundle_type", "register_listener",
    "remove_listener", "supports_multiple_windows"};
constexpr std::string_view kCoreEventCommands[] = {
    "emit", "emit_to", "listen", "unlisten"};
constexpr std::string_view kCoreEventDefaults[] = {
    "listen", "unlisten", "emit", "emit_to"};
constexpr std::string_view kCoreImageCommands[] = {
    "from_bytes", "from_path", "new", "rgba", "size"};
constexpr std::string_view kCoreImageDefaults[] = {
    "new", "from_bytes", "from_path", "rgba", "size"};
constexpr std::string_view kCoreMenuCommands[] = {
    "append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new",
    "popup", "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu",
    "set_as_help_menu_for_nsapp", "set_as_window_menu", "set_as_windows_menu_for_nsapp",
    "set_checked", "set_enabled", "set_icon", "set_text", "text"};
constexpr std::string_view kCoreMenuDefaults[] = {
    "new", "append", "prepend", "insert", "remove", "remove_at", "items", "get", "popup",
    "create_default", "set_as_app_menu", "set_as_window_menu", "text", "set_text", "is_enabled",
    "set_enabled", "set_accelerator", "set_as_windows_menu_for_nsapp",
    "set_as_help_menu_for_nsapp", "is_checked", "set_checked", "set_icon"};
constexpr std::string_view kCorePathCommands[] = {
    "basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
    "resolve_directory"};
constexpr std::string_view kCorePathDefaults[] = {
    "resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename",
    "is_absolute"};
constexpr std::string_view kCoreResourcesCommands[] = {
    "close"};
constexpr std::string_view kCoreResourcesDefaults[] = {
    "close"};
constexpr std::string_view kCoreTrayCommands[] = {
    "get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
    "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path",
    "set_title", "set_tooltip", "set_visible"};
constexpr std::string_view kCoreTrayDefaults[] = {
    "new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title",
    "set_visible", "set_temp_dir_path", "set_icon_as_template", "set_icon_with_as_template",
    "set_show_menu_on_left_click"};
constexpr std::string_view kCoreWebviewCommands[] = {
    "clear_all_browsing_data", "create_webview", "create_webview_window", "get_all_webviews",
    "internal_toggle_devtools", "print", "reparent", "set_webview_auto_resize",
    "set_webview_background_color", "set_webview_focus", "set_webview_position",
    "set_webview_size", "set_webview_zoom", "webview_close", "webview_hide", "webview_position",
    "webview_show", "webview_size"};
// Only four webview commands are allowed by default: the list, the position and size queries, and
// the devtools toggle.
constexpr std::string_view kCoreWebviewDefaults[] = {
    "get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"};
constexpr std::string_view kCoreWindowCommands[] = {
    "activity_name", "available_monitors", "center", "close", "create", "current_monitor",
    "cursor_position", "destroy", "get_all_windows", "hide", "inner_position", "inner_size",
    "internal_toggle_maximize", "is_always_on_top", "is_closable", "is_decorated", "is_enabled",
    "is_focused", "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable",
    "is_minimized", "is_resizable", "is_visible", "maximize", "minimize", "monitor_from_point",
    "outer_position", "outer_size", "primary_monitor", "request_user_attention", "scale_factor",
    "scene_identifier", "set_always_on_bottom", "set_always_on_top", "set_background_color",
    "set_badge_count", "set_badge_label", "set_closable", "set_content_protected",
    "set_cursor_grab", "set_cursor_icon", "set_cursor_position", "set_cursor_visible",
    "set_decorations", "set_effects", "set_enabled", "set_focus", "set_focusable",
    "set_fullscreen", "set_fullscreen_on_monitor", "set_icon", "set_ignore_cursor_events",
    "set_max_size", "set_maximizable", "set_min_size", "set_minimizable", "set_overlay_icon",
    "set_position", "set_progress_bar", "set_resizable", "set_shadow", "set_simple_fullscreen",
    "set_size", "set_size_constraints", "set_skip_taskbar", "set_theme", "set_title",
    "set_title_bar_style", "set_visible_on_all_workspaces", "show", "start_dragging",
    "start_resize_dragging", "theme", "title", "toggle_maximize", "unmaximize", "unminimize"};
// Apart from internal_toggle_maximize the window defaults are all queries; no command that moves,
// resizes, shows, hides or closes a window is in the set.
constexpr std::string_view kCoreWindowDefaults[] = {
    "get_all_windows", "scale_factor", "inner_position", "outer_position", "inner_size",
    "outer_size", "is_fullscreen", "is_minimized", "is_maximized", "is_focused", "is_decorated",
    "is_resizable", "is_maximizable", "is_minimizable", "is_closable", "is_visible",
    "is_enabled", "title", "current_monitor", "primary_monitor", "monitor_from_point",
    "available_monitors", "cursor_position", "theme", "is_always_on_top", "activity_name",
    "scene_identifier", "internal_toggle_maximize"};
constexpr std::string_view kNotificationCommands[] = {
    "batch", "cancel", "check_permissions", "create_channel", "delete_channel", "get_active",
    "get_pending", "is_permission_granted", "list_channels", "notify", "permission_state",
    "register_action_types", "register_listener", "remove_active", "remove_listener",
    "request_permission", "show"};
constexpr std::string_view kNotificationDefaults[] = {
    "is_permission_granted", "request_permission", "notify", "register_action_types",
    "register_listener", "remove_listener", "cancel", "get_pending", "remove_active",
    "get_active", "check_permissions", "show", "batch", "list_channels", "delete_channel",
    "create_channel", "permission_state"};
constexpr std::string_view kUpdaterCommands[] = {
    "check", "download", "download_and_install", "install"};
// The updater's defaults allow all four of its commands.
constexpr std::string_view kUpdaterDefaults[] = {
    "check", "download", "install", "download_and_install"};
constexpr std::string_view kWindowStateCommands[] = {
    "filename", "restore_state", "save_window_state"};
constexpr std::string_view kWindowStateDefaults[] = {
    "filename", "restore_state", "save_window_state"};
// clang-format on

// The "core" manifest grants nothing itself: its default set is the default sets of these.
constexpr std::string_view kCoreServices[] = {"path",  "event",     "window", "webview", "app",
                                              "image", "resources", "menu",   "tray"};

// commands and defaults are spans over the constant arrays, so the table copies no names.
struct ServiceManifest {
    std::string_view name;
    std::span<const std::string_view> commands;
    std::span<const std::string_view> defaults;
};

// For nine of these twelve services the default list names every command. For core:app,
// core:webview and core:window the default set leaves some allow- entries out.
constexpr ServiceManifest kServiceManifests[] = {
    {"core:app", kCoreAppCommands, kCoreAppDefaults},
    {"core:event", kCoreEventCommands, kCoreEventDefaults},
    {"core:image", kCoreImageCommands, kCoreImageDefaults},
    {"core:menu", kCoreMenuCommands, kCoreMenuDefaults},
    {"core:path", kCorePathCommands, kCorePathDefaults},
    {"core:resources", kCoreResourcesCommands, kCoreResourcesDefaults},
    {"core:tray", kCoreTrayCommands, kCoreTrayDefaults},
    {"core:webview", kCoreWebviewCommands, kCoreWebviewDefaults},
    {"core:window", kCoreWindowCommands, kCoreWindowDefaults},
    {"notification", kNotificationCommands, kNotificationDefaults},
    {"updater", kUpdaterCommands, kUpdaterDefaults},
    {"window-state", kWindowStateCommands, kWindowStateDefaults},
};

// Every manifest's default set is called "default" and has an empty second field. Its members are
// permission identifiers, or, for core, other manifests' default sets.
PermissionSet default_set(std::vector<std::string> members) {
    return PermissionSet{"default", "", std::move(members)};
}

PermissionManifest core_manifest() {
    std::vector<std::string> members;
    for (const auto service : kCoreServices) {
        // For "path" the member is "core:path:default", the core:path manifest's name followed by
        // ":default".
        members.push_back("core:" + std::string(service) + ":default");
    }
    PermissionManifest manifest;
    manifest.default_set = default_set(std::move(members));
    return manifest;
}

PermissionManifest service_manifest(const ServiceManifest& data) {
    std::vector<std::string> members;
    // Members follow the defaults array's order, not the byte order of the commands.
    for (const auto command : data.defaults) {
        members.push_back(permission_identifier("allow", command));
    }
    PermissionManifest manifest;
    manifest.default_set = default_set(std::move(members));
    for (const auto command : data.commands) {
        // Each command yields two entries: "set_title" gives "allow-set-title", which allows it,
        // and "deny-set-title", which denies it; insert_permission adds both to the manifest.
        PermissionEntry allow{permission_identifier("allow", command), {}, {}, {}, {}, {}};
        allow.commands.allow.emplace_back(command);
        insert_permission(manifest, std::move(allow));
        PermissionEntry deny{permission_identifier("deny", command), {}, {}, {}, {}, {}};
        deny.commands.deny.emplace_back(command);
        insert_permission(manifest, std::move(deny));
    }
    return manifest;
}

}  // namespace

// Only the command part is rewritten, so underscores in the action stay: ("allow", "app_hide")
// becomes "allow-app-hide".
std::string permission_identifier(std::string_view action, std::string_view command) {
    std::string identifier = std::string(action) + "-" + std::string(command);
    for (size_t i = action.size() + 1; i < identifier.size(); ++i) {
        if (identifier[i] == '_') identifier[i] = '-';
    }
    return identifier;
}

ManifestMap builtin_manifests() {
    ManifestMap manifests;
    // "core" goes first, then the twelve services in table order, so thirteen manifests reach
    // insert_manifest.
    insert_manifest(manifests, "core", core_manifest());
    for (const auto& data : kServiceManifests) {
        insert_manifest(manifests, std::string(data.name), service_manifest(data));
    }
    return manifests;
}

}  // namespace orvane::config
