/*
 * Reads a document's mark from a call's header, builds the record that names the document a reply
 * belongs to, and runs scripts only in that document. A reply reaches the page through
 * evaluate_in_document, which moves to the main thread and asks showing whether the web view still
 * holds the same load identity. It then wraps the script with script_for_document, so the page
 * also checks the mark before any of the script runs.
 */
#include "shell/bridge/page_document.hpp"

namespace orvane::shell {

namespace {

// The bridge script writes its mark as 16 lower-case hexadecimal digits.
constexpr size_t kTokenLength = 16;

bool is_token(std::string_view text) {
    // Exactly 16 characters from 0-9 and a-f pass; "00ff" fails as too short, and any upper-case
    // digit fails.
    if (text.size() != kTokenLength) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

}  // namespace

std::string document_token(const host::Headers& headers) {
    auto value = headers.get(kDocumentHeader);
    // A missing or malformed header gives an empty mark. showing and evaluate_in_document then
    // drop every script for that document.
    if (!value || !is_token(*value)) return {};
    return std::string(*value);
}

PageDocument page_document(const host::CommandCall& call) {
    return {call.webview_label, call.document, call.document_token};
}

PageDocument page_document(const host::Webview& webview, const host::Headers& headers) {
    return {webview.label(), webview.document(), document_token(headers)};
}

std::string script_for_document(std::string_view token, const std::string& script) {
    std::string out = "if (window.__BRELO_INTERNALS__.isDocument('";
    out.reserve(out.size() + token.size() + script.size() + 8);
    out += token;
    out += "')) { ";
    out += script;
    out += " }";
    return out;
}

std::shared_ptr<host::Webview> showing(const host::App& app, const PageDocument& document) {
    if (document.token.empty()) return nullptr;
    auto webview = app.webview(document.webview);
    // The load identity must still match, so a document that replaced the calling one in the same
    // web view gets nothing.
    if (!webview || webview->document() != document.load) return nullptr;
    return webview;
}

void evaluate_in_document(const std::weak_ptr<host::App>& weak, const PageDocument& document,
                          std::string script) {
    if (document.token.empty()) return;
    auto app = weak.lock();
    if (!app) return;
    // The check runs again inside the posted task, because the web view may have gone or loaded
    // another document between posting and running.
    app->post([weak, document, script = std::move(script)] {
        auto live = weak.lock();
        if (!live) return;
        if (auto webview = showing(*live, document))
            (void)webview->evaluate_script(script_for_document(document.token, script));
    });
}

}  // namespace orvane::shell
