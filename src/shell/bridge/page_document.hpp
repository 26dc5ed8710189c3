#pragma once

#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "host/app.hpp"
#include "host/command.hpp"
#include "host/headers.hpp"
#include "host/webview.hpp"

namespace orvane::shell {

// The header (transport B: the member of the call's options.headers) by which a call names the
// document that made it: the mark its bridge script chose at the document's start.
inline constexpr const char kDocumentHeader[] = "Brelo-Document";

// One document of one web view, as the bridge addresses it: every reply, channel message and
// event for a call or listener goes to the document it came from and to no later one. `load` is
// the web view's identity for the document when the call came; `token` the document's own mark,
// which the page checks before anything of a script meant for it runs (empty: no mark was given,
// and no script reaches the document).
struct PageDocument {
    std::string webview;
    uint64_t load = 0;
    std::string token;

    auto operator<=>(const PageDocument&) const = default;
};

// A document as tables key what they hold for it: its web view and its identity there.
using DocumentKey = std::pair<std::string, uint64_t>;

// The documents of a web view that have gone: when a new one is committed, all but `current`;
// when the web view itself goes, all of them (no `current`).
struct GoneDocuments {
    std::string webview;
    std::optional<uint64_t> current;

    bool operator()(const std::string& label, uint64_t load) const {
        return label == webview && load != current;
    }
    bool operator()(const DocumentKey& key) const { return (*this)(key.first, key.second); }
    bool operator()(const PageDocument& document) const {
        return (*this)(document.webview, document.load);
    }
};

// The mark a call carries, when it has the form the bridge script gives it; else empty.
std::string document_token(const host::Headers& headers);

PageDocument page_document(const host::CommandCall& call);
// The document the web view shows now, under the mark the request carries.
PageDocument page_document(const host::Webview& webview, const host::Headers& headers);

// The script, run only in the document of that mark: a check of the mark comes first, so that in
// any other document nothing of the script is evaluated.
std::string script_for_document(std::string_view token, const std::string& script);

// The web view, while it shows the document and the document has a mark; else null.
std::shared_ptr<host::Webview> showing(const host::App& app, const PageDocument& document);

// Evaluates a script in the document, from any thread, on the main thread; dropped when the web
// view has gone or shows another document by then.
void evaluate_in_document(const std::weak_ptr<host::App>& app, const PageDocument& document,
                          std::string script);

}  // namespace orvane::shell
