/*
 * Tests DbusNotifier against FakeServer, a notification server on a private session bus. Each
 * notify asks the server that owns the notification name for its capabilities and hands them, or
 * none, to a builder whose call is then sent. The answer is reused until another server takes the
 * name, as the constant asked counts show. FakeServer owns the name on its own connection, thread
 * and main loop. It meets GetCapabilities in one of four ways and records each Notify under a
 * mutex it shares with the test thread.
 */
#include "host/gtk/dbus_notifier.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

namespace orvane::host::gtk {
namespace {

// A session bus of this test program's own, up until the program ends; DISPLAY and the
// runtime folder, which starting it clears, are kept.
void use_private_bus() {
    // A function-local static starts the bus on the first call only, so every later call and test
    // reuses the same bus.
    static GTestDBus* bus = [] {
        std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
        GTestDBus* started = g_test_dbus_new(G_TEST_DBUS_NONE);
        g_test_dbus_up(started);
        // Restoring only when it was set leaves DISPLAY unset for a program that had none.
        if (!display.empty()) g_setenv("DISPLAY", display.c_str(), TRUE);
        return started;
    }();
    (void)bus;
}

// What the server was told the call was built from: the capabilities given, or "unknown".
std::string describe(const Capabilities& capabilities) {
    // An empty optional means no answer reached the notifier, which differs from an empty list:
    // the error case yields an empty body, not unknown.
    if (!capabilities) return "unknown";
    std::string out;
    for (const auto& name : *capabilities)
        out += (out.empty() ? "" : ",") + name;
    return out;
}

// A notification server on a connection and a thread of its own, owning the name from its
// construction (taking it from whoever had it) until it is destroyed.
class FakeServer {
  public:
    // How GetCapabilities is met: Answers returns announced_, AnswersWithAnError returns a D-Bus
    // error, Holds keeps the call unanswered, and Leaves closes the connection in the middle of
    // the call.
    enum class Asked { Answers, AnswersWithAnError, Holds, Leaves };
    struct Received {
        std::string summary;
        std::string body;
        std::string sound;
    };

    // Blocks until serve has connected, registered the object and requested the name, so a notify
    // made right after construction reaches this server. ready may live on this stack frame
    // because serve sets it before the wait below returns.
    FakeServer(std::vector<std::string> announced, Asked asked)
        : announced_(std::move(announced)), asked_(asked) {
        std::promise<void> ready;
        thread_ = std::thread([this, &ready] { serve(ready); });
        ready.get_future().wait();
    }
    // The quit is posted to the server's own context so it runs on that thread. join then waits
    // for serve's cleanup, which releases held invocations and closes the connection, and with it
    // the name.
    ~FakeServer() {
        g_main_context_invoke(
            context_,
            [](gpointer loop) {
                g_main_loop_quit(static_cast<GMainLoop*>(loop));
                return G_SOURCE_REMOVE;
            },
            loop_);
        thread_.join();
    }
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

    // From now on the question is answered.
    void answer_from_now_on() {
        std::lock_guard lock(mutex_);
        asked_ = Asked::Answers;
    }
    // times_asked counts only calls other than Notify. received returns a copy, so the test can
    // read it while the server thread keeps appending.
    int times_asked() {
        std::lock_guard lock(mutex_);
        return times_asked_;
    }
    std::vector<Received> received() {
        std::lock_guard lock(mutex_);
        return received_;
    }

