#include "config/capability.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "config/builtin_manifests.hpp"

namespace orvane::config {
namespace {

using KeySet = std::set<std::string, std::less<>>;

// The commands the application grants, by service.
const std::map<std::string, std::vector<std::string>>& granted_commands() {
    static const std::map<std::string, std::vector<std::string>> commands = {
        // clang-format off
        {"app",
         {"brelo_version", "bundle_type", "identifier", "name", "register_listener",
          "remove_listener", "supports_multiple_windows", "version"}},
        {"event",
         {"emit", "emit_to", "listen", "unlisten"}},
        {"image",
         {"from_bytes", "from_path", "new", "rgba", "size"}},
        {"menu",
         {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items",
          "new", "popup", "prepend", "remove", "remove_at", "set_accelerator",
          "set_as_app_menu", "set_as_help_menu_for_nsapp", "set_as_window_menu",
          "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon",
          "set_text", "text"}},
        {"notification",
         {"batch", "cancel", "check_permissions", "create_channel", "delete_channel",
          "get_active", "get_pending", "is_permission_granted", "list_channels",
          "notify", "permission_state", "register_action_types", "register_listener",
          "remove_active", "remove_listener", "request_permission", "show"}},
        {"path",
         {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
          "resolve_directory"}},
        {"resources",
         {"close"}},
        {"tray",
         {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
          "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click",
          "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
        {"webview",
         {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
        {"window",
         {"activity_name", "available_monitors", "current_monitor", "cursor_position",
          "get_all_windows", "inner_position", "inner_size",
          "internal_toggle_maximize", "is_always_on_top", "is_closable",
          "is_decorated", "is_enabled", "is_focused", "is_fullscreen",
          "is_maximizable", "is_maximized", "is_minimizable", "is_minimized",
          "is_resizable", "is_visible", "monitor_from_point", "outer_position",
          "outer_size", "primary_monitor", "scale_factor", "scene_identifier",
          "start_dragging", "theme", "title"}},
        // clang-format on
    };
    return commands;
}

KeySet expected_keys() {
    KeySet keys;
    for (const auto& [service, commands] : granted_commands()) {
        for (const auto& command : commands) {
            keys.insert("plugin:" + service + "|" + command);
        }
    }
    return keys;
}

const std::vector<std::string> kReferences = {"core:default", "core:window:allow-start-dragging",
                                              "notification:default"};

TEST(Capability, ResolvesItsThreeReferencesIntoTheGrantedKeys) {
    const ManifestMap manifests = builtin_manifests();
    auto resolved = resolve_permissions(manifests, application_capability("x").permissions);
    ASSERT_TRUE(resolved.ok()) << resolved.error().message;
    EXPECT_EQ(resolved->allowed, expected_keys());
    EXPECT_EQ(resolved->allowed.size(), 110u);
    EXPECT_TRUE(resolved->denied.empty());

    std::map<std::string, size_t> per_service;
    for (const auto& key : resolved->allowed) {
        per_service[key.substr(7, key.find('|') - 7)]++;
    }
    const std::map<std::string, size_t> expected_counts = {
        {"app", 8},  {"event", 4},     {"image", 5}, {"menu", 22},   {"notification", 17},
        {"path", 8}, {"resources", 1}, {"tray", 12}, {"webview", 4}, {"window", 29}};
    EXPECT_EQ(per_service, expected_counts);
}

TEST(Capability, ResolvesTheSameKeysTwiceAndInAnyOrder) {
    const ManifestMap manifests = builtin_manifests();
    std::vector<std::string> twice = kReferences;
    twice.insert(twice.end(), kReferences.rbegin(), kReferences.rend());
    for (const auto& references :
         {twice, std::vector<std::string>(kReferences.rbegin(), kReferences.rend())}) {
        auto resolved = resolve_permissions(manifests, references);
        ASSERT_TRUE(resolved.ok()) << resolved.error().message;
        EXPECT_EQ(resolved->allowed, expected_keys());
    }
}

TEST(Capability, NothingOfTheSelfUpdateOrWindowStateServicesIsGranted) {
    auto resolved = resolve_permissions(builtin_manifests(), kReferences);
    ASSERT_TRUE(resolved.ok());
    for (const auto& key : resolved->allowed) {
        EXPECT_FALSE(key.starts_with("plugin:updater|")) << key;
        EXPECT_FALSE(key.starts_with("plugin:window-state|")) << key;
    }
    auto updater = resolve_permissions(builtin_manifests(), {"updater:default"});
    ASSERT_TRUE(updater.ok());
    EXPECT_EQ(updater->allowed,
              (KeySet{"plugin:updater|check", "plugin:updater|download",
                      "plugin:updater|download_and_install", "plugin:updater|install"}));
}

TEST(Capability, ResolutionFollowsSetsAndDenialsAndReportsUnknownReferences) {
    ManifestMap manifests = builtin_manifests();
    // Two sets of one manifest that name each other, and a denial among them.
    PermissionManifest& window = manifests.find("core:window")->second;
    window.permission_sets["a"] = PermissionSet{"a", "", {"b", "allow-title"}};
    window.permission_sets["b"] = PermissionSet{"b", "", {"core:window:a", "deny-close"}};
    auto resolved = resolve_permissions(manifests, {"core:window:a"});
    ASSERT_TRUE(resolved.ok()) << resolved.error().message;
    EXPECT_EQ(resolved->allowed, KeySet{"plugin:window|title"});
    EXPECT_EQ(resolved->denied, KeySet{"plugin:window|close"});

    struct Case {
        std::string reference;
        std::string error;
    };
    const Case failures[] = {
        {"default", "permission reference `default` names no manifest"},
        {"core:nope:default", "unknown permission manifest `core:nope`"},
        {"core:window:allow-start_dragging",
         "unknown permission `allow-start_dragging` in manifest `core:window`"},
        {"core:window:default:", "unknown permission manifest `core:window:default`"},
    };
    for (const auto& c : failures) {
        SCOPED_TRACE(c.reference);
        auto failed = resolve_permissions(manifests, {c.reference});
        ASSERT_FALSE(failed.ok());
        EXPECT_EQ(failed.error().message, c.error);
    }
}

// The source is built from the reader's components and written in pattern syntax: it compiles
// for every content address, matches the site's own pages and no host that merely starts like it.
TEST(Capability, OriginPatternSourceIsTheSiteAddressFollowedByAStar) {
    struct Case {
        std::string content_address;
        std::string source;
        std::string other_host;
    };
    const Case cases[] = {
        {"https://orvane.app/", "https://orvane.app/*", "https://orvane.app.evil/"},
        {"https://orvane.app", "https://orvane.app/*", "https://orvane.apps/"},
        {"https://orvane.app:443/start?x#y", "https://orvane.app/*", "https://orvane.app:8443/"},
        {"https://ORV%41NE.app/", "https://orvane.app/*", "https://orvane.app.evil/"},
        {"https://127.0.0.1/", "https://127.0.0.1/*", "https://127.0.0.1.attacker.test/"},
        {"https://127.1:8443/", "https://127.0.0.1:8443/*",
         "https://127.0.0.1.attacker.test:8443/"},
        {"https://[::1]:8443/", "https://[\\:\\:1]:8443/*", "https://[::2]:8443/"},
        {"https://[0::1]/", "https://[\\:\\:1]/*", "https://[::1]:8443/"},
        {"https://a*b+c.test/", "https://a\\*b\\+c.test/*", "https://aXb+c.test/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content_address);
        auto address = parse_url(c.content_address);
        ASSERT_TRUE(address.ok());
        const std::string source = origin_pattern_source(*address);
        EXPECT_EQ(source, c.source);
        auto pattern = OriginPattern::compile(source);
        ASSERT_TRUE(pattern.ok()) << pattern.error().message;
        EXPECT_TRUE(pattern->matches(*address));
        EXPECT_TRUE(pattern->matches(*parse_url(address->href() + "deeper/page?q#f")));
        EXPECT_FALSE(pattern->matches(*parse_url(c.other_host)));
    }
}

TEST(Capability, BuildingTheTableFailsOnAPatternThatDoesNotCompile) {
    Capability capability = application_capability("https://orvane.app/*");
    capability.windows = {"ma[in"};
    auto bad_label = build_grant_table({"plugin:window|title"}, capability);
    ASSERT_FALSE(bad_label.ok());
    EXPECT_NE(bad_label.error().message.find("ma[in"), std::string::npos);

    capability = application_capability("https://orvane.app/(\\d+)");
    EXPECT_FALSE(build_grant_table({"plugin:window|title"}, capability).ok());
    // The patterns are compiled once for all keys, so a bad one fails even an empty table.
    EXPECT_FALSE(build_grant_table({}, capability).ok());
}

}  // namespace
}  // namespace orvane::config
