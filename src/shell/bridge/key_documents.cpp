/*
 * Collects the URL patterns and the (origin, path) places of the documents that count as key
 * documents. For an http or https content address this is its whole site. Each remote grant
 * pattern is added too if it is simple enough to say as scheme, host and path. Patterns that do
 * not fit are skipped without error, and equal entries are kept once.
 */
#include "shell/bridge/key_documents.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

namespace orvane::shell {

namespace {

bool all_of_chars(std::string_view text, std::string_view allowed_punctuation) {
    return std::all_of(text.begin(), text.end(), [&](char c) {
        // Only lowercase letters, digits and the given punctuation pass, so "Example.com" fails.
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               allowed_punctuation.find(c) != std::string_view::npos;
    });
}

// A path pattern as the engine can say it: fixed text, a final "*" at most.
std::optional<std::string> engine_path(std::string_view path) {
    if (path == "*") return std::string("/*");
    std::string_view fixed = path.ends_with('*') ? path.substr(0, path.size() - 1) : path;
    if (!fixed.starts_with('/')) return std::nullopt;
    const bool plain = std::all_of(fixed.begin(), fixed.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("/-._~%").find(c) != std::string_view::npos;
    });
    if (!plain) return std::nullopt;
    return std::string(path);
}

template <class T>
void add_once(std::vector<T>& list, T value) {
    if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(std::move(value));
}

void add(KeyDocuments& documents, const std::string& scheme, const std::string& host,
         const std::string& path, std::string origin) {
    add_once(documents.url_patterns, scheme + "://" + host + path);
    add_once(documents.places, KeyDocuments::Place{std::move(origin), path});
}

void add_remote(KeyDocuments& documents, const UrlPattern& pattern) {
    const std::string& scheme = pattern.protocol().pattern();
    const std::string& host = pattern.hostname().pattern();
    const std::string& port = pattern.port().pattern();
    if (scheme != "http" && scheme != "https") return;
    // The host must be non-empty lowercase letters, digits, dots and hyphens, so a wildcard host
    // skips the grant.
    if (host.empty() || !all_of_chars(host, ".-")) return;
    // The port must be empty or all digits, at most five of them.
    if (!all_of_chars(port, "") || port.size() > 5) return;
    for (const auto* any :
         {&pattern.username(), &pattern.password(), &pattern.search(), &pattern.hash()}) {
        // The pattern built holds only scheme, host and path. A grant that limits username,
        // password, query or fragment cannot be said that way and is skipped.
        if (any->pattern() != "*") return;
    }
    auto path = engine_path(pattern.pathname().pattern());
    if (!path) return;
    // The origin as the page itself writes it, a scheme's default port left out.
    auto url = parse_url(scheme + "://" + host + (port.empty() ? "" : ":" + port) + "/");
    if (!url) return;
    add(documents, scheme, host, *path, url->origin());
}

}  // namespace

KeyDocuments key_documents(const Url& content_address, const config::GrantTable& allowed) {
    KeyDocuments documents;
    // A content address of any other scheme adds nothing of its own.
    if (content_address.scheme == "http" || content_address.scheme == "https") {
        add(documents, content_address.scheme, content_address.host, "/*",
            content_address.origin());
    }
    for (const auto& [key, grants] : allowed) {
        for (const auto& grant : grants) {
            // Only grants with a remote context contribute, each through its pattern.
            if (const auto& remote = grant.context().remote)
                add_remote(documents, remote->pattern());
        }
    }
    return documents;
}

}  // namespace orvane::shell
