#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/app.hpp"
#include "host/command.hpp"

namespace orvane::testing {

// The mark the calls of the tests' pages carry, as their bridge script would.
inline constexpr const char kTestDocumentToken[] = "0123456789abcdef";

// Keeps every reply it gets. Any thread.
class RecordingResponder : public host::CallResponder {
  public:
    void reply(host::Reply reply) override;
    std::vector<host::Reply> replies() const;

  private:
    mutable std::mutex mutex_;
    std::vector<host::Reply> replies_;
};

// One call of a service's command handler, as the bridge makes it for the document that the web
// view `webview_label` of the window `window_label` shows.
struct ServiceCall {
    std::string command;
    std::variant<nlohmann::json, host::RawBody> body = nlohmann::json::object();
    std::string webview_label = "main";
    std::string window_label = "main";
    std::string document_token = kTestDocumentToken;
};

struct ServiceOutcome {
    bool handled = false;
    std::vector<host::Reply> replies;
};

ServiceOutcome call_service(host::App& app, host::Service& service, ServiceCall call);

// The outcome as one text, for tables: "not handled", "ok <json>", "raw <byte values as a JSON
// array>" or "error <message>"; a call that got no reply, or more than one, says so.
std::string outcome_text(const ServiceOutcome& outcome);

// The expected texts in the same form; `ok` takes JSON text and writes it as the reply would.
std::string ok(const std::string& json_text);
std::string error(const std::string& message);
std::string raw(const std::vector<int>& bytes);
inline constexpr const char* kNotHandled = "not handled";

}  // namespace orvane::testing
