/*
 * Checks read_update_settings, which parses the updater's JSON settings into UpdateSettings or
 * returns one error message. pubkey is the only required field. Every other key accepts a
 * camelCase and a kebab-case spelling, unknown keys are skipped whatever their shape, and
 * endpoints are parsed as URLs. The refusal table pins the exact messages for missing, duplicate
 * and mistyped fields.
 */
#include "config/update_settings.hpp"

#include <string>

#include <gtest/gtest.h>

namespace orvane::config {
namespace {

TEST(UpdateSettings, OnlyPubkeyGivesNoEndpointsAndEverySwitchOff) {
    auto settings = read_update_settings(R"({"pubkey":"KEY"})");
    ASSERT_TRUE(settings.ok()) << settings.error().message;
    UpdateSettings expected;
    expected.pubkey = "KEY";
    // Comparing with a default-constructed value plus pubkey shows that every other field keeps
    // its default: no endpoints, no windows block and every switch false.
    EXPECT_EQ(*settings, expected);
    EXPECT_TRUE(settings->endpoints.empty());
    EXPECT_FALSE(settings->windows.has_value());
}

TEST(UpdateSettings, ReadsEveryKeyInEitherSpellingAndIgnoresOthers) {
    // Spellings are mixed on purpose. "other" inside windows and someFutureKey at the top level
    // must be skipped without error, even with a nested value.
    auto settings = read_update_settings(R"({
        "endpoints": ["https://Example.com/downloads/latest.json", "http://127.0.0.1:9/u"],
        "pubkey": "KEY",
        "windows": {"installerArgs": ["/S"], "installMode": "quiet", "other": 1},
        "dangerous-insecure-transport-protocol": true,
        "dangerousAcceptInvalidCerts": true,
        "dangerous-accept-invalid-hostnames": true,
        "requireSignedVersion": true,
        "allow-downgrades": true,
        "someFutureKey": {"nested": [1, 2]}
    })");
    ASSERT_TRUE(settings.ok()) << settings.error().message;
    ASSERT_EQ(settings->endpoints.size(), 2u);
    // Endpoints are stored as parsed URLs, so the host comes back lower-cased; the second endpoint
    // keeps its explicit port 9.
    EXPECT_EQ(settings->endpoints[0].href(), "https://example.com/downloads/latest.json");
    EXPECT_EQ(settings->endpoints[1].port, 9);
    ASSERT_TRUE(settings->windows.has_value());
    EXPECT_EQ(settings->windows->installer_args, std::vector<std::string>{"/S"});
    EXPECT_EQ(settings->windows->install_mode, "quiet");
    EXPECT_TRUE(settings->dangerous_insecure_transport_protocol);
    EXPECT_TRUE(settings->dangerous_accept_invalid_certs);
    EXPECT_TRUE(settings->dangerous_accept_invalid_hostnames);
    EXPECT_TRUE(settings->require_signed_version);
    EXPECT_TRUE(settings->allow_downgrades);

    auto windows_default = read_update_settings(R"({"pubkey":"K","windows":{}})");
    ASSERT_TRUE(windows_default.ok()) << windows_default.error().message;
    EXPECT_EQ(windows_default->windows, WindowsInstallerSettings{});
    // An empty windows object still yields a windows block, equal to the default one with install
    // mode "passive".
    EXPECT_EQ(windows_default->windows->install_mode, "passive");
}

TEST(UpdateSettings, Refusals) {
    struct Case {
        const char* json;
        const char* error;  // nullptr: any error
    };
    const Case cases[] = {
        {R"({"endpoints":["https://a.example/"],"allowDowngrades":true})",
         "missing field `pubkey`"},
        {"{}", "missing field `pubkey`"},
        {R"({"pubkey":"K","allowDowngrades":true,"allow-downgrades":true})",
         "duplicate field `allowDowngrades`"},
        {R"({"pubkey":"K","pubkey":"L"})", "duplicate field `pubkey`"},
        {R"({"pubkey":"K","require-signed-version":true,"requireSignedVersion":false})",
         "duplicate field `requireSignedVersion`"},
        {R"({"pubkey":5})", "invalid type: integer `5`, expected a string"},
        {R"({"pubkey":null})", "invalid type: null, expected a string"},
        {R"({"pubkey":"K","allowDowngrades":"yes"})",
         "invalid type: string \"yes\", expected a boolean"},
        {R"({"pubkey":"K","endpoints":"https://a.example/"})",
         "invalid type: string \"https://a.example/\", expected a sequence"},
        {R"({"pubkey":"K","endpoints":[1]})", "invalid type: integer `1`, expected a string"},
        {R"({"pubkey":"K","endpoints":["downloads/latest.json"]})", nullptr},
        {R"({"pubkey":"K","windows":{"installMode":"silent"}})",
         "unknown variant `silent`, expected one of `basicUi`, `quiet`, `passive`"},
        {R"(["pubkey"])", "invalid type: sequence, expected struct UpdateSettings"},
        {R"({"pubkey":"K")", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto settings = read_update_settings(c.json);
        ASSERT_FALSE(settings.ok());
        if (c.error) {
            EXPECT_EQ(settings.error().message, c.error);
        }
    }
}

}  // namespace
}  // namespace orvane::config
