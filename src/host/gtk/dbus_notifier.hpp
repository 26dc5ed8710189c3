#pragma once

#include <gio/gio.h>

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/notifier.hpp"

namespace orvane::host::gtk {

// org.freedesktop.Notifications on the session bus. Every call waits at most `timeout_ms`, so
// a server that does not answer costs a bounded wait.
class DbusNotifier : public Notifier {
  public:
    explicit DbusNotifier(int timeout_ms = 5000) : timeout_ms_(timeout_ms) {}
    // Sends the call to the server that owns the name now, by its unique name, built from
    // what that server answered when asked what it can do. A server is asked once; another
    // that takes the name is asked anew. Until a server has answered (one that is slow, gone
    // while asked, or not there at all), the capabilities are not known, and the next
    // notification asks again.
    Status notify(const MakeNotifyCall& make) override;

  public:
    // A server's answer: its unique name and what it can do.
    struct Answer {
        std::string server;
        std::vector<std::string> capabilities;
    };

  private:
    struct Server {
        std::string destination;
        Capabilities capabilities;
    };
    Server server(GDBusConnection* bus);

    int timeout_ms_;
    std::mutex mutex_;
    std::optional<Answer> answered_;  // the server that answered last, and what it can do
};

// The Notify call's parameters, (susssasa{sv}i), floating.
GVariant* notify_parameters(const NotifyCall& call);

// The text as a D-Bus string carries it: NUL, which no D-Bus string may hold, becomes U+FFFD.
std::string dbus_string(std::string_view text);

}  // namespace orvane::host::gtk
