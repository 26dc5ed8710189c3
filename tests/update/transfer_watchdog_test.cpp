#include "update/transfer_watchdog.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace orvane::update {
namespace {

using namespace std::chrono_literals;
using Clock = TransferWatchdog::Clock;

// A transfer as a script: at each time (ms from the start) an event, and the first time at
// which the watchdog, asked every 100 ms, names a reason.
struct Step {
    int at_ms;
    enum { Sent, Body, Bytes } what;
    uint64_t bytes = 0;
};

struct Verdict {
    int at_ms = -1;  // -1: never within the script's horizon
    std::string reason;
};

Verdict run(const std::vector<Step>& steps, int horizon_ms,
            std::optional<std::chrono::milliseconds> time_limit = std::nullopt) {
    TransferLimits limits;
    limits.connect_timeout = 3s;
    limits.progress_window = 10s;
    limits.progress_bytes = 1000;
    const Clock::time_point start{};
    TransferWatchdog watchdog(limits, time_limit, start);
    watchdog.connecting(start);
    size_t next = 0;
    for (int now = 0; now <= horizon_ms; now += 100) {
        const auto t = start + std::chrono::milliseconds(now);
        while (next < steps.size() && steps[next].at_ms <= now) {
            const auto at = start + std::chrono::milliseconds(steps[next].at_ms);
            switch (steps[next].what) {
                case Step::Sent:
                    watchdog.request_sent(at);
                    break;
                case Step::Body:
                    watchdog.body_started(at);
                    break;
                case Step::Bytes:
                    watchdog.received(steps[next].bytes, at);
                    break;
            }
            ++next;
        }
        if (auto reason = watchdog.overdue(t)) return {now, *reason};
    }
    return {};
}

// `count` chunks of `bytes`, one every `every_ms`, from `from_ms` on.
std::vector<Step> chunks(int from_ms, int every_ms, int count, uint64_t bytes) {
    std::vector<Step> out;
    for (int i = 0; i < count; ++i)
        out.push_back({from_ms + i * every_ms, Step::Bytes, bytes});
    return out;
}

std::vector<Step> head_then(std::vector<Step> body) {
    std::vector<Step> out = {{500, Step::Sent}, {1000, Step::Body}};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

TEST(TransferWatchdog, EachPhaseHasItsBound) {
    const std::string stalled = "the transfer stalled: fewer than 1000 bytes arrived in 10 s";
    struct Case {
        const char* what;
        std::vector<Step> steps;
        Verdict expected;
    };
    const Case cases[] = {
        {"never connected", {}, {3000, "no connection to the server within 3 s"}},
        {"connected, never answered",
         {{500, Step::Sent}},
         {10500, "no response within 10 s of the request"}},
        {"a steady fast body", head_then(chunks(1000, 200, 300, 4096)), {}},
        {"2 bytes a second", head_then(chunks(1000, 500, 200, 1)), {11000, stalled}},
        {"just enough: 1000 bytes every 10 s in 100-byte steps",
         head_then(chunks(1000, 1000, 60, 100)),
         {}},
        {"a burst and then silence",
         head_then(chunks(1000, 100, 20, 4096)),
         // The last bytes came at 2.9 s; the window after them is empty at 12.9 s.
         {12900, stalled}},
        {"50 bytes a second in small, frequent chunks",
         head_then(chunks(1000, 100, 400, 5)),
         {11000, stalled}},
        {"fast, then a trickle that cannot keep it alive",
         head_then([] {
             auto out = chunks(1000, 100, 50, 4096);
             auto slow = chunks(6000, 1000, 40, 20);
             out.insert(out.end(), slow.begin(), slow.end());
             return out;
         }()),
         // The fast part ends at 5.9 s; its last sample step may count for 100 ms more.
         {16000, stalled}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Verdict v = run(c.steps, 40'000);
        EXPECT_EQ(v.at_ms, c.expected.at_ms) << v.reason;
        EXPECT_EQ(v.reason, c.expected.reason);
    }
}

TEST(TransferWatchdog, TheTimeLimitBoundsTheWholeExchange) {
    const Verdict v = run(head_then(chunks(1000, 100, 400, 4096)), 40'000, 25s);
    EXPECT_EQ(v.at_ms, 25'000);
    EXPECT_EQ(v.reason, "no complete answer within 25 s");
}

// The download's deadline follows the length its response announces: a body that keeps the
// window alive still ends there.
TEST(TransferWatchdog, TheDownloadsDeadlineFollowsTheAnnouncedLength) {
    TransferLimits limits;
    limits.progress_window = 4s;
    limits.progress_bytes = 1024;
    limits.download_base = 3s;
    limits.download_rate = 1000;
    limits.download_ceiling = 20s;
    const Clock::time_point start{};
    struct Case {
        const char* what;
        std::optional<uint64_t> announced;
        bool length_deadline;
        int overdue_at_s;  // -1: not within a minute
    };
    const Case cases[] = {
        {"10,000 bytes announced", 10'000, true, 13},
        {"nothing announced", std::nullopt, true, 20},
        {"the manifest, which has no such deadline", 10'000, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TransferWatchdog watchdog(limits, std::nullopt, start, c.length_deadline);
        watchdog.request_sent(start);
        watchdog.body_started(start, c.announced);
        int at = -1;
        // 1,100 bytes every 3.3 s: never fewer than 1024 in a window of 4 s.
        for (int ms = 0; ms <= 60'000 && at < 0; ms += 100) {
            if (ms % 3300 == 0) watchdog.received(1100, start + std::chrono::milliseconds(ms));
            if (auto reason = watchdog.overdue(start + std::chrono::milliseconds(ms))) {
                at = ms / 1000;
                EXPECT_EQ(*reason, "no complete answer within " + std::to_string(at) + " s");
            }
        }
        EXPECT_EQ(at, c.overdue_at_s);
    }
}

// A million chunks: the transfer stays alive while they come, and stalls a window after they
// stop.
TEST(TransferWatchdog, AFastTransferStallsAWindowAfterItStops) {
    TransferLimits limits;
    limits.progress_window = 10s;
    limits.progress_bytes = 1000;
    const Clock::time_point start{};
    TransferWatchdog watchdog(limits, std::nullopt, start);
    watchdog.request_sent(start);
    watchdog.body_started(start);
    for (int i = 0; i < 1'000'000; ++i) {
        const auto t = start + std::chrono::microseconds(i * 20);
        watchdog.received(100, t);
        if (i % 10'000 == 0) {
            ASSERT_FALSE(watchdog.overdue(t));
        }
    }
    EXPECT_FALSE(watchdog.overdue(start + 29s));
    EXPECT_TRUE(watchdog.overdue(start + 31s));
}

TEST(DurationText, WholeAndFractionalSeconds) {
    EXPECT_EQ(duration_text(30s), "30 s");
    EXPECT_EQ(duration_text(1500ms), "1.5 s");
    EXPECT_EQ(duration_text(250ms), "0.25 s");
}

}  // namespace
}  // namespace orvane::update
