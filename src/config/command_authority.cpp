/*
 * Builds the page-command authority at start-up and decides each request against it.
 * build_command_authority resolves the application capability over the built-in manifests into the
 * allowed and denied tables. check_command_access tries the denied table first, then collects the
 * allowed grants that match.
 */
#include "config/command_authority.hpp"

#include <algorithm>

#include "config/builtin_manifests.hpp"
#include "config/capability.hpp"

namespace orvane::config {

Result<CommandAuthority> build_command_authority(std::string_view origin_pattern_source) {
    CommandAuthority authority;
    authority.manifests = builtin_manifests();
    const Capability capability = application_capability(origin_pattern_source);
    // Both tables come from one capability, so denied grants have the same contexts and labels as
    // allowed ones and differ only in their keys.
    auto resolved = resolve_permissions(authority.manifests, capability.permissions);
    if (!resolved) return std::move(resolved).take_error();
    auto allowed = build_grant_table(resolved->allowed, capability);
    if (!allowed) return std::move(allowed).take_error();
    auto denied = build_grant_table(resolved->denied, capability);
    if (!denied) return std::move(denied).take_error();
    authority.allowed = std::move(*allowed);
    authority.denied = std::move(*denied);
    for (const auto& entry : authority.command_scopes) {
        authority.command_scope_cache[entry.first] = StateStore();
    }
    return authority;
}

std::optional<std::vector<CommandGrant>> check_command_access(const CommandAuthority& authority,
                                                              std::string_view key,
                                                              const PageContext& page,
                                                              std::string_view window_label,
                                                              std::string_view webview_label) {
    // Denial looks only at the page context, not at labels. A local page is refused a denied key
    // whatever its window or web view.
    if (const auto* denied = find_grants(authority.denied, key)) {
        const bool refused = std::any_of(denied->begin(), denied->end(), [&](const auto& grant) {
            return context_matches(grant.context(), page);
        });
        if (refused) return std::nullopt;
    }
    const auto* grants = find_grants(authority.allowed, key);
    // A key absent from the allowed table is refused, as is one whose grants all fail to match.
    if (!grants) return std::nullopt;
    std::vector<CommandGrant> matching;
    for (const auto& grant : *grants) {
        // Every grant is tried, not just the first. Copies share their bodies, so a grant with two
        // matching contexts would appear once per grant.
        if (grant_matches(grant, page, window_label, webview_label)) matching.push_back(grant);
    }
    if (matching.empty()) return std::nullopt;
    return matching;
}

}  // namespace orvane::config
