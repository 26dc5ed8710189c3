/*
 * Runs one service command as the bridge would and turns the result into comparable text.
 * call_service builds a CommandCall from a ServiceCall, attaching the named web view's document
 * when that view exists. It also attaches a RecordingResponder that collects replies from any
 * thread, and copies them out right after handle_command returns. outcome_text and the ok, error
 * and raw helpers produce the same forms, so a test compares actual and expected strings.
 */
#include "support/service_call.hpp"

namespace orvane::testing {

void RecordingResponder::reply(host::Reply reply) {
    std::lock_guard lock(mutex_);
    replies_.push_back(std::move(reply));
}

std::vector<host::Reply> RecordingResponder::replies() const {
    std::lock_guard lock(mutex_);
    // Returns a copy taken under the lock, so the caller never reads the vector while another
    // thread appends.
    return replies_;
}

ServiceOutcome call_service(host::App& app, host::Service& service, ServiceCall call) {
    auto responder = std::make_shared<RecordingResponder>();
    host::CommandCall command;
    command.command = std::move(call.command);
    command.body = std::move(call.body);
    command.webview_label = std::move(call.webview_label);
    command.window_label = std::move(call.window_label);
    command.responder = responder;
    // With no web view of that label, the document stays unset while the token is still passed.
    if (auto webview = app.webview(command.webview_label)) command.document = webview->document();
    command.document_token = std::move(call.document_token);
    ServiceOutcome outcome;
    outcome.handled = service.handle_command(app, command);
    outcome.replies = responder->replies();
    return outcome;
}

std::string outcome_text(const ServiceOutcome& outcome) {
    if (!outcome.handled) {
        // An unhandled call that still replied is kept apart from the plain kNotHandled text.
        return outcome.replies.empty() ? kNotHandled : "not handled, yet replied";
    }
    // Zero or several replies give only a count, for example "2 replies".
    if (outcome.replies.size() != 1) {
        return std::to_string(outcome.replies.size()) + " replies";
    }
    const auto& reply = outcome.replies.front();
    switch (reply.kind) {
        case host::Reply::Kind::Json:
            return "ok " + reply.data;
        case host::Reply::Kind::Raw: {
            std::vector<int> bytes;
            // Each char goes through unsigned char, so bytes above 127 show as 128 to 255, not as
            // negatives.
            for (unsigned char c : reply.data)
                bytes.push_back(c);
            return raw(bytes);
        }
        case host::Reply::Kind::Failure: {
            // A failure whose data is a JSON string reads like error(message); any other JSON
            // shows as "failure" plus its text.
            auto value = nlohmann::json::parse(reply.data);
            return value.is_string() ? error(value.get<std::string>()) : "failure " + reply.data;
        }
    }
    return "unknown reply";
}

std::string ok(const std::string& json_text) {
    // Parsing and dumping again normalizes the test's text, so '{ "a" : 1 }' becomes ok {"a":1}.
    return "ok " + nlohmann::json::parse(json_text).dump();
}

std::string error(const std::string& message) {
    return "error " + message;
}

std::string raw(const std::vector<int>& bytes) {
    // The bytes print as a JSON array: {1, 255} gives raw [1,255].
    return "raw " + nlohmann::json(bytes).dump();
}

}  // namespace orvane::testing
