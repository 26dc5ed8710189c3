#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/strict_json.hpp"
#include "host/headers.hpp"

namespace orvane::host {

// A command's answer: a JSON success, raw bytes, or a failure value (usually a message).
struct Reply {
    enum class Kind { Json, Raw, Failure };
    Kind kind = Kind::Json;
    std::string data;  // Json and Failure: JSON text; Raw: the bytes

    static Reply json(const nlohmann::json& value) { return {Kind::Json, dump_json(value)}; }
    static Reply json_text(std::string text) { return {Kind::Json, std::move(text)}; }
    static Reply raw(std::string bytes) { return {Kind::Raw, std::move(bytes)}; }
    static Reply failure(const nlohmann::json& value) { return {Kind::Failure, dump_json(value)}; }
    static Reply error(const std::string& message) { return failure(nlohmann::json(message)); }
};

// Delivers the reply of a command call to the document that made the call, however the call
// came (a scheme request answers with a response, which the backend's SchemeResponder sends).
// Any thread; only the first reply counts.
class CallResponder {
  public:
    virtual ~CallResponder() = default;
    virtual void reply(Reply reply) = 0;
};

struct RawBody {
    std::string bytes;
};

// A call that passed the bridge's checks, as a service sees it.
struct CommandCall {
    std::string command;  // the command name, without "plugin:<service>|"
    std::variant<nlohmann::json, RawBody> body;
    Headers headers;
    std::string webview_label;
    std::string window_label;
    std::vector<std::optional<uint64_t>> grant_scopes;  // scope ids of the grants that matched
    std::shared_ptr<CallResponder> responder;
    // The calling document: the web view's identity for it when the call came, and the mark that
    // its bridge script chose, which every script meant for that document carries.
    uint64_t document = 0;
    std::string document_token;

    bool raw() const { return std::holds_alternative<RawBody>(body); }
    void resolve(const nlohmann::json& value) const { responder->reply(Reply::json(value)); }
    void resolve_raw(std::string bytes) const { responder->reply(Reply::raw(std::move(bytes))); }
    void reject(const std::string& message) const { responder->reply(Reply::error(message)); }
};

}  // namespace orvane::host
