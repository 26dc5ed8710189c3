/*
 * Drives the window-state service's commands through handle_command on a headless Launch and
 * inspects the replies. call attaches a RecordingResponder and pumps the main thread until the
 * worker answers. It returns nothing when the service does not take the command. The tests cover
 * argument checks and their exact failure texts, the effect of flags on restore and save, refusal
 * of a raw byte payload, and leaving unrelated commands unhandled.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <variant>

#include "host/command.hpp"
#include "shell/window_state/launch.hpp"

namespace orvane::shell::window_state {
namespace {

using nlohmann::json;

class RecordingResponder : public host::CallResponder {
  public:
    // Keeps only the first reply. The mutex is needed because the reply arrives from the worker
    // while the test thread polls get.
    void reply(host::Reply reply) override {
        std::lock_guard lock(mutex_);
        if (!reply_) reply_ = std::move(reply);
    }
    std::optional<host::Reply> get() {
        std::lock_guard lock(mutex_);
        return reply_;
    }

  private:
    std::mutex mutex_;
    std::optional<host::Reply> reply_;
};

// Calls a command and runs the main thread until the answer comes from the worker.
std::optional<host::Reply> call(Launch& launch, const std::string& command,
                                std::variant<json, host::RawBody> body) {
    auto responder = std::make_shared<RecordingResponder>();
    host::CommandCall call;
    call.command = command;
    call.body = std::move(body);
    call.responder = responder;
    // false means the service does not handle this command, which becomes nullopt rather than a
    // wait that times out.
    if (!launch.service->handle_command(*launch.h.app, call)) return std::nullopt;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Pumps in 10 ms slices for at most 10 seconds, then returns whatever reply there is, possibly
    // none.
    while (!responder->get() && std::chrono::steady_clock::now() < deadline) {
        launch.h.backend->pump_for(std::chrono::milliseconds(10));
    }
    return responder->get();
}

TEST(WindowStateCommands, CheckTheirArgumentsInOrderAndAnswerWithTheExactTexts) {
    struct Case {
        const char* command;
        json body;
        host::Reply::Kind kind;
        std::string data;  // the reply's JSON text
    };
    using K = host::Reply::Kind;
    // 63 sets the six lowest bits and is accepted, as is a null flags value; 64 and 4096 are
    // refused, with the value named in the message.
    const Case cases[] = {
        {"filename", json::object(), K::Json, R"(".window-state.json")"},
        {"save_window_state", json::object(), K::Json, "null"},
        {"save_window_state", {{"flags", 63}}, K::Json, "null"},
        {"save_window_state", {{"flags", nullptr}}, K::Json, "null"},
        {"save_window_state", {{"flags", 64}}, K::Failure, R"("Invalid state flags bits: 64")"},
        {"save_window_state", {{"flags", 4096}}, K::Failure, R"("Invalid state flags bits: 4096")"},
        {"restore_state", {{"label", "main"}}, K::Json, "null"},
        {"restore_state",
         {{"label", "nope"}},
         K::Failure,
         R"("Couldn't find window with label: nope")"},
        // The flags are checked before the window is looked up.
        {"restore_state",
         {{"label", "nope"}, {"flags", 64}},
         K::Failure,
         R"("Invalid state flags bits: 64")"},
        {"restore_state", json::object(), K::Failure,
         R"("command restore_state missing required key label")"},
        {"restore_state",
         {{"label", "main"}, {"flags", "x"}},
         K::Failure,
         R"("invalid args `flags` for command `restore_state`: invalid type: \"x\", expected u32")"},
        {"restore_state",
         {{"label", "main"}, {"flags", -1}},
         K::Failure,
         R"("invalid args `flags` for command `restore_state`: invalid value: integer `-1`, expected u32")"},
        {"restore_state",
         {{"label", "main"}, {"flags", 4294967296}},
         K::Failure,
         R"("invalid args `flags` for command `restore_state`: invalid value: integer `4294967296`, expected u32")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.body.dump());
        testing::TempDir dir;
        // Each case gets a fresh folder and launch, so no saved state carries over between cases.
        Launch launch(dir.path());
        auto reply = call(launch, c.command, c.body);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->kind, c.kind);
        EXPECT_EQ(reply->data, c.data);
    }
}

TEST(WindowStateCommands, RestoreAndSaveUseTheFlagsTheyAreGiven) {
    testing::TempDir dir;
    Launch launch(dir.path());
    // With the log cleared and the window shrunk to 10x10, the only operation expected is the
    // restore setting the size back to the recorded 800x600. No move is expected, since only SIZE
    // is given.
    launch.main().operations.clear();
    launch.main().state.inner_size = {10, 10};
    ASSERT_TRUE(
        call(launch, "restore_state", json{{"label", "main"}, {"flags", StateFlags::SIZE}}));
    EXPECT_EQ(launch.main().operations, std::vector<std::string>{"set_size 800x600"});

    launch.h.backend->move("main", {1, 2});
    launch.main().state.inner_size = {300, 400};
    ASSERT_TRUE(call(launch, "save_window_state", json{{"flags", StateFlags::SIZE}}));
    auto saved = read_state_file(dir.path() / ".window-state.json");
    ASSERT_TRUE(saved);
    // The saved entry carries the new 300x400 size, with 1,2 and 560,240 as x, y, prev_x and
    // prev_y.
    EXPECT_EQ(saved->at("main"), (WindowState{300, 400, 1, 2, 560, 240, false, true, true, false}));
}

TEST(WindowStateCommands, RefuseARawPayload) {
    testing::TempDir dir;
    Launch launch(dir.path());
    auto reply = call(launch, "restore_state", host::RawBody{"main"});
    ASSERT_TRUE(reply);
    // The text is compared in its JSON-encoded form, since reply data is JSON text.
    EXPECT_EQ(reply->data, json("command restore_state expected a value for key label but the IPC "
                                "call used a bytes payload")
                               .dump());
}

TEST(WindowStateCommands, LeaveOtherCommandsToOthers) {
    testing::TempDir dir;
    Launch launch(dir.path());
    // nullopt, not a failure reply: set_size is left for another handler.
    EXPECT_FALSE(call(launch, "set_size", json::object()));
}

}  // namespace
}  // namespace orvane::shell::window_state
