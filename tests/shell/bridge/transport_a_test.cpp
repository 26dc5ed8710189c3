/*
 * Drives the bridge's HTTP-style scheme transport through BridgeFixture, whose echo plugin answers
 * the say command. Each test sends a request with f.send or f.ipc_post and checks the status,
 * headers and body of the response. Together they fix the CORS headers on every answer, the order
 * in which header and body checks fail, how bodies are read by media type, and how handler
 * outcomes map to the Brelo-Response header. They also fix how origins are judged against the ACL,
 * and that a request with a wrong invoke key is held unanswered until its page navigates away.
 */
#include <gtest/gtest.h>

#include "support/bridge_fixture.hpp"

namespace orvane::shell {
namespace {

using testing::BridgeFixture;

class TransportA : public ::testing::Test {
  protected:
    void SetUp() override {
        // The default say handler echoes the JSON body, so a successful response body equals what
        // was posted.
        f.echo->handlers["say"] = [](host::CommandCall& call) {
            call.resolve(std::get<nlohmann::json>(call.body));
        };
    }
    BridgeFixture f;
};

// Every answer carries these two headers, including refusals and OPTIONS, so a page on any origin
// can read the Brelo-Response header.
void expect_cors(const host::SchemeResponse& response) {
    EXPECT_EQ(response.headers.get("Access-Control-Allow-Origin"), "*");
    EXPECT_EQ(response.headers.get("Access-Control-Expose-Headers"), "Brelo-Response");
}

TEST_F(TransportA, AnswersOptionsAndRefusesOtherMethods) {
    // A preflight OPTIONS gets 200 with Allow-Headers set to *. Any method other than POST and
    // OPTIONS gets 405 with a plain-text reason.
    auto options = f.send({"OPTIONS", "ipc://localhost/plugin%3Aecho%7Csay", {}, nullptr});
    ASSERT_TRUE(options);
    EXPECT_EQ(options->status, 200);
    EXPECT_EQ(options->headers.get("Access-Control-Allow-Headers"), "*");
    expect_cors(*options);

    auto get = f.send({"GET", "ipc://localhost/plugin%3Aecho%7Csay", {}, nullptr});
    ASSERT_TRUE(get);
    EXPECT_EQ(get->status, 405);
    EXPECT_EQ(get->headers.get("Content-Type"), "text/plain");
    EXPECT_EQ(get->body, "only POST and OPTIONS are allowed");
    expect_cors(*get);
}

TEST_F(TransportA, ReportsTheFirstFailingCheckInOrder) {
    struct Case {
        std::map<std::string, std::string> headers;
        std::string body;
        std::string message;
    };
    // This marker stands for a header left out of the request, as the missing-header messages
    // below show. Other entries replace the fixture's default headers.
    const std::string absent = "<absent>";
    // Each case breaks one thing, and the first leaves out both the key and Origin to show that
    // the key is checked first. The checks run in this order: invoke key, Origin, Brelo-Callback,
    // Brelo-Error, Content-Type, then the JSON body. A callback must be a decimal that fits in 32
    // unsigned bits: 4294967295 passes (see ReadsBodiesByMediaType), but 4294967296, -1 and an
    // empty value fail. Brelo-Error rejects 1.5, and a repeated JSON key is refused rather than
    // letting one value win.
    const Case cases[] = {
        {{{"Brelo-Invoke-Key", absent}, {"Origin", absent}},
         "{}",
         "missing Brelo-Invoke-Key header"},
        {{{"Brelo-Invoke-Key", "k\x01y"}}, "{}", "Brelo invoke key header value must be a string"},
        {{{"Origin", absent}}, "{}", "missing Origin header"},
        {{{"Origin", "https://s\x7fte.test"}}, "{}", "Origin header value must be a string"},
        {{{"Origin", "null"}}, "{}", "Origin header is not a valid URL"},
        {{{"Brelo-Callback", absent}}, "{}", "missing Brelo-Callback header"},
        {{{"Brelo-Callback", "1\x02"}}, "{}", "Brelo callback header value must be a string"},
        {{{"Brelo-Callback", "4294967296"}},
         "{}",
         "Brelo callback header value must be a numeric string"},
        {{{"Brelo-Callback", "-1"}}, "{}", "Brelo callback header value must be a numeric string"},
        {{{"Brelo-Callback", ""}}, "{}", "Brelo callback header value must be a numeric string"},
        {{{"Brelo-Error", absent}}, "{}", "missing Brelo-Error header"},
        {{{"Brelo-Error", "x\x03"}}, "{}", "Brelo error header value must be a string"},
        {{{"Brelo-Error", "1.5"}}, "{}", "Brelo error header value must be a numeric string"},
        {{{"Content-Type", "text/plain"}}, "hi", "content type text/plain is not implemented"},
        {{{"Content-Type", "not a type"}}, "{}", "unknown content type"},
        {{}, "{\"a\":1,\"a\":2}", "duplicate field `a`"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        auto response = f.send(f.ipc_post("plugin%3Aecho%7Csay", c.body, c.headers));
        ASSERT_TRUE(response);
        // Transport failures answer 500 with plain text. Handler rejections, by contrast, come
        // back with 200.
        EXPECT_EQ(response->status, 500);
        EXPECT_EQ(response->headers.get("Content-Type"), "text/plain");
        EXPECT_EQ(response->body, c.message);
        expect_cors(*response);
    }
}

TEST_F(TransportA, ReadsBodiesByMediaType) {
    std::optional<host::CommandCall> seen;
    f.echo->handlers["say"] = [&](host::CommandCall& call) {
        seen = call;
        call.resolve(nullptr);
    };
    // An empty body is read as an empty JSON object, and the largest 32-bit callback id is
    // accepted.
    f.send(f.ipc_post("plugin%3Aecho%7Csay", "", {{"Brelo-Callback", "4294967295"}}));
    ASSERT_TRUE(seen);
    EXPECT_EQ(std::get<nlohmann::json>(seen->body), nlohmann::json::object());

    seen.reset();
    // With no Content-Type the body is passed on as raw bytes, including a zero byte. The call is
    // attributed to the main webview and window.
    f.send(f.ipc_post("plugin%3Aecho%7Csay", std::string("\x00\xff", 2),
                      {{"Content-Type", "<absent>"}}));
    ASSERT_TRUE(seen && seen->raw());
    EXPECT_EQ(std::get<host::RawBody>(seen->body).bytes, std::string("\x00\xff", 2));
    EXPECT_EQ(seen->webview_label, "main");
    EXPECT_EQ(seen->window_label, "main");
}

TEST_F(TransportA, RepliesWithStatus200AndTheOutcomeInBreloResponse) {
    // Handler outcomes always travel with status 200, and Brelo-Response says ok or error.
    // Content-Type is application/json for JSON values and rejections, and
    // application/octet-stream for resolve_raw.
    auto ok = f.send(f.ipc_post("plugin%3Aecho%7Csay", "{\"x\":[1,2]}"));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 200);
    EXPECT_EQ(ok->headers.get("Brelo-Response"), "ok");
    EXPECT_EQ(ok->headers.get("Content-Type"), "application/json");
    EXPECT_EQ(ok->body, "{\"x\":[1,2]}");
    expect_cors(*ok);

    f.echo->handlers["say"] = [](host::CommandCall& call) { call.resolve_raw("\x01\x02"); };
    auto raw = f.send(f.ipc_post("plugin%3Aecho%7Csay", "{}"));
    EXPECT_EQ(raw->headers.get("Content-Type"), "application/octet-stream");
    EXPECT_EQ(raw->body, "\x01\x02");

    f.echo->handlers["say"] = [](host::CommandCall& call) { call.reject("no \"way\""); };
    auto failed = f.send(f.ipc_post("plugin%3Aecho%7Csay", "{}"));
    EXPECT_EQ(failed->status, 200);
    EXPECT_EQ(failed->headers.get("Brelo-Response"), "error");
    EXPECT_EQ(failed->headers.get("Content-Type"), "application/json");
    // A rejection message is sent as a JSON string, so its quotes arrive escaped.
    EXPECT_EQ(failed->body, "\"no \\\"way\\\"\"");
}

TEST_F(TransportA, DecidesAccessAndDispatchesWithTheRefusalTexts) {
    struct Case {
        std::string path;
        std::string origin;
        std::string failure;  // empty: success
    };
    const Case cases[] = {
        {"plugin%3Aecho%7Csay", "https://site.test", ""},
        {"plugin:echo|say", "https://site.test:443", ""},
        {"plugin%3Aecho%7Csay", "https://site.test:8443",
         "Command plugin:echo|say not allowed by ACL"},
        {"plugin%3Aecho%7Csay", "http://site.test", "Command plugin:echo|say not allowed by ACL"},
        {"plugin%3Aecho%7Csay", "https://other.test", "Command plugin:echo|say not allowed by ACL"},
        // Origins that only look like the site's, and the site's own in other spellings.
        {"plugin%3Aecho%7Csay", "https://site.test.attacker.test",
         "Command plugin:echo|say not allowed by ACL"},
        {"plugin%3Aecho%7Csay", "https://site.test.", "Command plugin:echo|say not allowed by ACL"},
        {"plugin%3Aecho%7Csay", "https://SITE.test", ""},
        {"plugin%3Aecho%7Csay", "https://sit%65.test:0443", ""},
        {"plugin%3Aecho%7Cshout", "https://site.test",
         "Command plugin:echo|shout not allowed by ACL"},
        {"plugin%3Atray%7Cnew", "https://site.test", "plugin tray not found"},
        {"plugin%3Aecho%7Cabsent", "https://site.test", "Command absent not found"},
        {"app_command", "https://site.test", "Command app_command not found"},
        {"app_command", "https://other.test", "Command app_command not allowed by ACL"},
        {"plugin%3A__BRELO_CHANNEL__%7Cfetch", "https://other.test", "missing channel id header"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " from " + c.origin);
        auto response = f.send(f.ipc_post(c.path, "{}", {{"Origin", c.origin}}));
        ASSERT_TRUE(response);
        EXPECT_EQ(response->headers.get("Brelo-Response"), c.failure.empty() ? "ok" : "error");
        if (!c.failure.empty()) {
            // Refusal texts arrive as JSON strings, hence the added quotes.
            EXPECT_EQ(response->body, "\"" + c.failure + "\"");
        }
    }
}

TEST_F(TransportA, AWrongKeyIsNeverAnsweredAndIsHeldOnlyUntilThePageGoes) {
    ::testing::internal::CaptureStderr();
    // The request goes straight to the backend, so the test keeps the response slot and can see it
    // stay empty after pumping.
    auto slot = f.h.backend->scheme_request(
        "main", "ipc",
        f.ipc_post("plugin%3Aecho%7Csay", "{}", {{"Brelo-Invoke-Key", "forged-key"}}));
    f.h.backend->pump();
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(slot->get());
    // forged-key is 10 bytes long. The log gives only the wrong key's length, never the expected
    // key, and it writes exactly one line.
    EXPECT_NE(err.find("received a value of 10 bytes"), std::string::npos) << err;
    EXPECT_EQ(err.find(testing::kTestInvokeKey), std::string::npos);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    // The unanswered request is kept per webview. It is released, still unanswered, once that
    // webview navigates.
    EXPECT_EQ(f.bridge->held_requests("main"), 1u);

    f.h.backend->navigate("main", "https://site.test/next");
    EXPECT_EQ(f.bridge->held_requests("main"), 0u);
    EXPECT_FALSE(slot->get());
}

}  // namespace
}  // namespace orvane::shell
