// The bridge under attack, on the headless backend: which keys get which answer, when a request
// body is asked for at all, how much a wrong-key flood keeps, and what the wrong-key line shows.
#include <gtest/gtest.h>

#include "shell/bridge/ipc_request.hpp"
#include "support/bridge_fixture.hpp"

namespace orvane::shell {
namespace {

using nlohmann::json;
using testing::BridgeFixture;
using testing::in_document;
using testing::kTestBodyKey;
using testing::kTestInvokeKey;
using testing::kTestStandInKey;

// Copies of the shared test keys as std::string, so the cases can join and cut them.
const std::string kKey = kTestInvokeKey;
const std::string kStandIn = kTestStandInKey;

// The refusal text the bridge sends, naming the full command key, for example plugin:echo|say.
std::string refusal(const std::string& key) {
    return "Command " + key + " not allowed by ACL";
}

// A body that counts how often it is read or measured, and gives `bytes` or fails.
class CountingBody : public host::SchemeBody {
  public:
    // An empty optional makes read fail and measure return nothing; measure also returns nothing
    // when the body is over limit.
    explicit CountingBody(std::optional<std::string> bytes) : bytes_(std::move(bytes)) {}
    Result<std::string> read() override {
        ++reads;
        if (bytes_) return *bytes_;
        return Error{"the request body cannot be read"};
    }
    std::optional<size_t> measure(size_t limit) override {
        ++measures;
        if (!bytes_ || bytes_->size() > limit) return std::nullopt;
        return bytes_->size();
    }
    int reads = 0;
    int measures = 0;

  private:
    std::optional<std::string> bytes_;
};

// Keeps the answer, if any, or that it was given up.
class KeptResponder : public host::SchemeResponder {
  public:
    // Keeps the response or the give-up; a responder that gets neither while the bridge still
    // references it counts as held.
    void respond(host::SchemeResponse response) override { answer = std::move(response); }
    void give_up() override { given_up = true; }
    std::optional<host::SchemeResponse> answer;
    bool given_up = false;
};

class Hardening : public ::testing::Test {
  protected:
    void SetUp() override {
        // ran counts calls of the say handler on both transports, so a key that runs on each gives
        // 2.
        f.echo->handlers["say"] = [this](host::CommandCall& call) {
            ++ran;
            call.resolve("said");
        };
    }

    std::string message(const std::string& cmd, const std::string& key) {
        return testing::ipc_message(cmd, {}, key);
    }

