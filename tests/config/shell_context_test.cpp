/*
 * Checks build_shell_context, which turns an asset table and the BuiltinValues literals into a
 * ShellContext, or returns the error of the literal whose parser fails. The context holds the
 * package record, configuration, icons, bridge pattern, page scripts and permission authority. The
 * content address literal is threaded through the record: the main window URL, the updater
 * endpoint, the description text and the remote-page grants all come from it. The tests compare
 * fields with the built-in values, vary the content address, build twice to compare, and break
 * literals one at a time.
 */
#include "config/shell_context.hpp"

#include <gtest/gtest.h>

#include "base/semver.hpp"
#include "base/url.hpp"

namespace orvane::config {
namespace {

TEST(ShellContext, BuildsTheWholeRecordFromTheBuiltInValues) {
    // An empty AssetTable is enough for the record to build; its asset source then lists nothing
    // and finds no index.html.
    auto built = build_shell_context(AssetTable{}, builtin_values());
    ASSERT_TRUE(built.ok()) << built.error().message;
    const ShellContext& context = *built;

    ASSERT_NE(context.assets, nullptr);
    EXPECT_TRUE(context.assets->list_assets().empty());
    EXPECT_FALSE(context.assets->get_asset("index.html").has_value());

    EXPECT_EQ(context.package.name, "Orvane");
    EXPECT_EQ(context.package.version, (SemVer{2, 6, 0, {}, {}}));
    EXPECT_TRUE(context.package.version.pre.empty());
    EXPECT_TRUE(context.package.version.build.empty());
    EXPECT_NE(context.package.authors.data(), nullptr);  // present, and empty
    EXPECT_TRUE(context.package.authors.empty());
    EXPECT_EQ(context.package.package_name, "orvane");
    EXPECT_EQ(context.package.description.find('\n'), std::string_view::npos);
    // content_address holds a variant and the built-in value is expected to be the Url
    // alternative; std::get throws if it is not.
    const Url& content = std::get<Url>(*context.config.build.content_address);
    EXPECT_NE(context.package.description.find(content.href()), std::string_view::npos);
    // rfind from position 0 tests that the description starts with this text.
    EXPECT_EQ(context.package.description.rfind("오르반 Orvane", 0), 0u);

    ASSERT_EQ(context.config.app.windows.size(), 1u);
    EXPECT_EQ(context.config.app.windows[0].url, WindowUrl(ExternalUrl{content}));
    // Only the updater gets a settings entry. window-state and notification are among the 13
    // manifests but carry no settings.
    EXPECT_EQ(context.config.service_settings.size(), 1u);
    EXPECT_EQ(context.config.service_settings.count("updater"), 1u);
    EXPECT_EQ(context.config.service_settings.count("window-state"), 0u);
    EXPECT_EQ(context.config.service_settings.count("notification"), 0u);

    ASSERT_TRUE(context.default_window_icon.has_value());
    // At four bytes per pixel, 4096 bytes of RGBA is 1024 pixels.
    EXPECT_EQ(context.default_window_icon->rgba().size(), 4096u);
    EXPECT_FALSE(context.app_icon.has_value());
    EXPECT_TRUE(std::holds_alternative<BrownfieldPattern>(context.bridge_pattern));
    ASSERT_TRUE(context.page_api_scripts.has_value());
    for (std::string_view bundle : *context.page_api_scripts)
        EXPECT_FALSE(bundle.empty());
    EXPECT_NE((*context.page_api_scripts)[0].find("__BRELO__"), std::string_view::npos);

    EXPECT_EQ(context.authority.manifests.size(), 13u);
    // The authority has 110 allowed grants, denies nothing and holds no command or global scopes.
    EXPECT_EQ(context.authority.allowed.size(), 110u);
    EXPECT_TRUE(context.authority.denied.empty());
    EXPECT_TRUE(context.authority.command_scopes.empty());
    EXPECT_TRUE(context.authority.global_scopes.empty());
    EXPECT_FALSE(context.authority.application_commands);
    // The remote grant follows the content address.
    Url page = content;
    // A different path on the same origin is still granted, so the grant is not tied to one page.
    page.path = "/any/page";
    EXPECT_TRUE(check_command_access(context.authority, "plugin:window|title",
                                     PageContext::remote_page(page), "main", "main"));
}

// Another content address (as the test harness's --content-address gives) changes every place
// that names the site: the window, the pages' grants, the update endpoint, the description.
TEST(ShellContext, EveryPlaceThatNamesTheSiteFollowsTheContentAddress) {
    // Both loopback addresses end with '/', so appending "downloads/latest.json" or "x" gives a
    // path under the site root. The bracketed IPv6 host checks that the address survives parsing
    // and text comparison.
    for (const char* address : {"https://127.0.0.1:8443/", "https://[::1]:8443/"}) {
        SCOPED_TRACE(address);
        BuiltinValues values = builtin_values();
        values.content_address = address;
        auto built = build_shell_context(AssetTable{}, values);
        ASSERT_TRUE(built.ok()) << built.error().message;
        const Url content = *parse_url(address);
        EXPECT_EQ(std::get<Url>(*built->config.build.content_address), content);
        EXPECT_EQ(built->config.app.windows[0].url, WindowUrl(ExternalUrl{content}));
        EXPECT_NE(built->package.description.find(address), std::string::npos);
        EXPECT_NE(built->config.service_settings.at("updater").find(std::string(address) +
                                                                    "downloads/latest.json"),
                  std::string::npos);
        const auto page = [](const std::string& text) {
            return PageContext::remote_page(*parse_url(text));
        };
        // A page on the new site is allowed and the default site is refused, so the grant moved to
        // the new address rather than widening.
        EXPECT_TRUE(check_command_access(built->authority, "plugin:app|name",
                                         page(std::string(address) + "x"), "main", "main"));
        EXPECT_FALSE(check_command_access(built->authority, "plugin:app|name",
                                          page("https://orvane.app/"), "main", "main"));
    }
}

TEST(ShellContext, BuildingTwiceGivesEqualRecords) {
    auto first = build_shell_context(AssetTable{}, builtin_values());
    auto second = build_shell_context(AssetTable{}, builtin_values());
    ASSERT_TRUE(first.ok() && second.ok());
    // Two builds from equal inputs must give equal config, version and description.
    EXPECT_EQ(first->config, second->config);
    EXPECT_EQ(first->package.version, second->package.version);
    EXPECT_EQ(first->package.description, second->package.description);
}

TEST(ShellContext, BrokenLiteralGivesTheParsersErrorAndNoRecord) {
    struct Case {
        const char* what;
        void (*breaks)(BuiltinValues&);
        std::string expected;  // the failing parser's own message
    };
    // Each expected message is taken from the failing parser itself, so the test follows that
    // parser's wording. The cases are two bad addresses (no host, no scheme) and two bad versions
    // (two parts, an empty pre-release).
    const Case cases[] = {
        {"content address", [](BuiltinValues& v) { v.content_address = "https://"; },
         parse_url("https://").error().message},
        {"content address", [](BuiltinValues& v) { v.content_address = "orvane.app"; },
         parse_url("orvane.app").error().message},
        {"version", [](BuiltinValues& v) { v.version = "2.6"; },
         parse_semver("2.6").error().message},
        {"version", [](BuiltinValues& v) { v.version = "2.6.0-"; },
         parse_semver("2.6.0-").error().message},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BuiltinValues values = builtin_values();
        c.breaks(values);
        auto built = build_shell_context(AssetTable{}, values);
        ASSERT_FALSE(built.ok());
        // This guards against a vacuous pass in which both messages would be empty.
        EXPECT_FALSE(c.expected.empty());
        EXPECT_EQ(built.error().message, c.expected);
    }
}

}  // namespace
}  // namespace orvane::config
