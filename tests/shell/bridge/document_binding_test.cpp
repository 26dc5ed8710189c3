// Deliveries bound to the document that asked, on the headless backend: what a document's calls
// and listeners are answered with reaches that document and never the one that replaced it, and
// what a document held goes at the commit of the next.
#include <gtest/gtest.h>

#include "shell/services/event_service.hpp"
#include "shell/services/menu_service.hpp"
#include "support/bridge_fixture.hpp"

namespace orvane::shell {
namespace {

using nlohmann::json;
using testing::BridgeFixture;
using testing::in_document;

// Fixture on the headless web view "main" with an echo service, the event and menu services, and
// the channel service. The echo handlers keep what they receive in waiting and channels, so a case
// can try to deliver it after the document has changed.
class Documents : public ::testing::Test {
  protected:
    Documents() {
        // Grants the commands the cases post from the page.
        for (const char* key : {"plugin:echo|later", "plugin:echo|stream", "plugin:event|listen",
                                "plugin:event|emit", "plugin:menu|new"})
            f.granted.insert(key);
        f.h.app->add_service(events);
        f.h.app->add_service(menus);
        // Last, as the host orders its services.
        f.h.app->add_service(f.h.app->service("__BRELO_CHANNEL__"));
        f.echo->handlers["say"] = [](host::CommandCall& call) { call.resolve("said"); };
        // `later` never answers on its own; it keeps the responder so a case can reply once the
        // document is gone.
        f.echo->handlers["later"] = [this](host::CommandCall& call) {
            waiting.push_back(call.responder);
        };
        // `stream` opens a channel on the calling document from the body's "on" field and answers
        // null at once, so the channel outlives the call.
        f.echo->handlers["stream"] = [this](host::CommandCall& call) {
            auto channel = Channel::from_argument(
                f.h.app, page_document(call), std::get<json>(call.body)["on"].get<std::string>(),
                f.queues);
            channels.push_back(*channel);
            call.resolve(nullptr);
        };
    }

    void post(const std::string& cmd, const json& payload = json::object()) {
        f.h.backend->script_message("main", "ipc", testing::ipc_message(cmd, payload));
    }
    // Everything the bridge keeps for the web view's documents, as one text.
    std::string kept() const {
        // Lists the five kinds of per-document state in a fixed order, so one string comparison
        // shows whether all of them were let go; kNothingKept is the form with every count at
        // zero.
        return "calls " + std::to_string(f.bridge->calls_in_flight("main")) + ", held " +
               std::to_string(f.bridge->held_requests("main")) + ", payloads " +
               std::to_string(f.queues->size("main")) + ", listeners " +
               std::to_string(f.listeners->size()) + ", menu channels " +
               std::to_string(menus->handlers().size());
    }
    void next_document(const std::string& url = "https://site.test/next") {
        f.h.backend->navigate("main", url);
    }