    BridgeFixture f;
    int ran = 0;
};

TEST_F(Hardening, EachKindOfKeyGetsItsAnswerOnBothTransports) {
    // Runs answers on both transports, Refused answers with the ACL refusal, and Silence answers
    // nothing and writes one line per transport.
    enum Outcome { Runs, Refused, Silence };
    struct Case {
        const char* name;
        std::string key;
        Outcome outcome;
    };
    const Case cases[] = {
        {"the invoke key", kKey, Runs},
        {"the stand-in key", kStandIn, Refused},
        {"a forged key", "forged-key-0123456789", Silence},
        {"the key and one more character", kKey + "x", Silence},
        {"one character and the key", "x" + kKey, Silence},
        {"the key sent twice, as the engine joins it", kKey + ", " + kKey, Silence},
        {"the stand-in sent twice", kStandIn + ", " + kStandIn, Silence},
        {"the key cut short", kKey.substr(0, kKey.size() - 1), Silence},
        {"an empty key", "", Silence},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ran = 0;
        ::testing::internal::CaptureStderr();
        // Each case goes by both transports, the scheme request and the script message, and both
        // must give the same outcome.
        auto answer =
            f.send(f.ipc_post("plugin%3Aecho%7Csay", "{}", {{"Brelo-Invoke-Key", c.key}}));
        f.h.backend->script_message("main", "ipc", message("plugin:echo|say", c.key));
        auto scripts = f.take_scripts();
        std::string err = ::testing::internal::GetCapturedStderr();

        // Neither key may appear in standard error, whatever value was sent.
        EXPECT_EQ(err.find(kKey), std::string::npos) << err;
        EXPECT_EQ(err.find(kStandIn), std::string::npos) << err;
        switch (c.outcome) {
            case Runs:
                EXPECT_EQ(ran, 2);
                ASSERT_TRUE(answer);
                EXPECT_EQ(answer->body, "\"said\"");
                EXPECT_EQ(scripts, std::vector<std::string>{in_document(
                                       "window.__BRELO_INTERNALS__.runCallback(21, \"said\")")});
                EXPECT_TRUE(err.empty()) << err;
                break;
            case Refused:
                EXPECT_EQ(ran, 0);
                ASSERT_TRUE(answer);
                EXPECT_EQ(answer->headers.get("Brelo-Response"), "error");
                EXPECT_EQ(answer->body, json(refusal("plugin:echo|say")).dump());
                EXPECT_EQ(scripts, std::vector<std::string>{
                                       in_document("window.__BRELO_INTERNALS__.runCallback(22, \"" +
                                                   refusal("plugin:echo|say") + "\")")});
                EXPECT_TRUE(err.empty()) << err;
                break;
            case Silence:
                EXPECT_EQ(ran, 0);
                EXPECT_FALSE(answer);
                EXPECT_TRUE(scripts.empty());
                // One line per transport, each giving only the byte length of the value received,
                // as InvokeKeyLine checks.
                EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
                EXPECT_NE(
                    err.find("received a value of " + std::to_string(c.key.size()) + " bytes"),
                    std::string::npos)
                    << err;
                break;
        }
    }
}

TEST_F(Hardening, TheStandInKeyNeverRunsACommandWhateverItAsks) {
    // A service under this name exists, so its fetch command is a real command and not a missing
    // one.
    f.h.app->add_service(std::make_shared<testing::ScriptedService>("__BRELO_CHANNEL__"));
    // Granted, exempt from the decision, without the prefix, of a missing service, refused.
    for (const std::string key : {"plugin:echo|say", "plugin:__BRELO_CHANNEL__|fetch",
                                  "not-a-plugin", "plugin:tray|new", "plugin:echo|shout"}) {
        SCOPED_TRACE(key);
        std::string path = key;
        // Percent-encodes : and | into the path form of the scheme request, so plugin:echo|say
        // becomes plugin%3Aecho%7Csay.
        for (auto [from, to] : {std::pair{":", "%3A"}, std::pair{"|", "%7C"}}) {
            for (size_t at; (at = path.find(from)) != std::string::npos;)
                path.replace(at, 1, to);
        }
        // Each command, whether granted, exempt, unprefixed, missing or refused, gets the same
        // refusal for kStandIn on both transports.
        auto answer = f.send(f.ipc_post(path, "{}", {{"Brelo-Invoke-Key", kStandIn}}));
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->body, json(refusal(key)).dump());
        f.h.backend->script_message("main", "ipc", message(key, kStandIn));
        EXPECT_EQ(f.take_scripts(),
                  std::vector<std::string>{in_document(
                      "window.__BRELO_INTERNALS__.runCallback(22, \"" + refusal(key) + "\")")});
    }
    EXPECT_EQ(ran, 0);
}

TEST_F(Hardening, ABodyIsAskedForOnlyOnceEveryOtherCheckHasPassed) {
    struct Case {
        const char* name;
        std::string command;
        std::map<std::string, std::string> headers;
        std::optional<std::string> body;
        int reads;
        int status;
        std::string answer;  // the reply body; empty for no answer at all
    };
    // The answer when the body key header is absent, wrong or sent twice.
    const std::string not_marked = "the request body was not sent by the page's fetch";
    // reads is how often the body was read: only a request with every other check passed reaches
    // the read. A status of 0 marks a wrong-key request, which gets no answer.
    const Case cases[] = {
        {"a call that passes", "plugin%3Aecho%7Csay", {}, "{}", 1, 200, "\"said\""},
        {"a wrong key", "plugin%3Aecho%7Csay", {{"Brelo-Invoke-Key", "forged"}}, "{}", 0, 0, ""},
        {"a wrong key with a body that is no JSON",
         "plugin%3Aecho%7Csay",
         {{"Brelo-Invoke-Key", "forged"}},
         "{not json",
         0,
         0,
         ""},
        {"the stand-in key",
         "plugin%3Aecho%7Csay",
         {{"Brelo-Invoke-Key", kStandIn}},
         "{}",
         0,
         200,
         json(refusal("plugin:echo|say")).dump()},
        {"a command the decision refuses",
         "plugin%3Aecho%7Cshout",
         {},
         "{not json",
         0,
         200,
         json(refusal("plugin:echo|shout")).dump()},
        {"a page of another origin",
         "plugin%3Aecho%7Csay",
         {{"Origin", "https://evil.test"}},
         "{}",
         0,
         200,
         json(refusal("plugin:echo|say")).dump()},
        {"a missing header",
         "plugin%3Aecho%7Csay",
         {{"Origin", "<absent>"}},
         "{}",
         0,
         500,
         "missing Origin header"},
        {"no body key",
         "plugin%3Aecho%7Csay",
         {{"Brelo-Body-Key", "<absent>"}},
         "{}",
         0,
         500,
         not_marked},
        {"a wrong body key",
         "plugin%3Aecho%7Csay",
         {{"Brelo-Body-Key", kKey}},
         "{}",
         0,
         500,
         not_marked},
        {"the body key twice",
         "plugin%3Aecho%7Csay",
         {{"Brelo-Body-Key", std::string(kTestBodyKey) + ", " + kTestBodyKey}},
         "{}",
         0,
         500,
         not_marked},
        {"a body the engine cannot give",
         "plugin%3Aecho%7Csay",
         {},
         std::nullopt,
         1,
         500,
         "the request body cannot be read"},
        {"a marked body that is no JSON", "plugin%3Aecho%7Csay", {}, "{not json", 1, 500, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ran = 0;
        // The body goes through CountingBody instead of the helper's string, so reads and measures
        // can be counted.
        auto request = f.ipc_post(c.command, "", c.headers);
        auto body = std::make_shared<CountingBody>(c.body);
        request.body = body;
        ::testing::internal::CaptureStderr();
        auto answer = f.send(std::move(request));
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(body->reads, c.reads);
        if (c.status == 0) {
            // A marked body of a wrong-key request is measured, to be held, and never read.
            EXPECT_EQ(body->measures, 1);
            EXPECT_FALSE(answer);
            continue;
        }
        // Any request that gets an answer never has its body measured.
        EXPECT_EQ(body->measures, 0);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, c.status);
        if (!c.answer.empty()) {
            EXPECT_EQ(answer->body, c.answer);
        }
        // Only the passing call runs the handler; every refusal and failure leaves ran at zero.
        EXPECT_EQ(ran, c.answer == "\"said\"" ? 1 : 0);
    }
    // For these methods the body is never read, whatever it holds.
    for (const char* method : {"GET", "OPTIONS", "PUT"}) {
        auto body = std::make_shared<CountingBody>("{}");
        f.send({method, "ipc://localhost/plugin%3Aecho%7Csay", {}, body});
        EXPECT_EQ(body->reads, 0) << method;
    }
}

TEST_F(Hardening, AWrongKeyFloodKeepsABoundedNumberAndReleasesAllWithThePage) {
    auto* webview = f.h.backend->webview("main");
    std::vector<std::shared_ptr<KeptResponder>> sent;
    ::testing::internal::CaptureStderr();
    // 10000 wrong-key requests on one page, each with its own responder, far over
    // kHeldRequestsPerPage.
    for (int i = 0; i < 10000; ++i) {
        sent.push_back(std::make_shared<KeptResponder>());
        f.bridge->handle_scheme_request(
            *f.h.app, *webview,
            f.ipc_post("plugin%3Aecho%7Csay", "{}", {{"Brelo-Invoke-Key", "forged"}}), sent.back());
    }
    std::string err = ::testing::internal::GetCapturedStderr();
    // One line per request: the bound limits what is held, not what is written.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 10000);
    // A responder still referenced outside this vector is one the bridge holds.
    auto held = [&] {
        return std::count_if(sent.begin(), sent.end(),
                             [](const auto& r) { return r.use_count() > 1; });
    };
    EXPECT_EQ(f.bridge->held_requests("main"), kHeldRequestsPerPage);
    EXPECT_EQ(held(), static_cast<long>(kHeldRequestsPerPage));
    // The latest are held, unanswered; every older one was given up, so the engine lets go of
    // it too, and none was answered.
    const size_t first_held = sent.size() - kHeldRequestsPerPage;
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_FALSE(sent[i]->answer);
        EXPECT_EQ(sent[i]->given_up, i < first_held) << i;
        EXPECT_EQ(sent[i].use_count() > 1, i >= first_held) << i;
    }

    // Navigating the page away releases every held request, and the handler never ran.
    f.h.backend->navigate("main", "https://site.test/next");
    EXPECT_EQ(f.bridge->held_requests("main"), 0u);
    EXPECT_EQ(held(), 0);
    EXPECT_EQ(ran, 0);
}

TEST(InvokeKeyLine, ShowsOnlyTheLengthOfWhatWasReceived) {
    const std::string values[] = {
        kKey + "x", "x" + kKey, kKey + ", " + kKey, std::string(1000, 'k') + kKey, "a\"b\nc", ""};
    for (const auto& value : values) {
        SCOPED_TRACE(value);
        // Whatever the value is, longer, doubled, padded, with quotes and a newline, or empty, the
        // line gives only its byte count and never its content.
        std::string line = invoke_key_mismatch_line(value);
        EXPECT_EQ(line, "the invoke key of a bridge request did not match; received a value of " +
                            std::to_string(value.size()) + " bytes");
    }
}

}  // namespace
}  // namespace orvane::shell
