#pragma once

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

// Delivers desktop notifications. Blocking: call it on a worker, never on the main thread.
class Notifier {
  public:
    virtual ~Notifier() = default;
    virtual Status notify(const NotifyCall& call) = 0;
    // What the notification server says it can do ("body", "body-markup", ...), asked of it
    // once and then kept; absent while that is not known.
    virtual std::optional<std::vector<std::string>> capabilities() = 0;
};

}  // namespace orvane::host
