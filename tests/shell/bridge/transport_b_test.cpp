/*
 * Tests the script-message transport, where the page posts a JSON message and the bridge answers
 * by evaluating script in the page. A success calls runCallback with the callback id, and a
 * failure calls it with the error id; with the message helper these ids are 21 and 22, as the
 * expectations show. Further tests cover attribution by the main frame's address, console errors
 * for unreadable messages, and silence on a wrong key. The last ones cover the switch to
 * JSON.parse for long object and array replies, and the escaping of line separators.
 */
#include <gtest/gtest.h>

#include "support/bridge_fixture.hpp"

namespace orvane::shell {
namespace {

using nlohmann::json;
using testing::BridgeFixture;
using testing::in_document;

// Builds a message with the fixture's valid invoke key unless the caller passes another one.
std::string message(const std::string& cmd, const json& payload,
                    const std::string& key = testing::kTestInvokeKey) {
    return testing::ipc_message(cmd, payload, key);
}

TEST(TransportB, RepliesByEvaluatingRunCallbackWithTheCallbackOrErrorId) {
    BridgeFixture f;
    f.echo->handlers["say"] = [](host::CommandCall& call) {
        call.resolve(std::get<json>(call.body));
    };
    f.h.backend->script_message("main", "ipc", message("plugin:echo|say", {{"a", 1}}));
    EXPECT_EQ(f.take_scripts(), std::vector<std::string>{in_document(
                                    "window.__BRELO_INTERNALS__.runCallback(21, {\"a\":1})")});

    f.h.backend->script_message("main", "ipc", message("plugin:echo|shout", {}));
    EXPECT_EQ(f.take_scripts(),
              std::vector<std::string>{in_document("window.__BRELO_INTERNALS__.runCallback(22, "
                                                   "\"Command plugin:echo|shout not allowed by "
                                                   "ACL\")")});

    f.echo->handlers["say"] = [](host::CommandCall& call) {
        call.resolve_raw(std::string("\x00\x7f\xff", 3));
    };
    f.h.backend->script_message("main", "ipc", message("plugin:echo|say", {}));
    // Raw bytes reach the page as an array of byte values, here 0, 127 and 255.
    EXPECT_EQ(f.take_scripts(), std::vector<std::string>{in_document(
                                    "window.__BRELO_INTERNALS__.runCallback(21, [0,127,255])")});
}

TEST(TransportB, AttributesTheMessageToTheMainFrameAddress) {
    BridgeFixture f;
    f.echo->handlers["say"] = [](host::CommandCall& call) { call.resolve(true); };
    // The origin comes from the webview's current address, so moving it to another site makes the
    // ACL refuse the same command, answered on error id 22.
    f.h.backend->webview("main")->url_ = "https://other.test/";
    f.h.backend->script_message("main", "ipc", message("plugin:echo|say", {}));
    EXPECT_EQ(f.take_scripts(),
              std::vector<std::string>{in_document("window.__BRELO_INTERNALS__.runCallback(22, "
                                                   "\"Command plugin:echo|say not allowed by "
                                                   "ACL\")")});
}

TEST(TransportB, AnUnreadableMessageLogsInThePageAndGetsNoReply) {
    BridgeFixture f;
    // Each text fails in a different way: not JSON, a missing cmd, a negative callback, no
    // payload, a header name with a space, a header value with a newline, or a repeated key. Each
    // one yields a single console.error call and no runCallback.
    const std::string cases[] = {
        "not json",
        R"({"callback":1,"error":2,"payload":{},"__BRELO_INVOKE_KEY__":"k"})",
        R"({"cmd":"x","callback":-1,"error":2,"payload":{},"__BRELO_INVOKE_KEY__":"k"})",
        R"({"cmd":"x","callback":1,"error":2,"__BRELO_INVOKE_KEY__":"k"})",
        R"({"cmd":"x","callback":1,"error":2,"payload":{},"options":{"headers":{"bad name":"v"}},"__BRELO_INVOKE_KEY__":"k"})",
        R"({"cmd":"x","callback":1,"error":2,"payload":{},"options":{"headers":{"n":"a\nb"}},"__BRELO_INVOKE_KEY__":"k"})",
        R"({"cmd":"x","cmd":"y","callback":1,"error":2,"payload":{},"__BRELO_INVOKE_KEY__":"k"})",
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(text);
        f.h.backend->script_message("main", "ipc", text);
        auto scripts = f.take_scripts();
        ASSERT_EQ(scripts.size(), 1u);
        EXPECT_TRUE(scripts[0].starts_with("console.error(\"")) << scripts[0];
        EXPECT_TRUE(scripts[0].ends_with("\")"));
    }
}

TEST(TransportB, AWrongKeyGetsNothingAtAll) {
    BridgeFixture f;
    f.echo->handlers["say"] = [](host::CommandCall& call) { call.resolve(true); };
    ::testing::internal::CaptureStderr();
    f.h.backend->script_message("main", "ipc", message("plugin:echo|say", {}, "wrong"));
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(f.take_scripts().empty());
    // wrong is 5 bytes. The only trace is a stderr line giving the key's length, and no script
    // runs in the page.
    EXPECT_NE(err.find("received a value of 5 bytes"), std::string::npos) << err;
}

TEST(TransportB, LongObjectAndArrayRepliesGoThroughJsonParse) {
    BridgeFixture f;
    std::string reply_text;
    f.echo->handlers["say"] = [&](host::CommandCall& call) {
        call.responder->reply(host::Reply::json_text(reply_text));
    };
    // Builds a one-string JSON array exactly length bytes long: two bracket-and-quote characters
    // on each side plus length minus 4 letters. For example, padded_array(10241) holds 10237
    // letters.
    auto padded_array = [](size_t length) { return "[\"" + std::string(length - 4, 'a') + "\"]"; };
    struct Case {
        std::string text;
        bool through_parse;
    };
    // Arrays and objects longer than 10240 bytes are wrapped in JSON.parse with a single-quoted
    // literal, while 10240 itself stays literal. A 20000-letter plain string never switches.
    const Case cases[] = {
        {padded_array(10240), false},
        {padded_array(10241), true},
        {"\"" + std::string(20000, 'a') + "\"", false},
        {"{\"k\":\"" + std::string(10240, 'b') + "\",\"q\":\"it's\"}", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.size());
        reply_text = c.text;
        f.h.backend->script_message("main", "ipc", message("plugin:echo|say", {}));
        auto scripts = f.take_scripts();
        ASSERT_EQ(scripts.size(), 1u);
        const std::string call = in_document("window.__BRELO_INTERNALS__.runCallback(21, ");
        // in_document adds two characters after its text, which the suffix check shows to be a
        // space and a brace. Dropping them leaves the script up to the reply value.
        const std::string prefix = call.substr(0, call.size() - 2);
        const std::string suffix = ") }";
        ASSERT_TRUE(scripts[0].starts_with(prefix));
        ASSERT_TRUE(scripts[0].ends_with(suffix));
        std::string value =
            scripts[0].substr(prefix.size(), scripts[0].size() - prefix.size() - suffix.size());
        if (c.through_parse) {
            EXPECT_TRUE(value.starts_with("JSON.parse('"));
            // Inside the single-quoted literal, the apostrophe of it's is escaped, so the raw text
            // no longer appears.
            EXPECT_EQ(value.find("it's"), std::string::npos);  // the quote is escaped
        } else {
            EXPECT_EQ(value, c.text);
        }
    }
}

TEST(TransportB, LineSeparatorsInRepliesAreEscaped) {
    BridgeFixture f;
    f.echo->handlers["say"] = [](host::CommandCall& call) { call.resolve("a\u2028b\u2029c"); };
    f.h.backend->script_message("main", "ipc", message("plugin:echo|say", {}));
    EXPECT_EQ(f.take_scripts(),
              std::vector<std::string>{in_document(
                  "window.__BRELO_INTERNALS__.runCallback(21, \"a\\u2028b\\u2029c\")")});
}

}  // namespace
}  // namespace orvane::shell