    BridgeFixture f;
    std::shared_ptr<EventService> events = std::make_shared<EventService>(f.listeners);
    std::shared_ptr<MenuService> menus = std::make_shared<MenuService>(
        std::make_shared<ResourceTables>(), f.queues, DefaultMenuSource{"Orvane", "2.6.0", {}, {}});
    std::vector<std::shared_ptr<host::CallResponder>> waiting;
    std::vector<std::shared_ptr<Channel>> channels;
    // Response slot of the latest scheme request, kept so a case can check after navigation that
    // it was given up unanswered.
    std::shared_ptr<host::headless::HeadlessBackend::ResponseSlot> slot;
};

constexpr const char* kNothingKept = "calls 0, held 0, payloads 0, listeners 0, menu channels 0";

TEST_F(Documents, NothingOfADocumentReachesTheOneThatReplacedIt) {
    struct Case {
        const char* name;
        std::function<void()> in_first;  // what the first document asks for
        const char* kept;                // what the bridge keeps for it
        std::function<void()> later;     // what would deliver it, once the next has come
    };
    // 9000 bytes is above the 8192-byte inline limit for JSON text, so sending this queues a
    // payload instead of sending a script.
    const std::string large = "\"" + std::string(9000, 'l') + "\"";
    const Case cases[] = {
        {"a reply over the message handler", [&] { post("plugin:echo|later"); },
         "calls 1, held 0, payloads 0, listeners 0, menu channels 0",
         [&] { waiting.back()->reply(host::Reply::json("late")); }},
        {"a reply over the scheme",
         [&] {
             // Sends the same call over the ipc scheme instead of the message handler, so its
             // reply would have to come back through this slot.
             slot = f.h.backend->scheme_request("main", "ipc",
                                                f.ipc_post("plugin%3Aecho%7Clater", "{}"));
         },
         "calls 1, held 0, payloads 0, listeners 0, menu channels 0",
         [&] { waiting.back()->reply(host::Reply::json("late")); }},
        {"a channel message",
         [&] {
             post("plugin:echo|stream", {{"on", "__CHANNEL__:5"}});
         },
         "calls 0, held 0, payloads 0, listeners 0, menu channels 0",
         [&] { channels.back()->send("tick"); }},
        {"a channel's end",
         [&] {
             post("plugin:echo|stream", {{"on", "__CHANNEL__:5"}});
         },
         "calls 0, held 0, payloads 0, listeners 0, menu channels 0", [&] { channels.clear(); }},
        {"a large channel message",
         [&] {
             post("plugin:echo|stream", {{"on", "__CHANNEL__:5"}});
             // The first large message is queued while the first document is current, which is the
             // payload the kept count shows; the second is sent only after navigation.
             channels.back()->send_json_text(large);
         },
         "calls 0, held 0, payloads 1, listeners 0, menu channels 0",
         [&] { channels.back()->send_json_text(large); }},
        {"an emitted event",
         [&] {
             // Registering with handler 9 for any target leaves one listener entry tied to this
             // document.
             post("plugin:event|listen",
                  {{"event", "saved"}, {"target", {{"kind", "Any"}}}, {"handler", 9}});
         },
         "calls 0, held 0, payloads 0, listeners 1, menu channels 0",
         [&] {
             f.listeners->emit(f.h.app, "saved", {{"secret", 1}});
         }},
        {"a window event",
         [&] {
             post("plugin:event|listen", {{"event", "brelo://resize"},
                                          {"target", {{"kind", "Window"}, {"label", "main"}}},
                                          {"handler", 9}});
         },
         "calls 0, held 0, payloads 0, listeners 1, menu channels 0",
         [&] {
             // The window listener above targets main, so resizing main is what would deliver to
             // it.
             f.h.backend->resize("main", {800, 600});
         }},
        {"a menu activation",
         [&] {
             post("plugin:menu|new", {{"kind", "MenuItem"},
                                      {"options", {{"id", "save"}}},
                                      {"handler", "__CHANNEL__:7"}});
         },
         "calls 0, held 0, payloads 0, listeners 0, menu channels 1",
         [&] { f.h.backend->menu_event("save"); }},
        {"a held wrong-key request",
         [&] {
             ::testing::internal::CaptureStderr();
             // A request with a wrong invoke key is held instead of answered; stderr is captured
             // so its log stays out of the test output.
             slot = f.h.backend->scheme_request(
                 "main", "ipc",
                 f.ipc_post("plugin%3Aecho%7Csay", "{}", {{"Brelo-Invoke-Key", "forged"}}));
             ::testing::internal::GetCapturedStderr();
         },
         "calls 0, held 1, payloads 0, listeners 0, menu channels 0", [] {}},
    };
    // Every case first navigates to a fresh document and clears the responders, channels and slot
    // from the case before, so only its own request is counted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        waiting.clear();
        channels.clear();
        slot.reset();
        next_document();
        c.in_first();
        // Runs the backend's queued work so the request is dispatched before kept() is read.
        f.h.backend->pump();
        EXPECT_EQ(kept(), c.kept);
        f.take_scripts();

        next_document();
        // Committing the next document must already have dropped everything the first one held,
        // before `later` tries to deliver anything.
        EXPECT_EQ(kept(), kNothingKept);
        c.later();
        EXPECT_EQ(f.take_scripts(), std::vector<std::string>{});
        if (slot) {
            // The engine is told to let go of a scheme request whose document has gone.
            EXPECT_FALSE(slot->get());
            EXPECT_TRUE(slot->given_up);
        }
    }
}

TEST_F(Documents, TheNextDocumentFetchesNoneOfTheLastOnesPayloads) {
    post("plugin:echo|stream", {{"on", "__CHANNEL__:5"}});
    channels.back()->send_json_text("\"" + std::string(9000, 'l') + "\"");
    EXPECT_EQ(f.queues->size("main"), 1u);
    // Payload id 0 was queued for the previous document, so a fetch made after navigation must not
    // find it.
    next_document();
    auto fetched = f.send(
        f.ipc_post("plugin%3A__BRELO_CHANNEL__%7Cfetch", "null", {{"Brelo-Channel-Id", "0"}}));
    ASSERT_TRUE(fetched);
    EXPECT_EQ(fetched->body, "\"data not found\"");
}

TEST_F(Documents, EachDocumentOfTheSiteGetsAllOfItsOwn) {
    // The same URL appears again, so documents are told apart per load and not per URL.
    for (const char* url : {"https://site.test/app/page", "https://site.test/app/page",
                            "https://site.test/other", "https://site.test/app/page"}) {
        SCOPED_TRACE(url);
        next_document(url);
        f.take_scripts();
        post("plugin:echo|say");
        post("plugin:event|listen",
             {{"event", "brelo://resize"}, {"target", {{"kind", "Any"}}}, {"handler", 9}});
        post("plugin:menu|new",
             {{"kind", "MenuItem"}, {"options", {{"id", "save"}}}, {"handler", "__CHANNEL__:7"}});
        post("plugin:echo|later");
        auto scripts = f.take_scripts();
        ASSERT_EQ(scripts.size(), 4u);  // two replies, the listener's registration, one reply
        // Every visit sees the same callback number and, below, menu index 0, so no counter or
        // state carries over from the previous document.
        EXPECT_EQ(scripts[0], in_document("window.__BRELO_INTERNALS__.runCallback(21, \"said\")"));

        // Late reply, window event and menu activation, sent while this document is current, must
        // each reach it.
        waiting.back()->reply(host::Reply::json("late"));
        f.h.backend->resize("main", {800, 600});
        f.h.backend->menu_event("save");
        scripts = f.take_scripts();
        ASSERT_EQ(scripts.size(), 3u);
        EXPECT_EQ(scripts[0], in_document("window.__BRELO_INTERNALS__.runCallback(21, \"late\")"));
        EXPECT_NE(scripts[1].find("brelo://resize"), std::string::npos);
        EXPECT_EQ(scripts[2], in_document("window.__BRELO_INTERNALS__.runCallback(7, { message: "
                                          "\"save\", index: 0 })"));
    }
}

TEST_F(Documents, AMessageWithoutTheDocumentsMarkGetsNoReply) {
    // Covers no mark, a malformed mark, and a sixteen-character mark that is not this document's;
    // none of them may get a reply.
    for (const json& options : {json(nullptr), json{{"headers", {{"Brelo-Document", "x"}}}},
                                json{{"headers", {{"Brelo-Document", "0123456789ABCDEF"}}}}}) {
        SCOPED_TRACE(options.dump());
        f.h.backend->script_message(
            "main", "ipc",
            testing::ipc_message("plugin:echo|say", {}, testing::kTestInvokeKey, options));
        EXPECT_EQ(f.take_scripts(), std::vector<std::string>{});
    }
}

TEST_F(Documents, WrongKeyRequestsHoldAtMostTheirBudgetOfBodies) {
    struct Case {
        const char* name;
        size_t body;
        bool marked;
        int requests;
        size_t held;  // requests held once all were sent
    };
    // Per-page limits on held wrong-key requests: a count limit and a total of body bytes.
    const size_t budget = kHeldBodyBytesPerPage;
    // Ten thousand small bodies stop at the request count. Four quarter-budget bodies fit exactly,
    // but with one extra byte each only three fit. A body over the budget is never held, and
    // neither is one whose body may not be read.
    const Case cases[] = {
        {"small ones", 100, true, 10000, kHeldRequestsPerPage},
        {"ones that fill the budget", budget / 4, true, 10, 4},
        {"ones a byte too large together", budget / 4 + 1, true, 10, 3},
        {"one as large as the budget", budget, true, 3, 1},
        {"ones larger than the budget", budget + 1, true, 3, 0},
        {"ones whose body may not be read", 10, false, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        next_document();
        std::map<std::string, std::string> headers{{"Brelo-Invoke-Key", "forged"}};
        // Setting the body-key header makes these requests ones whose body may not be read, which
        // is the last case.
        if (!c.marked) headers["Brelo-Body-Key"] = "<absent>";
        std::vector<std::shared_ptr<host::headless::HeadlessBackend::ResponseSlot>> slots;
        ::testing::internal::CaptureStderr();
        for (int i = 0; i < c.requests; ++i) {
            slots.push_back(f.h.backend->scheme_request(
                "main", "ipc",
                f.ipc_post("plugin%3Aecho%7Csay", std::string(c.body, 'b'), headers)));
        }
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(f.bridge->held_requests("main"), c.held);
        EXPECT_LE(f.bridge->held_body_bytes("main"), budget);
        // The latest are held; every other was given up, and none was answered.
        for (size_t i = 0; i < slots.size(); ++i) {
            EXPECT_FALSE(slots[i]->get());
            // The last `held` requests wait and all earlier ones are given up. For example, with
            // 10 sent and 3 held, indexes 0 to 6 are given up and 7 to 9 still wait.
            EXPECT_EQ(slots[i]->given_up, i + c.held < slots.size()) << i;
        }
    }
    // Navigation releases every request still held from the last case.
    next_document();
    EXPECT_EQ(f.bridge->held_requests("main"), 0u);
}

}  // namespace
}  // namespace orvane::shell
