#pragma once

#include <glib.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/notifier.hpp"

namespace orvane::host::gtk {

// org.freedesktop.Notifications on the session bus. Every call waits at most `timeout_ms`, so
// a server that does not answer costs a bounded wait.
class DbusNotifier : public Notifier {
  public:
    explicit DbusNotifier(int timeout_ms = 5000) : timeout_ms_(timeout_ms) {}
    Status notify(const NotifyCall& call) override;
    // Asked until the server answers or fails to answer in time, then kept: an answer, an
    // error of the server's own (no capabilities), or a time-out (unknown, never asked again,
    // so a silent server does not cost each notification twice). When no server is there yet,
    // the next call asks again.
    std::optional<std::vector<std::string>> capabilities() override;

  private:
    int timeout_ms_;
    std::mutex mutex_;
    bool settled_ = false;
    std::optional<std::vector<std::string>> capabilities_;
};

// The Notify call's parameters, (susssasa{sv}i), floating.
GVariant* notify_parameters(const NotifyCall& call);

// How a GetCapabilities call that failed with `error` leaves what is known: settled (kept for
// good) or not, and what is known then.
struct CapabilitiesAfterFailure {
    bool settled;
    std::optional<std::vector<std::string>> capabilities;
};
CapabilitiesAfterFailure capabilities_after_failure(const GError* error);

}  // namespace orvane::host::gtk
