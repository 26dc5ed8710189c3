/*
 * Compiles label globs and origin URL patterns into shared immutable forms and holds the matching
 * rules that access decisions rest on: the page context first, then the labels. Grant tables are
 * ordered maps looked up by exact key.
 */
#include "config/command_grant.hpp"

#include <algorithm>

namespace orvane::config {

Result<LabelPattern> LabelPattern::compile(std::string_view source) {
    auto glob = compile_glob(source);
    if (!glob) return std::move(glob).take_error();
    return LabelPattern(std::make_shared<const Glob>(std::move(*glob)));
}

Result<OriginPattern> OriginPattern::compile(std::string_view source) {
    auto init = parse_constructor_string(source);
    if (!init) return std::move(init).take_error();
    // The parser already gives a hostname without a port the port "".
    if (!init->search || init->search->empty()) init->search = "*";
    if (!init->hash || init->hash->empty()) init->hash = "*";
    if (!init->pathname || init->pathname->empty() || *init->pathname == "/") {
        init->pathname = "*";
    }
    auto pattern = UrlPattern::create(*init);
    if (!pattern) return std::move(pattern).take_error();
    return OriginPattern(
        std::make_shared<const Compiled>(Compiled{std::move(*pattern), std::string(source)}));
}

void insert_grant_entry(GrantTable& table, std::string key, std::vector<CommandGrant> grants) {
    // A later insert under the same key replaces the earlier list rather than adding to it.
    table.insert_or_assign(std::move(key), std::move(grants));
}

const std::vector<CommandGrant>* find_grants(const GrantTable& table, std::string_view key) {
    auto found = table.find(key);
    return found == table.end() ? nullptr : &found->second;
}

bool context_matches(const GrantContext& grant, const PageContext& page) {
    // A local grant never matches a remote page and a remote grant never matches a local one; only
    // local with local passes here.
    if (grant.is_local() || page.is_local()) return grant.is_local() && page.is_local();
    // Neither side is local at this point, so both remote values are present.
    return grant.remote->matches(*page.remote);
}

bool grant_matches(const CommandGrant& grant, const PageContext& page,
                   std::string_view window_label, std::string_view webview_label) {
    if (!context_matches(grant.context(), page)) return false;
    const auto any_matches = [](const std::vector<LabelPattern>& patterns, std::string_view label) {
        return std::any_of(patterns.begin(), patterns.end(),
                           [&](const LabelPattern& pattern) { return pattern.matches(label); });
    };
    // Either a web-view match or a window match is enough, web views tried first. An empty pattern
    // list contributes no match.
    return any_matches(grant.webviews(), webview_label) ||
           any_matches(grant.windows(), window_label);
}

}  // namespace orvane::config
