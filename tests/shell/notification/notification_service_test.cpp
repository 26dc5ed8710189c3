#include "shell/notification/notification_service.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "shell/notification/notification_script.hpp"
#include "support/headless_app.hpp"

namespace orvane::shell {
namespace {

using host::NotifyCall;
using host::Reply;
using nlohmann::json;

class RecordingResponder : public host::Responder {
  public:
    void reply(Reply reply) override {
        std::lock_guard lock(mutex_);
        replies_.push_back(std::move(reply));
    }
    std::vector<Reply> replies() const {
        std::lock_guard lock(mutex_);
        return replies_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<Reply> replies_;
};

class NotificationServiceTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(service.setup(*h.app, "").ok()); }

    struct Sent {
        bool handled;
        std::vector<Reply> replies;
    };
    Sent send(const std::string& command, std::variant<json, host::RawBody> body = json::object()) {
        auto responder = std::make_shared<RecordingResponder>();
        host::CommandCall call;
        call.command = command;
        call.body = std::move(body);
        call.webview_label = call.window_label = "main";
        call.responder = responder;
        bool handled = service.handle_command(*h.app, call);
        return {handled, responder->replies()};
    }

    // Delivery runs on a blocking worker: wait for it to reach the notifier, with a deadline.
    std::vector<NotifyCall> wait_for_notifications(size_t count) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        auto calls = h.backend->recording_notifier().calls();
        while (calls.size() < count && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            calls = h.backend->recording_notifier().calls();
        }
        return calls;
    }

    testing::HeadlessApp h;
    NotificationService service{"Orvane", "app.orvane.desktop"};
};

NotifyCall expected_call(std::string summary, std::string body,
                         std::map<std::string, NotifyCall::Hint> sound) {
    NotifyCall call;
    call.app_name = "Orvane";
    call.summary = std::move(summary);
    call.body = std::move(body);
    call.hints = std::move(sound);
    call.hints["desktop-entry"] = std::string("app.orvane.desktop");
    call.replaces_id = 0;
    call.expire_timeout = -1;
    return call;
}

TEST(NotificationScript, IsRenderedWithTheWindowsSwitchOff) {
    const std::string_view token = "__TEMPLATE_windows__";
    const std::string_view source = embedded::notification_js;
    auto first = source.find(token);
    ASSERT_NE(first, std::string_view::npos);
    EXPECT_EQ(source.find(token, first + 1), std::string_view::npos) << "token given twice";

    std::string rendered = render_notification_script();
    EXPECT_EQ(rendered.find(token), std::string::npos);
    EXPECT_EQ(rendered.find("__TEMPLATE"), std::string::npos);
    EXPECT_EQ(rendered, std::string(source.substr(0, first)) + "false" +
                            std::string(source.substr(first + token.size())));
}

TEST_F(NotificationServiceTest, GivesTheRenderedScriptForTheMainFrameOnly) {
    auto script = service.page_script();
    ASSERT_TRUE(script.has_value());
    EXPECT_EQ(script->text, render_notification_script());
    EXPECT_TRUE(script->main_frame_only);
    EXPECT_EQ(service.name(), "notification");
}

TEST_F(NotificationServiceTest, SetupRegistersTheApplicationHandle) {
    auto state = h.app->state<NotificationState>();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->app.lock(), h.app);
}

