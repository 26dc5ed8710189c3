/*
 * Tests NotificationService, which answers the notification plugin's commands and hands each
 * notify call to a worker thread that delivers it to the desktop notifier. The fixture sets the
 * service up on a headless app, sends commands through a recording responder, and polls the
 * backend's recording notifier until deliveries arrive. The tests fix the rendered page script,
 * the fixed permission answers, how options become desktop calls, and how bad arguments are
 * refused. They also fix that notify is answered before delivery, that a bounded queue drops the
 * newest, that exit drops what waits, and when the body is escaped.
 */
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

// Collects replies under a mutex, so a reply from another thread is recorded without a race, and
// replies() returns a consistent copy.
class RecordingResponder : public host::CallResponder {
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
    // Builds a call from the main webview and window, then runs handle_command. Returns whether
    // the service took the command, with the replies given by the time it returned.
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
        // Polls each millisecond for up to 10 seconds and returns whatever has arrived. A missing
        // delivery then shows as a wrong count in the caller's assertion instead of a hang.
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

// Every expected call names the app Orvane and points the desktop-entry hint at the application
// id. Its replaces_id is 0 and its expire_timeout is -1; the sound hints vary by case.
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
    // The template token must occur exactly once. Rendering replaces it with false and leaves no
    // other __TEMPLATE token behind.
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
    // setup stores a weak handle to the app in NotificationState, which must lock back to this
    // same app.
    auto state = h.app->state<NotificationState>();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->app.lock(), h.app);
}

TEST_F(NotificationServiceTest, AnswersThePermissionCommandsWithFixedValues) {
    struct Case {
        const char* command;
        json answer;
    };
    // Both permission commands get fixed answers: granted is true and the request yields granted.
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
    // Commands the service does not implement make handle_command return false and get no reply.
    // The empty command name is one of them.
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
    // A missing or null title falls back to the app name, but an empty title is kept. No sound or
    // an empty sound sets suppress-sound; the default sound name maps to message-new-instant, and
    // other names pass through. The body has <, > and & escaped while quotes stay, and the title
    // is never escaped. Options with no desktop counterpart, such as id, icon or attachments,
    // leave the call unchanged.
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
        // notify replies null at once, and delivery happens later on the worker, so the growing
        // count of calls is awaited.
        auto calls = wait_for_notifications(++delivered);
        ASSERT_EQ(calls.size(), delivered);
        EXPECT_EQ(calls.back(), c.expected);
    }
}

TEST_F(NotificationServiceTest, TwoNotificationsWithOneIdAreBothNew) {
    // The page's id is not used as replaces_id, so both calls appear as new notifications.
    send("notify", json{{"options", {{"id", 1}, {"title", "a"}}}});
    send("notify", json{{"options", {{"id", 1}, {"title", "b"}}}});
    auto calls = wait_for_notifications(2);
    ASSERT_EQ(calls.size(), 2u);
    for (const auto& call : calls)
        EXPECT_EQ(call.replaces_id, 0u);
}

TEST_F(NotificationServiceTest, AFailingNotifierStillAnswersThePage) {
    // The notifier fails after the reply has gone, so the page still gets null and the failed
    // attempt is still recorded.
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
    // A bytes payload, a body without options, non-object options and a badly typed member are all
    // refused with a Failure reply. Its data is the message as a JSON string, and the command
    // still counts as handled.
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
    // The notifier blocks on this shared future, so the reply can be seen to arrive while nothing
    // has been delivered yet.
    h.backend->recording_notifier().hold = server_answers.get_future().share();
    auto sent = send("notify", json{{"options", {{"title", "slow"}}}});
    ASSERT_TRUE(sent.handled);
    ASSERT_EQ(sent.replies.size(), 1u);  // answered while the delivery still waits
    EXPECT_EQ(sent.replies[0].data, "null");
    EXPECT_TRUE(h.backend->recording_notifier().calls().empty());
    server_answers.set_value();
    EXPECT_EQ(wait_for_notifications(1).size(), 1u);
}

// A service whose worker is held by a slow server: its first notification is being delivered
// and the rest wait.
class HeldNotificationServiceTest : public NotificationServiceTest {
  protected:
    // Makes the recording notifier block until answer() runs. answer may run only once per test,
    // since a promise's value can be set only once.
    void hold_server() {
        h.backend->recording_notifier().hold = server_answers.get_future().share();
    }
    void answer() { server_answers.set_value(); }
    // The worker has taken the first notification (it asks the capabilities first).
    void wait_until_delivering() {
        // Uses the same 10-second, 1-millisecond poll as wait_for_notifications, keyed on the
        // capability query the worker makes before it delivers.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (h.backend->recording_notifier().capability_queries() == 0 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::vector<std::string> summaries(const std::vector<NotifyCall>& calls) {
        std::vector<std::string> out;
        for (const auto& call : calls)
            out.push_back(call.summary);
        return out;
    }
    std::promise<void> server_answers;
};

