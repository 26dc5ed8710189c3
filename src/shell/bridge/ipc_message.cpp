/*
 * Parses one JSON message of the ipc message handler into a call record, stopping at the first
 * missing or ill-typed field with an error about it. Field reads go through member, which reports
 * absence, and then config::read, which converts the type. Headers come from an optional
 * options.headers object, with names checked as HTTP tokens and values checked for control bytes.
 */
#include "shell/bridge/ipc_message.hpp"

#include "base/json_describe.hpp"
#include "base/strict_json.hpp"
#include "config/json_values.hpp"

namespace orvane::shell {

namespace {

using nlohmann::json;

Result<const json*> member(const json& object, const char* name) {
    auto it = object.find(name);
    // A missing "cmd" gives "missing field `cmd`".
    if (it == object.end()) return Error{std::string("missing field `") + name + "`"};
    return &*it;
}

Result<uint32_t> read_u32(const json& object, const char* name) {
    auto value = member(object, name);
    if (!value) return value.error();
    return config::read<uint32_t>(**value);
}

Result<std::string> read_string(const json& object, const char* name) {
    auto value = member(object, name);
    if (!value) return value.error();
    return config::read<std::string>(**value);
}

bool is_header_name(const std::string& name) {
    // Header-name characters: ASCII letters, digits and these symbols.
    static constexpr std::string_view specials = "!#$%&'*+-.^_`|~";
    if (name.empty()) return false;
    for (char c : name) {
        bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                  specials.find(c) != std::string_view::npos;
        if (!ok) return false;
    }
    return true;
}

bool is_header_value(const std::string& value) {
    for (unsigned char c : value) {
        // Rejects control bytes other than tab, and DEL; bytes 0x80 and above pass.
        if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
    }
    return true;
}

Result<host::Headers> read_headers(const json& object) {
    host::Headers headers;
    auto options = object.find("options");
    // Absent or null options, and absent or null headers, give an empty header set rather than an
    // error.
    if (options == object.end() || options->is_null()) return headers;
    if (!options->is_object()) return invalid_json_type(*options, "struct options");
    auto list = options->find("headers");
    if (list == options->end() || list->is_null()) return headers;
    if (!list->is_object()) return invalid_json_type(*list, "a header map");
    for (const auto& [name, value] : list->items()) {
        if (!is_header_name(name)) return Error{"invalid HTTP header name"};
        // Each value must be a JSON string; a number such as 5 is a type error, not converted.
        if (!value.is_string()) return invalid_json_type(value, "a string");
        auto text = value.get<std::string>();
        if (!is_header_value(text)) return Error{"failed to parse header value"};
        headers.add(name, text);
    }
    return headers;
}

}  // namespace

Result<CallRecord> read_ipc_message(std::string_view message, const Url& page_url) {
    // The message must first parse as strict JSON and then be an object.
    auto parsed = parse_json_strict(message);
    if (!parsed) return parsed.error();
    const json& object = *parsed;
    if (!object.is_object()) return invalid_json_type(object, "struct Message");

    CallRecord call;
    auto cmd = read_string(object, "cmd");
    if (!cmd) return cmd.error();
    call.command = std::move(*cmd);
    auto callback = read_u32(object, "callback");
    if (!callback) return callback.error();
    call.callback = *callback;
    auto error = read_u32(object, "error");
    if (!error) return error.error();
    call.error = *error;
    auto payload = member(object, "payload");
    if (!payload) return payload.error();
    // The payload must be present but may be any JSON value, null included.
    call.body = **payload;
    auto headers = read_headers(object);
    if (!headers) return headers.error();
    call.headers = std::move(*headers);
    // The invoke key is required and must read as a string, like the command.
    auto key = read_string(object, "__BRELO_INVOKE_KEY__");
    if (!key) return key.error();
    call.invoke_key = std::move(*key);
    // The page URL comes from the caller, never from the message text.
    call.page_url = page_url;
    return call;
}

}  // namespace orvane::shell
