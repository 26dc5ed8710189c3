/*
 * Checks the built-in shell configuration: the main window spec built from the content address,
 * and how build_shell_config derives the window URL, the update endpoint and the updater settings
 * from BuiltinValues. It also checks the fixed product, bundle and security values. The updater
 * entry is stored as JSON text in service_settings and read back with read_update_settings, so
 * these tests also prove that the writer and the reader agree.
 */
#include "config/builtin_config.hpp"

#include <gtest/gtest.h>

#include "config/builtin_window.hpp"
#include "config/update_settings.hpp"

namespace orvane::config {
namespace {

TEST(BuiltinWindow, DiffersFromTheDefaultsInExactlyElevenFields) {
    auto content = parse_url(builtin_values().content_address);
    ASSERT_TRUE(content.ok());
    // The spec comes from the parsed content address and is compared field by field with a
    // default-built WindowSpec.
    const WindowSpec spec = builtin_window_spec(*content);
    const WindowSpec defaults;

    EXPECT_EQ(spec.url, WindowUrl(ExternalUrl{*content}));
    EXPECT_EQ(spec.user_agent,
              "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like "
              "Gecko) Version/17.6 Safari/605.1.15");
    EXPECT_FALSE(spec.drag_drop_enabled);
    EXPECT_TRUE(spec.center);
    EXPECT_EQ(spec.width, 1180);
    EXPECT_EQ(spec.height, 800);
    EXPECT_EQ(spec.min_width, 420);
    EXPECT_EQ(spec.min_height, 600);
    EXPECT_EQ(spec.title, "오르반 Orvane");
    EXPECT_EQ(spec.title_bar_style, TitleBarStyle::Overlay);
    EXPECT_TRUE(spec.hidden_title);
    EXPECT_EQ(spec.label, "main");

    // Each of the eleven differs from its default, and with them put back nothing else does.
    WindowSpec reset = spec;
    int differing = 0;
    // Takes a pointer to a WindowSpec member, counts it if the built spec differs from the default
    // there, then copies the default into reset. Once all eleven are put back, reset equal to
    // defaults shows that no other field differs. A further field changed by builtin_window_spec
    // would fail that check.
    auto put_back = [&](auto member) {
        if (spec.*member != defaults.*member) ++differing;
        reset.*member = defaults.*member;
    };
    put_back(&WindowSpec::url);
    put_back(&WindowSpec::user_agent);
    put_back(&WindowSpec::drag_drop_enabled);
    put_back(&WindowSpec::center);
    put_back(&WindowSpec::width);
    put_back(&WindowSpec::height);
    put_back(&WindowSpec::min_width);
    put_back(&WindowSpec::min_height);
    put_back(&WindowSpec::title);
    put_back(&WindowSpec::title_bar_style);
    put_back(&WindowSpec::hidden_title);
    EXPECT_EQ(differing, 11);
    EXPECT_EQ(reset, defaults);
}

TEST(BuiltinWindow, AddressKindFollowsTheContentAddress) {
    BuiltinValues values = builtin_values();
    // A loopback http address still becomes an ExternalUrl window URL with its text unchanged.
    values.content_address = "http://127.0.0.1:8443/";
    auto config = build_shell_config(values);
    ASSERT_TRUE(config.ok());
    const WindowUrl& url = config->app.windows[0].url;
    EXPECT_EQ(window_url_text(url), "http://127.0.0.1:8443/");
    EXPECT_TRUE(std::holds_alternative<ExternalUrl>(url));

    // An address that does not parse makes the whole build fail.
    values.content_address = "not an address";
    EXPECT_FALSE(build_shell_config(values).ok());
}

// Everything that names the site follows the one content address.
TEST(BuiltinConfig, TheUpdateEndpointIsTheContentAddressesOwnManifest) {
    struct Case {
        const char* content_address;
        const char* endpoint;
    };
    const Case cases[] = {
        {"https://orvane.app/", "https://orvane.app/downloads/latest.json"},
        {"https://127.0.0.1:8443/", "https://127.0.0.1:8443/downloads/latest.json"},
        {"https://[::1]:8443/", "https://[::1]:8443/downloads/latest.json"},
        {"https://ORVANE.app:443", "https://orvane.app/downloads/latest.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content_address);
        BuiltinValues values = builtin_values();
        values.content_address = c.content_address;
        auto config = build_shell_config(values);
        ASSERT_TRUE(config.ok()) << config.error().message;
        auto settings = read_update_settings(config->service_settings.at("updater"));
        ASSERT_TRUE(settings.ok()) << settings.error().message;
        ASSERT_EQ(settings->endpoints.size(), 1u);
        EXPECT_EQ(settings->endpoints[0].href(), c.endpoint);
    }
}

TEST(BuiltinConfig, HoldsTheBuiltInValues) {
    const BuiltinValues values = builtin_values();
    auto built = build_shell_config(values);
    ASSERT_TRUE(built.ok()) << built.error().message;
    const ShellConfig& config = *built;

    EXPECT_EQ(config.product_name, "Orvane");
    EXPECT_EQ(config.version, "2.6.0");
    EXPECT_EQ(config.identifier, values.identifier);
    EXPECT_FALSE(config.identifier.empty());

    ASSERT_EQ(config.app.windows.size(), 1u);
    EXPECT_FALSE(config.app.private_api);
    EXPECT_TRUE(config.app.global_page_api);
    // Security equals a default SecuritySection, so the checks after it show what that default
    // holds.
    EXPECT_EQ(config.app.security, SecuritySection{});
    EXPECT_EQ(bridge_pattern_name(config.app.security.pattern), "brownfield");
    EXPECT_FALSE(config.app.security.freeze_prototype);
    EXPECT_FALSE(config.app.security.asset_scheme.enabled);

    ASSERT_TRUE(config.build.content_address.has_value());
    // The content address is kept as a parsed Url, and the single window points at it as an
    // ExternalUrl.
    const Url& content = std::get<Url>(*config.build.content_address);
    EXPECT_EQ(content.scheme, "https");
    EXPECT_EQ(content.path, "/");
    EXPECT_EQ(config.app.windows[0].url, WindowUrl(ExternalUrl{content}));
    EXPECT_FALSE(config.build.dev_address.has_value());

    EXPECT_EQ(
        config.bundle.icons,
        (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                  "icons/icon.icns", "icons/icon.ico", "icons/icon.png"}));
    EXPECT_FALSE(config.bundle.copyright.has_value());
    EXPECT_FALSE(config.bundle.publisher.has_value());
    EXPECT_EQ(config.bundle.macos.minimum_system_version, "10.13");
    EXPECT_EQ(config.bundle.macos.dmg, (DmgLayout{660, 400, {180, 170}, {480, 170}}));
}

TEST(BuiltinConfig, ServiceSettingsHoldOnlyTheUpdaterEntryItsReaderAccepts) {
    BuiltinValues values = builtin_values();
    // Overriding endpoints and pubkey pins their exact serialized form: compact JSON with
    // endpoints first and then pubkey.
    values.update_endpoints =
        std::vector<std::string>{"https://127.0.0.1:9443/downloads/latest.json"};
    values.update_pubkey = "PUBKEY";
    auto config = build_shell_config(values);
    ASSERT_TRUE(config.ok());
    ASSERT_EQ(config->service_settings.size(), 1u);
    const std::string& text = config->service_settings.at("updater");
    EXPECT_EQ(
        text,
        R"({"endpoints":["https://127.0.0.1:9443/downloads/latest.json"],"pubkey":"PUBKEY"})");

    // Reading the same text back gives the pubkey and a parsed endpoint whose path is the manifest
    // path.
    auto settings = read_update_settings(text);
    ASSERT_TRUE(settings.ok()) << settings.error().message;
    EXPECT_EQ(settings->pubkey, "PUBKEY");
    ASSERT_EQ(settings->endpoints.size(), 1u);
    EXPECT_EQ(settings->endpoints[0].path, "/downloads/latest.json");

    auto builtin = build_shell_config(builtin_values());
    ASSERT_TRUE(builtin.ok());
    auto builtin_settings = read_update_settings(builtin->service_settings.at("updater"));
    ASSERT_TRUE(builtin_settings.ok()) << builtin_settings.error().message;
    // The built-in pubkey is 152 characters long, and the built-in endpoint is the content
    // address's origin plus "/downloads/latest.json".
    EXPECT_EQ(builtin_settings->pubkey.size(), 152u);
    ASSERT_EQ(builtin_settings->endpoints.size(), 1u);
    EXPECT_EQ(builtin_settings->endpoints[0].origin() + builtin_settings->endpoints[0].path,
              std::get<Url>(*builtin->build.content_address).origin() + "/downloads/latest.json");
}

}  // namespace
}  // namespace orvane::config
