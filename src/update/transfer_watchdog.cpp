/*
 * Tracks one transfer through its phases against times the caller supplies, and names the first
 * bound it finds broken. `connecting`, `request_sent` and `body_started` move the phase forward
 * and restart the phase clock. `received` adds up the body's bytes and keeps a thinned series of
 * samples. `overdue` checks the whole-exchange limit first, then the bound of the current phase;
 * in the body it trims the samples to the last window and compares the bytes. `tick` derives how
 * often the caller should ask.
 */
#include "update/transfer_watchdog.hpp"

#include <algorithm>
#include <cstdio>

#include "update/download_bounds.hpp"

namespace orvane::update {

TransferWatchdog::TransferWatchdog(const TransferLimits& limits,
                                   std::optional<std::chrono::milliseconds> time_limit,
                                   Clock::time_point start, bool length_deadline)
    : limits_(limits),
      time_limit_(time_limit),
      start_(start),
      length_deadline_(length_deadline),
      phase_start_(start) {}

void TransferWatchdog::connecting(Clock::time_point now) {
    phase_ = Phase::Connecting;
    phase_start_ = now;
}

void TransferWatchdog::request_sent(Clock::time_point now) {
    // Ignored outside Connecting, so a late call after the body has started cannot move the phase
    // back to awaiting the head.
    if (phase_ != Phase::Connecting) return;
    phase_ = Phase::AwaitingHead;
    phase_start_ = now;
}

void TransferWatchdog::body_started(Clock::time_point now, std::optional<uint64_t> announced) {
    if (length_deadline_) {
        // The deadline for the announced length can only shorten the limit: with 60 s given and 20
        // s computed, 20 s applies, while 90 s computed leaves 60 s.
        const auto deadline = download_deadline(limits_, announced);
        if (!time_limit_ || deadline < *time_limit_) time_limit_ = deadline;
    }
    phase_ = Phase::Body;
    phase_start_ = now;
    total_ = 0;
    // One sample at zero bytes gives the first window a base to count from.
    samples_.assign(1, {now, 0});
}

void TransferWatchdog::received(uint64_t bytes, Clock::time_point now) {
    total_ += bytes;
    // Samples are kept at least this far apart: the newest moves forward until it is that far
    // from the one before it. A fast transfer keeps a few dozen of them, not one per chunk,
    // and a window's count is off by no more than the bytes of one such step.
    const auto granularity =
        std::max<Clock::duration>(limits_.progress_window / 64, std::chrono::milliseconds(1));
    const size_t n = samples_.size();
    // With `n > 1` the base sample at zero is never overwritten. With a 10 s window the
    // granularity is 156 ms: a chunk arriving sooner after the sample before the newest replaces
    // the newest.
    if (n > 1 && samples_.back().first - samples_[n - 2].first < granularity) {
        samples_.back() = {now, total_};
    } else {
        samples_.emplace_back(now, total_);
    }
}

std::optional<std::string> TransferWatchdog::overdue(Clock::time_point now) {
    // Measured from `start_`, not from the phase, so redirects and phases never reset it.
    if (time_limit_ && now - start_ >= *time_limit_) {
        return "no complete answer within " + duration_text(*time_limit_);
    }
    const auto in_phase = now - phase_start_;
    switch (phase_) {
        case Phase::Connecting:
            if (in_phase >= limits_.connect_timeout) {
                return "no connection to the server within " +
                       duration_text(limits_.connect_timeout);
            }
            return std::nullopt;
        case Phase::AwaitingHead:
            if (in_phase >= limits_.progress_window) {
                return "no response within " + duration_text(limits_.progress_window) +
                       " of the request";
            }
            return std::nullopt;
        case Phase::Body:
            break;
    }
    // Until one full window has passed in the body, there is nothing to judge.
    if (in_phase < limits_.progress_window) return std::nullopt;
    // The bytes of the last window: everything since the last sample at or before its start.
    const auto window_start = now - limits_.progress_window;
    // Keeps the last sample at or before the window's start as the base. With samples at 0, 4, 8
    // and 12 s, a 10 s window and now at 15 s, the sample at 0 goes, and the count starts at 4 s.
    // At least one sample always stays.
    while (samples_.size() > 1 && samples_[1].first <= window_start)
        samples_.pop_front();
    if (total_ - samples_.front().second < limits_.progress_bytes) {
        return "the transfer stalled: fewer than " + std::to_string(limits_.progress_bytes) +
               " bytes arrived in " + duration_text(limits_.progress_window);
    }
    return std::nullopt;
}

std::chrono::milliseconds TransferWatchdog::tick() const {
    const auto shortest = std::min(limits_.connect_timeout, limits_.progress_window);
    // Connect 10 s and window 30 s give 500 ms, clamped to 250 ms. A shortest bound of 100 ms
    // gives 5 ms, raised to 10 ms.
    return std::clamp<std::chrono::milliseconds>(shortest / 20, std::chrono::milliseconds(10),
                                                 std::chrono::milliseconds(250));
}

std::string duration_text(std::chrono::milliseconds duration) {
    const auto ms = duration.count();
    // Whole seconds, or 100 s and more, print as rounded seconds: 3661000 ms gives "3661 s". Other
    // values print with three significant digits: 1500 ms gives "1.5 s".
    if (ms % 1000 == 0 || ms >= 100'000) return std::to_string((ms + 500) / 1000) + " s";
    char text[32];
    std::snprintf(text, sizeof text, "%.3g s", static_cast<double>(ms) / 1000.0);
    return text;
}

}  // namespace orvane::update