TEST_F(HeldNotificationServiceTest, AFloodIsDeliveredInOrderAndWhatDoesNotFitIsDropped) {
    // A service that lets 3 notifications wait behind the one being delivered.
    NotificationService small{"Orvane", "app.orvane.desktop", {3, 1 << 20}};
    ASSERT_TRUE(small.setup(*h.app, "").ok());
    hold_server();
    auto notify = [&](int i) {
        auto responder = std::make_shared<RecordingResponder>();
        host::CommandCall call;
        call.command = "notify";
        call.body = json{{"options", {{"title", std::to_string(i)}}}};
        call.responder = responder;
        small.handle_command(*h.app, call);
        return responder->replies();
    };
    // Notification 0 is taken by the worker and held there, so the queue is empty when the flood
    // starts.
    ASSERT_EQ(notify(0).size(), 1u);
    wait_until_delivering();
    const std::string line =
        "notification dropped: 3 others are waiting for the notification server";
    ::testing::internal::CaptureStderr();
    for (int i = 1; i < 10; ++i) {
        SCOPED_TRACE(i);
        auto replies = notify(i);
        // Every page call is answered at once: null when it waits, refused when dropped.
        ASSERT_EQ(replies.size(), 1u);
        // Calls 1, 2 and 3 fill the 3 waiting places. Calls 4 through 9, six in all, are refused
        // with the drop line as a JSON string.
        if (i <= 3) {
            EXPECT_EQ(replies[0].kind, Reply::Kind::Json);
            EXPECT_EQ(replies[0].data, "null");
        } else {
            EXPECT_EQ(replies[0].kind, Reply::Kind::Failure);
            EXPECT_EQ(replies[0].data, json(line).dump());
        }
    }
    std::string errors = ::testing::internal::GetCapturedStderr();
    answer();
    // The newest are dropped: the ones that wait keep their place and their order.
    EXPECT_EQ(summaries(wait_for_notifications(4)), (std::vector<std::string>{"0", "1", "2", "3"}));
    // The pause gives any wrongly queued notification time to arrive before the final count.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(h.backend->recording_notifier().calls().size(), 4u);
    // One line for each dropped notification, with none of the page's text in it.
    std::string expected;
    // Six dropped notifications make six identical lines, and their titles never appear.
    for (int i = 4; i < 10; ++i)
        expected += line + "\n";
    EXPECT_EQ(errors, expected);
}

TEST_F(HeldNotificationServiceTest, QuittingDropsWhatWaitsAndWaitsForNothing) {
    hold_server();
    send("notify", json{{"options", {{"title", "delivering"}}}});
    wait_until_delivering();
    send("notify", json{{"options", {{"title", "waiting"}}}});
    // Exit drops the waiting notification and does not wait for the held delivery. Any notify call
    // after it is refused.
    host::RunEvent exit{host::RunEventKind::Exit};
    service.on_run_event(*h.app, exit);  // returns while the first delivery is held
    auto after = send("notify", json{{"options", {{"title", "after exit"}}}});
    ASSERT_EQ(after.replies.size(), 1u);
    EXPECT_EQ(after.replies[0].kind, Reply::Kind::Failure);
    // Once released, only the notification already being delivered reaches the notifier.
    answer();
    EXPECT_EQ(summaries(wait_for_notifications(1)), std::vector<std::string>{"delivering"});
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(h.backend->recording_notifier().calls().size(), 1u);
}

TEST_F(NotificationServiceTest, AWorkerThatCannotStartRefusesThatCallOnly) {
    int failures = 1;
    // The injected thread starter fails the first start only, then starts detached threads. One
    // failed start must therefore refuse its own call and not block later ones.
    NotificationService starved{"Orvane", "app.orvane.desktop", kNotificationQueue,
                                [&failures](std::function<void()> body) -> Status {
                                    if (failures-- > 0)
                                        return Error{"failed to start a thread: out of memory"};
                                    return host::start_detached_thread(std::move(body));
                                }};
    ASSERT_TRUE(starved.setup(*h.app, "").ok());
    auto call = [&](const char* title) {
        auto responder = std::make_shared<RecordingResponder>();
        host::CommandCall notify;
        notify.command = "notify";
        notify.body = json{{"options", {{"title", title}}}};
        notify.responder = responder;
        EXPECT_TRUE(starved.handle_command(*h.app, notify));
        return responder->replies();
    };
    auto refused = call("refused");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].kind, Reply::Kind::Failure);
    EXPECT_EQ(refused[0].data, json("failed to start a thread: out of memory").dump());
    auto delivered = call("delivered");
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].data, "null");
    auto calls = wait_for_notifications(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].summary, "delivered");
}

TEST_F(NotificationServiceTest, TheBodyIsEscapedOnlyForAServerThatMayReadMarkup) {
    const std::string text = "<b>bold</b> & <i>x</i>";
    const std::string escaped = "&lt;b&gt;bold&lt;/b&gt; &amp; &lt;i&gt;x&lt;/i&gt;";
    struct Case {
        const char* what;
        std::optional<std::vector<std::string>> announced;
        std::string body;
    };
    // The body is escaped when the server announces body-markup or when its capabilities are
    // unknown (nullopt). A list without body-markup, even an empty list, gets the raw text.
    const Case cases[] = {
        {"announces body-markup", std::vector<std::string>{"body", "body-markup", "actions"},
         escaped},
        {"announces body only", std::vector<std::string>{"body", "actions"}, text},
        {"announces nothing", std::vector<std::string>{}, text},
        {"not known", std::nullopt, escaped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own app and service, so the single call read below belongs to that
        // case alone.
        testing::HeadlessApp app;
        NotificationService fresh{"Orvane", "app.orvane.desktop"};
        ASSERT_TRUE(fresh.setup(*app.app, "").ok());
        app.backend->recording_notifier().announced = c.announced;
        auto responder = std::make_shared<RecordingResponder>();
        host::CommandCall call;
        call.command = "notify";
        call.body = json{{"options", {{"title", "T & <t>"}, {"body", text}}}};
        call.responder = responder;
        fresh.handle_command(*app.app, call);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (app.backend->recording_notifier().calls().empty() &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        auto calls = app.backend->recording_notifier().calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].body, c.body);
        EXPECT_EQ(calls[0].summary, "T & <t>");  // plain text to every server
    }
}

}  // namespace
}  // namespace orvane::shell
