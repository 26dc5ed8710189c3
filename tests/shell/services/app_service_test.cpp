/*
 * Drives AppService through the test host's call path. It checks the reply to each identity and
 * ability command, and checks that the commands the service leaves to others come back as not
 * handled.
 */
#include "shell/services/app_service.hpp"

#include <gtest/gtest.h>

#include "support/headless_app.hpp"
#include "support/service_call.hpp"

namespace orvane::shell {
namespace {

using namespace orvane::testing;

TEST(AppService, IdentityAndAbilities) {
    HeadlessApp h;
    int bundle_reads = 0;
    // The bundle type comes from this callback, and the counter records how often the service
    // calls it.
    AppService service("Orvane", "2.6.0", "app.orvane.desktop", [&] {
        ++bundle_reads;
        return std::string("app");
    });
    struct Case {
        std::string command, expected;
    };
    // brelo_version is answered even though it is not one of the constructor's arguments.
    const Case cases[] = {
        {"name", ok(R"("Orvane")")},
        {"version", ok(R"("2.6.0")")},
        {"brelo_version", ok(R"("2.12.1")")},
        {"identifier", ok(R"("app.orvane.desktop")")},
        {"bundle_type", ok(R"("app")")},
        {"supports_multiple_windows", ok("true")},
        {"register_listener", kNotHandled},
        {"remove_listener", kNotHandled},
        {"exit", kNotHandled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(outcome_text(call_service(*h.app, service, {c.command})), c.expected);
    }
    // After every case, including the one bundle_type call, the callback has run exactly once.
    EXPECT_EQ(bundle_reads, 1);
    // Commands without arguments ignore the body, raw or not.
    EXPECT_EQ(outcome_text(call_service(*h.app, service, {"name", host::RawBody{"x"}})),
              ok(R"("Orvane")"));
}

}  // namespace
}  // namespace orvane::shell
