/*
 * Turns the JSON `options` of a notify call into a NotificationData, checking each member's type.
 * read_notify_arguments unwraps the call and hands its `options` value to read_notification_data,
 * which runs read_member once per member. read_member skips a missing or null member and otherwise
 * picks the read overload by the type of the target field. Each failure becomes an Error naming
 * the member, and read_notify_arguments prefixes it with the command name.
 */
#include "shell/notification/notification_data.hpp"

#include "base/json_describe.hpp"

#include <limits>

namespace orvane::shell {

namespace {

using nlohmann::json;

// Messages take the form "<problem>: <described value>, expected <expected> for member
// `<member>`", with the value described by describe_json.
Error mismatch(const char* problem, const json& value, const char* expected, const char* member) {
    return Error{std::string(problem) + ": " + describe_json(value) + ", expected " + expected +
                 " for member `" + member + "`"};
}

Error invalid_type(const json& value, const char* expected, const char* member) {
    return mismatch("invalid type", value, expected, member);
}

Status read(const json& value, const char* member, std::optional<std::string>& out) {
    if (!value.is_string()) return invalid_type(value, "a string", member);
    out = value.get<std::string>();
    return {};
}

Status read(const json& value, const char* member, std::optional<bool>& out) {
    if (!value.is_boolean()) return invalid_type(value, "a boolean", member);
    out = value.get<bool>();
    return {};
}

Status read(const json& value, const char* member, std::optional<int32_t>& out) {
    constexpr const char* expected = "a 32-bit signed integer";
    // Floating-point numbers such as 1.0 are refused here as an invalid type, even when integral.
    if (!value.is_number_integer()) return invalid_type(value, expected, member);
    // Parsed non-negative integers are unsigned and may not fit in int64_t.
    bool in_range = value.is_number_unsigned()
                        ? value.get<uint64_t>() <= uint64_t{std::numeric_limits<int32_t>::max()}
                        : value.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                              value.get<int64_t>() <= std::numeric_limits<int32_t>::max();
    // Example: 3000000000 parses as unsigned and exceeds 2147483647, and -3000000000 is below the
    // minimum; both are refused as an invalid value rather than an invalid type.
    if (!in_range) return mismatch("invalid value", value, expected, member);
    // Reached only in range, so reading as int64_t and narrowing keeps the exact value, unsigned
    // ones included.
    out = static_cast<int32_t>(value.get<int64_t>());
    return {};
}

// Objects are kept as they came: nothing of theirs reaches the desktop.
Status read(const json& value, const char* member, std::optional<json>& out) {
    if (!value.is_object()) return invalid_type(value, "an object", member);
    out = value;
    return {};
}

Status read(const json& value, const char* member, std::optional<std::vector<std::string>>& out) {
    if (!value.is_array()) return invalid_type(value, "an array of strings", member);
    std::vector<std::string> items;
    for (const auto& item : value) {
        // The first non-string element stops the read; the message describes that element, not the
        // whole array, and out is left untouched.
        if (!item.is_string()) return invalid_type(item, "a string", member);
        items.push_back(item.get<std::string>());
    }
    out = std::move(items);
    return {};
}

Status read(const json& value, const char* member, std::optional<std::vector<json>>& out) {
    if (!value.is_array()) return invalid_type(value, "an array of objects", member);
    std::vector<json> items;
    for (const auto& item : value) {
        if (!item.is_object()) return invalid_type(item, "an object", member);
        items.push_back(item);
    }
    out = std::move(items);
    return {};
}

template <class T>
Status read_member(const json& options, const char* member, std::optional<T>& out) {
    auto it = options.find(member);
    // A missing member and an explicit null both leave out empty and succeed, so the two cannot be
    // told apart afterwards.
    if (it == options.end() || it->is_null()) return {};
    // Overload resolution on std::optional<T> picks the reader, so each field's declared type
    // decides which JSON it accepts.
    return read(*it, member, out);
}

}  // namespace

Result<NotificationData> read_notification_data(const json& options) {
    if (!options.is_object()) {
        // A non-object is refused without a member name, through invalid_json_type.
        return invalid_json_type(options, "an object");
    }
    NotificationData data;
    // The braced list evaluates every read_member in order before the loop runs, so all members
    // are read and fields may be filled even after an earlier failure; the loop then returns the
    // first failure in list order.
    for (const Status& status : {
             read_member(options, "id", data.id),
             read_member(options, "channelId", data.channel_id),
             read_member(options, "title", data.title),
             read_member(options, "body", data.body),
             read_member(options, "schedule", data.schedule),
             read_member(options, "largeBody", data.large_body),
             read_member(options, "summary", data.summary),
             read_member(options, "actionTypeId", data.action_type_id),
             read_member(options, "group", data.group),
             read_member(options, "groupSummary", data.group_summary),
             read_member(options, "sound", data.sound),
             read_member(options, "inboxLines", data.inbox_lines),
             read_member(options, "icon", data.icon),
             read_member(options, "largeIcon", data.large_icon),
             read_member(options, "iconColor", data.icon_color),
             read_member(options, "attachments", data.attachments),
             read_member(options, "extra", data.extra),
             read_member(options, "ongoing", data.ongoing),
             read_member(options, "autoCancel", data.auto_cancel),
             read_member(options, "silent", data.silent),
         }) {
        if (!status) return status.error();
    }
    return data;
}

Result<NotificationData> read_notify_arguments(const host::CommandCall& call) {
    constexpr const char* key = "options";
    // A raw call carries bytes rather than JSON, so it has no named arguments to look up.
    if (call.raw()) {
        return Error{"command " + call.command + " expected a value for key " + key +
                     " but the IPC call used a bytes payload"};
    }
    // Past the raw check the body is taken to hold JSON; std::get would throw
    // std::bad_variant_access if it held anything else.
    const auto& args = std::get<json>(call.body);
    auto it = args.find(key);  // end() as well when the arguments are not an object
    // Only a missing key is refused here; a null `options` is passed on and then fails the object
    // check.
    if (it == args.end()) {
        return Error{"command " + call.command + " missing required key " + key};
    }
    auto data = read_notification_data(*it);
    if (!data) {
        // Wraps the inner message, giving for example "invalid args `options` for command
        // `notify`: invalid type: ...".
        return Error{"invalid args `" + std::string(key) + "` for command `" + call.command +
                     "`: " + data.error().message};
    }
    return data;
}

}  // namespace orvane::shell
