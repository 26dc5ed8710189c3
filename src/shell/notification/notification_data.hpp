#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "host/command.hpp"

namespace orvane::shell {

// The `options` argument of "notify". Only title, body and sound reach the desktop; the other
// members are type-checked and then have no effect.
struct NotificationData {
    std::optional<int32_t> id;
    std::optional<std::string> channel_id;
    std::optional<std::string> title;
    std::optional<std::string> body;
    std::optional<nlohmann::json> schedule;  // an object
    std::optional<std::string> large_body;
    std::optional<std::string> summary;
    std::optional<std::string> action_type_id;
    std::optional<std::string> group;
    std::optional<bool> group_summary;
    std::optional<std::string> sound;
    std::optional<std::vector<std::string>> inbox_lines;
    std::optional<std::string> icon;
    std::optional<std::string> large_icon;
    std::optional<std::string> icon_color;
    std::optional<std::vector<nlohmann::json>> attachments;  // objects
    std::optional<nlohmann::json> extra;                     // an object
    std::optional<bool> ongoing;
    std::optional<bool> auto_cancel;
    std::optional<bool> silent;
};

// Reads a `NotificationData` object. Every member is optional and may be null; unknown members
// are ignored; a member of the wrong type is refused with a message naming it. A member given
// twice cannot be seen in a parsed value: the bridge parses call bodies with the strict reader,
// which refuses it before the call gets here.
Result<NotificationData> read_notification_data(const nlohmann::json& options);

// Reads the `options` argument of the "notify" call, with the bridge's argument-decoding
// messages.
Result<NotificationData> read_notify_arguments(const host::CommandCall& call);

}  // namespace orvane::shell