  private:
    void serve(std::promise<void>& ready) {
        context_ = g_main_context_new();
        g_main_context_push_thread_default(context_);
        loop_ = g_main_loop_new(context_, FALSE);
        // A connection of its own, not the shared session bus, so the name is owned and dropped
        // with this server alone; the flags make it authenticate and register with the bus daemon.
        connection_ = g_dbus_connection_new_for_address_sync(
            g_getenv("DBUS_SESSION_BUS_ADDRESS"),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        // Closing this connection, as the Leaves case does, must not end the test program.
        g_dbus_connection_set_exit_on_close(connection_, FALSE);
        static const GDBusInterfaceVTable vtable{on_method_call, nullptr, nullptr, {}};
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterface, nullptr);
        g_dbus_connection_register_object(connection_, "/org/freedesktop/Notifications",
                                          node->interfaces[0], &vtable, this, nullptr, nullptr);
        g_dbus_node_info_unref(node);
        // Allow replacement, replace whoever has it, do not queue.
        GVariant* owned = g_dbus_connection_call_sync(
            connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", g_variant_new("(su)", "org.freedesktop.Notifications", 1u | 2u | 4u),
            G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        // EXPECT rather than ASSERT: an ASSERT would return before ready is set and leave the
        // constructor waiting forever.
        EXPECT_NE(owned, nullptr);
        if (owned) g_variant_unref(owned);
        ready.set_value();
        g_main_loop_run(loop_);
        // Held invocations are released only after the loop ends, still unanswered, so a Holds
        // caller never gets a reply from this server.
        for (auto* held : held_)
            g_object_unref(held);
        if (!g_dbus_connection_is_closed(connection_))
            g_dbus_connection_close_sync(connection_, nullptr, nullptr);
        g_object_unref(connection_);
        g_main_loop_unref(loop_);
        g_main_context_pop_thread_default(context_);
        g_main_context_unref(context_);
    }

    static void on_method_call(GDBusConnection*, const char*, const char*, const char*,
                               const char* method, GVariant* parameters,
                               GDBusMethodInvocation* invocation, gpointer self) {
        static_cast<FakeServer*>(self)->answer(method, parameters, invocation);
    }

    void answer(const char* method, GVariant* parameters, GDBusMethodInvocation* invocation) {
        // The lock guards the state the test thread reads; method calls arrive on this server's
        // thread through its context.
        std::unique_lock lock(mutex_);
        if (std::string(method) == "Notify") {
            Received call;
            const char* text = nullptr;
            // Children 3 and 4 are the fourth and fifth string arguments of Notify, and child 6 is
            // its a{sv} dictionary, per kInterface. &s borrows the string from parameters, so each
            // is copied into call while the variant is still alive.
            g_variant_get_child(parameters, 3, "&s", &text);
            call.summary = text;
            g_variant_get_child(parameters, 4, "&s", &text);
            call.body = text;
            GVariant* hints = g_variant_get_child_value(parameters, 6);
            if (g_variant_lookup(hints, "sound-name", "&s", &text)) call.sound = text;
            g_variant_unref(hints);
            received_.push_back(call);
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", 1u));
            return;
        }
        // Only GetCapabilities reaches here, as kInterface declares just the two methods.
        ++times_asked_;
        switch (asked_) {
            case Asked::Answers: {
                GVariantBuilder names;
                g_variant_builder_init(&names, G_VARIANT_TYPE("as"));
                for (const auto& name : announced_)
                    g_variant_builder_add(&names, "s", name.c_str());
                g_dbus_method_invocation_return_value(invocation, g_variant_new("(as)", &names));
                return;
            }
            case Asked::AnswersWithAnError:
                g_dbus_method_invocation_return_dbus_error(
                    invocation, "org.freedesktop.DBus.Error.Failed", "not today");
                return;
            case Asked::Holds:
                held_.push_back(invocation);  // never answered
                g_object_ref(invocation);
                return;
            case Asked::Leaves:
                // Referenced before closing, so the invocation stays alive until the cleanup in
                // serve, as in Holds.
                g_object_ref(invocation);
                held_.push_back(invocation);
                g_dbus_connection_close(connection_, nullptr, nullptr, nullptr);
                return;
        }
    }

    static constexpr const char* kInterface =
        "<node><interface name='org.freedesktop.Notifications'>"
        "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
        "<arg type='s' direction='in'/><arg type='s' direction='in'/>"
        "<arg type='s' direction='in'/><arg type='as' direction='in'/>"
        "<arg type='a{sv}' direction='in'/><arg type='i' direction='in'/>"
        "<arg type='u' direction='out'/></method>"
        "<method name='GetCapabilities'><arg type='as' direction='out'/></method>"
        "</interface></node>";

    std::vector<std::string> announced_;
    std::mutex mutex_;
    Asked asked_;
    int times_asked_ = 0;
    std::vector<Received> received_;
    std::vector<GDBusMethodInvocation*> held_;  // on the server's thread only
    std::thread thread_;
    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    GDBusConnection* connection_ = nullptr;
};

const std::vector<std::string> kPlain{"body", "actions"};
const std::vector<std::string> kMarkup{"body", "body-markup"};

// A notification whose body says what capabilities it was built from.
Status notify(DbusNotifier& notifier) {
    return notifier.notify([](const Capabilities& capabilities) {
        NotifyCall call;
        call.summary = "T";
        call.body = describe(capabilities);
        return call;
    });
}

TEST(DbusNotifier, EachCallIsBuiltFromWhatTheServerThatTakesItAnswered) {
    use_private_bus();
    using Asked = FakeServer::Asked;
    struct Step {
        // Before this notification: a server that takes the name, or the one there starts
        // answering.
        std::optional<std::pair<std::vector<std::string>, Asked>> takes_the_name;
        bool starts_answering;
        // Then: what the server that owns the name received, and how often it was asked.
        std::optional<std::string> received;
        int asked;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    // In the Holds case the first call gets no answer in time and is built from unknown; the
    // second asks again (2), the third, after answer_from_now_on, gets the list (3), and the
    // fourth reuses it. In the Leaves case the send fails and nothing is received, and the next
    // server is asked afresh.
    const Case cases[] = {
        {"a server without markup replaced by one that reads it",
         {{{{kPlain, Asked::Answers}}, false, "body,actions", 1},
          {std::nullopt, false, "body,actions", 1},
          {{{kMarkup, Asked::Answers}}, false, "body,body-markup", 1},
          {std::nullopt, false, "body,body-markup", 1}}},
        {"a server that reads markup replaced by one that does not",
         {{{{kMarkup, Asked::Answers}}, false, "body,body-markup", 1},
          {{{kPlain, Asked::Answers}}, false, "body,actions", 1}}},
        {"a server that does not answer in time is asked again until it answers",
         {{{{kPlain, Asked::Holds}}, false, "unknown", 1},
          {std::nullopt, false, "unknown", 2},
          {std::nullopt, true, "body,actions", 3},
          {std::nullopt, false, "body,actions", 3}}},
        {"a server that leaves while asked, then another",
         {{{{kMarkup, Asked::Leaves}}, false, std::nullopt, 1},
          {{{kPlain, Asked::Answers}}, false, "body,actions", 1}}},
        {"a server that answers with an error announces nothing",
         {{{{kMarkup, Asked::AnswersWithAnError}}, false, "", 1}, {std::nullopt, false, "", 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh notifier for each case, so nothing asked in one case carries into the next.
        DbusNotifier notifier(300);
        // Earlier servers stay alive until the case ends; they keep running but no longer own the
        // name.
        std::vector<std::unique_ptr<FakeServer>> servers;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step& step = c.steps[i];
            if (step.takes_the_name)
                servers.push_back(std::make_unique<FakeServer>(step.takes_the_name->first,
                                                               step.takes_the_name->second));
            if (step.starts_answering) servers.back()->answer_from_now_on();
            // The last server made is the one that took the name last, so it is the one each step
            // checks.
            FakeServer& server = *servers.back();
            // before lets a step count only what this server received in this step, not in earlier
            // ones.
            const size_t before = server.received().size();
            auto sent = notify(notifier);
            EXPECT_EQ(sent.ok(), step.received.has_value())
                << (sent ? std::string() : sent.error().message);
            auto received = server.received();
            if (step.received) {
                ASSERT_EQ(received.size(), before + 1);
                EXPECT_EQ(received.back().body, *step.received);
            } else {
                EXPECT_EQ(received.size(), before);
            }
            EXPECT_EQ(server.times_asked(), step.asked);
        }
    }
}

TEST(DbusNotifier, ANulInATextReachesTheServerAsAReplacementCharacter) {
    use_private_bus();
    FakeServer server(kMarkup, FakeServer::Asked::Answers);
    DbusNotifier notifier(2000);
    using namespace std::string_literals;
    auto sent = notifier.notify([](const Capabilities&) {
        NotifyCall call;
        // The s suffix makes std::string literals that keep each \0 and what follows it; a plain
        // literal would end at the first NUL.
        call.summary = "N2a\0after"s;
        call.body = "b\0after\0"s;
        call.hints["sound-name"] = "\0bell"s;
        return call;
    });
    ASSERT_TRUE(sent.ok()) << sent.error().message;
    auto received = server.received();
    ASSERT_EQ(received.size(), 1u);
    // Each NUL arrives as U+FFFD, since a D-Bus string cannot hold a NUL, and the text after it is
    // kept.
    EXPECT_EQ(received[0].summary, "N2a\uFFFDafter");
    EXPECT_EQ(received[0].body, "b\uFFFDafter\uFFFD");
    EXPECT_EQ(received[0].sound, "\uFFFDbell");
}

}  // namespace
}  // namespace orvane::host::gtk
