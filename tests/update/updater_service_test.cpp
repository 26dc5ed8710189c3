/*
 * Checks UpdaterService::setup. It hands the raw settings JSON to the injected reader and builds
 * an UpdateServiceState from the reader's settings plus the options. It registers that state in
 * the app and refuses plain-http endpoints unless the dangerous switch is on. Each case gets its
 * own headless app, so registered state never carries over.
 */
#include "update/updater_service.hpp"

#include <gtest/gtest.h>

#include "host/command.hpp"
#include "support/headless_app.hpp"

namespace orvane::update {
namespace {

// One endpoint and a fixed pubkey; the switch defaults to off.
config::UpdateSettings settings_with(std::string_view endpoint, bool insecure = false) {
    config::UpdateSettings settings;
    settings.endpoints = {*parse_url(endpoint)};
    settings.pubkey = "cHVia2V5";
    settings.dangerous_insecure_transport_protocol = insecure;
    return settings;
}

UpdateServiceOptions options() {
    UpdateServiceOptions o;
    o.current_version = *parse_semver("2.6.0");
    // This path is only compared against the registered state.
    o.ca_file = "/tmp/test-ca.pem";
    return o;
}

TEST(UpdaterService, SetUpRegistersTheStateFromTheSettings) {
    testing::HeadlessApp h;
    std::string seen;
    UpdaterService service(
        [&](std::string_view json) -> Result<config::UpdateSettings> {
            seen = json;
            return settings_with("https://orvane.app/downloads/latest.json");
        },
        options());
    EXPECT_EQ(service.name(), "updater");
    ASSERT_TRUE(service.setup(*h.app, R"({"pubkey": "cHVia2V5"})"));
    // The reader sees the text exactly as it was given to setup.
    EXPECT_EQ(seen, R"({"pubkey": "cHVia2V5"})");

    auto state = h.app->state<UpdateServiceState>();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->settings.endpoints.front().href(), "https://orvane.app/downloads/latest.json");
    EXPECT_EQ(state->current_version.to_string(), "2.6.0");
    EXPECT_EQ(state->ca_file, "/tmp/test-ca.pem");
    // Fields the options leave unset stay empty in the state.
    EXPECT_FALSE(state->target_override);
    EXPECT_FALSE(state->version_test);
    EXPECT_TRUE(state->headers.empty());

    host::CommandCall call;
    call.command = "check";
    // handle_command returns false for a check call.
    EXPECT_FALSE(service.handle_command(*h.app, call));
}

TEST(UpdaterService, SetUpFailsOnBadSettingsOrAnInsecureEndpoint) {
    struct Case {
        const char* what;
        Result<config::UpdateSettings> settings;
        std::optional<std::string> error;
    };
    const Case cases[] = {
        {"reader error", Error{"missing field `pubkey`"}, "missing field `pubkey`"},
        {"http endpoint", settings_with("http://orvane.app/latest.json"),
         "The configured updater endpoint must use a secure protocol like `https`."},
        {"http with the dangerous switch", settings_with("http://orvane.app/latest.json", true),
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::HeadlessApp h;
        UpdaterService service([&](std::string_view) { return c.settings; }, options());
        auto status = service.setup(*h.app, "{}");
        if (c.error) {
            ASSERT_FALSE(status);
            EXPECT_EQ(status.error().message, *c.error);
            // On failure no state is registered.
            EXPECT_FALSE(h.app->state<UpdateServiceState>());
        } else {
            EXPECT_TRUE(status);
            EXPECT_TRUE(h.app->state<UpdateServiceState>());
        }
    }
}

}  // namespace
}  // namespace orvane::update
