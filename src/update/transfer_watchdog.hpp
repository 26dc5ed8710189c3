#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>

#include "update/http_client.hpp"

namespace orvane::update {

// Decides when a transfer has taken too long: connecting beyond the connect bound, a response
// head that does not follow the request within the progress window, a body that moved fewer
// than the progress bytes in the last window (however the bytes were spread: a trickle cannot
// keep it alive), or the whole exchange past its deadline. Pure bookkeeping over the times it
// is given; the client asks it on every tick and cancels when it answers with a reason.
class TransferWatchdog {
  public:
    using Clock = std::chrono::steady_clock;

    // `time_limit`, when given, bounds the whole exchange from `start`; with `length_deadline`
    // so does the download's deadline for the length the response announces.
    TransferWatchdog(const TransferLimits& limits,
                     std::optional<std::chrono::milliseconds> time_limit, Clock::time_point start,
                     bool length_deadline = false);

    // A new request of the exchange (the first, or one after a redirect) is being sent.
    void connecting(Clock::time_point now);
    // The request has been written: the server is connected and has it.
    void request_sent(Clock::time_point now);
    // The response head has arrived, with the length it announced; its body follows.
    void body_started(Clock::time_point now, std::optional<uint64_t> announced = std::nullopt);
    void received(uint64_t bytes, Clock::time_point now);

    // Why the transfer must stop now, if it must.
    std::optional<std::string> overdue(Clock::time_point now);

    // How often to ask.
    std::chrono::milliseconds tick() const;

  private:
    enum class Phase { Connecting, AwaitingHead, Body };

    TransferLimits limits_;
    std::optional<std::chrono::milliseconds> time_limit_;
    Clock::time_point start_;
    bool length_deadline_;
    Phase phase_ = Phase::Connecting;
    Clock::time_point phase_start_{};
    uint64_t total_ = 0;
    // (time, bytes received by then), oldest first, reaching back one window.
    std::deque<std::pair<Clock::time_point, uint64_t>> samples_;
};

// "30 s", "1.5 s", "3661 s".
std::string duration_text(std::chrono::milliseconds duration);

}  // namespace orvane::update