TEST_F(NotificationServiceTest, AnswersThePermissionCommandsWithFixedValues) {
    struct Case {
        const char* command;
        json answer;
    };
    const Case cases[] = {
        {"is_permission_granted", true},
        {"request_permission", "granted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        auto sent = send(c.command);
        EXPECT_TRUE(sent.handled);
        ASSERT_EQ(sent.replies.size(), 1u);
        EXPECT_EQ(sent.replies[0].kind, Reply::Kind::Json);
        EXPECT_EQ(sent.replies[0].data, c.answer.dump());
    }
}

TEST_F(NotificationServiceTest, LeavesEveryOtherCommandUnhandledAndUnanswered) {
    for (const char* command :
         {"cancel", "register_listener", "get_active", "permission_state", "show", "batch", ""}) {
        SCOPED_TRACE(command);
        auto sent = send(command);
        EXPECT_FALSE(sent.handled);
        EXPECT_TRUE(sent.replies.empty());
    }
}

TEST_F(NotificationServiceTest, DeliversEachNotificationAsItsDesktopCall) {
    const std::map<std::string, NotifyCall::Hint> silent{{"suppress-sound", true}};
    auto sound = [](std::string name) {
        return std::map<std::string, NotifyCall::Hint>{{"sound-name", std::move(name)}};
    };
    struct Case {
        const char* options;
        NotifyCall expected;
    };
    const Case cases[] = {
        {R"({"title":"Hello","body":"World"})", expected_call("Hello", "World", silent)},
        {R"({"body":"World"})", expected_call("Orvane", "World", silent)},
        {R"({"title":null,"body":null})", expected_call("Orvane", "", silent)},
        {R"({"title":""})", expected_call("", "", silent)},
        {R"({})", expected_call("Orvane", "", silent)},
        {R"({"title":"T","sound":"NSUserNotificationDefaultSoundName"})",
         expected_call("T", "", sound("message-new-instant"))},
        {R"({"title":"T","sound":"Glass"})", expected_call("T", "", sound("Glass"))},
        {R"({"title":"T","sound":""})", expected_call("T", "", silent)},
        {R"({"title":"<b>T</b> & co","body":"<a href=\"https://x.test/\">go</a> <img src=\"y.png\"/> &amp; \"q\" 'a'"})",
         expected_call("<b>T</b> & co",
                       "&lt;a href=\"https://x.test/\"&gt;go&lt;/a&gt; &lt;img src=\"y.png\"/&gt; "
                       "&amp;amp; \"q\" 'a'",
                       silent)},
        {R"({"title":"T","id":7,"icon":"face-smile","largeIcon":"x","silent":true,"extra":{"a":1},
             "attachments":[{"id":"a","url":"file:///x"}],"inboxLines":["l"],"unknown":[1]})",
         expected_call("T", "", silent)},
    };
    size_t delivered = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        auto sent = send("notify", json{{"options", json::parse(c.options)}});
        EXPECT_TRUE(sent.handled);
        ASSERT_EQ(sent.replies.size(), 1u);
        EXPECT_EQ(sent.replies[0].kind, Reply::Kind::Json);
        EXPECT_EQ(sent.replies[0].data, "null");
        auto calls = wait_for_notifications(++delivered);
        ASSERT_EQ(calls.size(), delivered);
        EXPECT_EQ(calls.back(), c.expected);
    }
}

TEST_F(NotificationServiceTest, TwoNotificationsWithOneIdAreBothNew) {
    send("notify", json{{"options", {{"id", 1}, {"title", "a"}}}});
    send("notify", json{{"options", {{"id", 1}, {"title", "b"}}}});
    auto calls = wait_for_notifications(2);
    ASSERT_EQ(calls.size(), 2u);
    for (const auto& call : calls)
        EXPECT_EQ(call.replaces_id, 0u);
}

TEST_F(NotificationServiceTest, AFailingNotifierStillAnswersThePage) {
    h.backend->recording_notifier().fail_with = "no notification server";
    auto sent = send("notify", json{{"options", {{"title", "a"}}}});
    ASSERT_EQ(sent.replies.size(), 1u);
    EXPECT_EQ(sent.replies[0].data, "null");
    EXPECT_EQ(wait_for_notifications(1).size(), 1u);
}

TEST_F(NotificationServiceTest, RefusesBadArgumentsAndShowsNothing) {
    struct Case {
        std::variant<json, host::RawBody> body;
        const char* message;
    };
    const Case cases[] = {
        {host::RawBody{"\x01\x02"},
         "command notify expected a value for key options but the IPC call used a bytes payload"},
        {json::object(), "command notify missing required key options"},
        {json::array({1}), "command notify missing required key options"},
        {json{{"options", "hello"}},
         "invalid args `options` for command `notify`: invalid type: string \"hello\", expected "
         "an object"},
        {json{{"options", nullptr}},
         "invalid args `options` for command `notify`: invalid type: null, expected an object"},
        {json{{"options", {{"title", 5}}}},
         "invalid args `options` for command `notify`: invalid type: integer `5`, expected a "
         "string for member `title`"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        auto sent = send("notify", c.body);
        EXPECT_TRUE(sent.handled);
        ASSERT_EQ(sent.replies.size(), 1u);
        EXPECT_EQ(sent.replies[0].kind, Reply::Kind::Failure);
        EXPECT_EQ(sent.replies[0].data, json(c.message).dump());
    }
    // A good notification after the refused ones is the only one delivered.
    send("notify", json{{"options", {{"title", "after"}}}});
    auto calls = wait_for_notifications(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].summary, "after");
}

TEST_F(NotificationServiceTest, NotifyIsAnsweredBeforeASlowServerTakesTheNotification) {
    std::promise<void> server_answers;
    h.backend->recording_notifier().hold = server_answers.get_future().share();
    auto sent = send("notify", json{{"options", {{"title", "slow"}}}});
    ASSERT_TRUE(sent.handled);
    ASSERT_EQ(sent.replies.size(), 1u);  // answered while the delivery still waits
    EXPECT_EQ(sent.replies[0].data, "null");
    EXPECT_TRUE(h.backend->recording_notifier().calls().empty());
    server_answers.set_value();
    EXPECT_EQ(wait_for_notifications(1).size(), 1u);
}

}  // namespace
}  // namespace orvane::shell
