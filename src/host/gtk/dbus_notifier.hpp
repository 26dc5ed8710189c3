#pragma once

#include <glib.h>

#include "host/notifier.hpp"

namespace orvane::host::gtk {

// org.freedesktop.Notifications.Notify on the session bus. The call waits at most `timeout_ms`,
// so a server that does not answer costs a bounded wait.
class DbusNotifier : public Notifier {
  public:
    explicit DbusNotifier(int timeout_ms = 5000) : timeout_ms_(timeout_ms) {}
    Status notify(const NotifyCall& call) override;

  private:
    int timeout_ms_;
};

// The Notify call's parameters, (susssasa{sv}i), floating.
GVariant* notify_parameters(const NotifyCall& call);

}  // namespace orvane::host::gtk
