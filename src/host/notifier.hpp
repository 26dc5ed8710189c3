#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/result.hpp"

namespace orvane::host {

// One call of org.freedesktop.Notifications.Notify, field for field.
struct NotifyCall {
    using Hint = std::variant<std::string, bool, int32_t>;
    std::string app_name;
    uint32_t replaces_id = 0;
    std::string app_icon;
    std::string summary;
    std::string body;
    std::vector<std::string> actions;
    std::map<std::string, Hint> hints;
    int32_t expire_timeout = -1;
    bool operator==(const NotifyCall&) const = default;
};

// What a notification server says it can do ("body", "body-markup", ...); absent while that is
// not known.
using Capabilities = std::optional<std::vector<std::string>>;

// Builds a notification's call for the server that is to show it, from what that server says
// it can do.
using MakeNotifyCall = std::function<NotifyCall(const Capabilities&)>;

// Delivers desktop notifications. Blocking: call it on a worker, never on the main thread.
class Notifier {
  public:
    virtual ~Notifier() = default;
    // Shows one notification: the call `make` builds goes to the server whose capabilities it
    // was given.
    virtual Status notify(const MakeNotifyCall& make) = 0;
};

}  // namespace orvane::host
