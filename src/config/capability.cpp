/*
 * Turns the application's capability into grant tables. origin_pattern_source writes the hosted
 * address as a URL pattern. resolve_permissions walks permission references through the manifests
 * into allowed and denied command keys of the form "plugin:<service>|<command>". build_grant_table
 * compiles the capability's label and origin patterns once and files the same grant list under
 * every key. The first failing compile or lookup stops the work and its error is returned as it
 * is.
 */
#include "config/capability.hpp"

#include <utility>

#include "base/url_pattern.hpp"

namespace orvane::config {

namespace {

// Removes one leading "core:" only, so "core:window" gives "window" while "core" and
// "notification" stay as they are.
std::string_view service_of(std::string_view manifest) {
    constexpr std::string_view kCorePrefix = "core:";
    if (manifest.starts_with(kCorePrefix)) manifest.remove_prefix(kCorePrefix.size());
    return manifest;
}

// Example: manifest "core:window" with command "close" gives "plugin:window|close"; manifest
// "notification" gives "plugin:notification|close".
std::string command_key(std::string_view manifest, std::string_view command) {
    return "plugin:" + std::string(service_of(manifest)) + "|" + std::string(command);
}

// Stops at the first source that fails to compile. An empty list gives no patterns, and
// grant_matches then matches nothing through that list.
Result<std::vector<LabelPattern>> compile_labels(const std::vector<std::string>& sources) {
    std::vector<LabelPattern> patterns;
    for (const auto& source : sources) {
        auto pattern = LabelPattern::compile(source);
        if (!pattern) return std::move(pattern).take_error();
        patterns.push_back(std::move(*pattern));
    }
    return patterns;
}

// Windows are compiled before web views, so a bad window label is the error reported even when a
// web-view label is also bad. Each call compiles its own patterns.
Result<CommandGrant> make_grant(GrantContext context, const Capability& capability) {
    auto windows = compile_labels(capability.windows);
    if (!windows) return std::move(windows).take_error();
    auto webviews = compile_labels(capability.webviews);
    if (!webviews) return std::move(webviews).take_error();
    return CommandGrant(std::move(context), std::move(*windows), std::move(*webviews));
}

}  // namespace

Capability application_capability(std::string_view origin_pattern_source) {
    Capability capability;
    // webviews stays empty, so in grant_matches only the window label "main" can make these grants
    // match.
    capability.windows = {"main"};
    capability.local = true;
    capability.remote_patterns = {std::string(origin_pattern_source)};
    capability.permissions = {"core:default", "core:window:allow-start-dragging",
                              "notification:default"};
    return capability;
}

std::string origin_pattern_source(const Url& content_address) {
    std::string source = escape_pattern_string(content_address.scheme) + "://" +
                         escape_pattern_string(content_address.host);
    if (content_address.port) source += ":" + std::to_string(*content_address.port);
    return source + "/*";
}

Result<ResolvedCommands> resolve_permissions(const ManifestMap& manifests,
                                             const std::vector<std::string>& references) {
    ResolvedCommands resolved;
    // (manifest, identifier) pairs still to resolve, and those already done.
    std::vector<std::pair<std::string, std::string>> pending;
    std::set<std::pair<std::string, std::string>> seen;
    const auto push_qualified = [&](std::string_view reference) -> Status {
        // Splits at the last ":", so "core:window:allow-start-dragging" gives manifest
        // "core:window" and identifier "allow-start-dragging". A reference without ":" is an
        // error.
        const size_t colon = reference.rfind(':');
        if (colon == std::string_view::npos) {
            return Error{"permission reference `" + std::string(reference) + "` names no manifest"};
        }
        pending.emplace_back(reference.substr(0, colon), reference.substr(colon + 1));
        return {};
    };
    // Every top-level reference is checked for a ":" before any of them is resolved.
    for (const auto& reference : references) {
        if (auto status = push_qualified(reference); !status) return std::move(status).take_error();
    }
    while (!pending.empty()) {
        auto item = std::move(pending.back());
        pending.pop_back();
        // A pair already handled is skipped, so a set that lists itself, or sets that list each
        // other, still end, and a repeated reference contributes only once.
        if (!seen.insert(item).second) continue;
        const auto& [manifest_name, identifier] = item;
        const PermissionManifest* manifest = find_manifest(manifests, manifest_name);
        if (!manifest) return Error{"unknown permission manifest `" + manifest_name + "`"};

        // A named set is tried before an entry, so a set and an entry sharing an identifier
        // resolve to the set. When a manifest has no default set, "default" falls through to the
        // entry lookup below.
        const PermissionSet* set = identifier == "default"
                                       ? find_default_set(*manifest)
                                       : find_permission_set(*manifest, identifier);
        if (set) {
            for (const auto& member : set->permissions) {
                // A member with a ":" is a full reference and may reach another manifest. A plain
                // member stays in the current manifest: "allow-close" inside "core:window" becomes
                // ("core:window", "allow-close").
                if (member.find(':') != std::string::npos) {
                    if (auto status = push_qualified(member); !status) {
                        return std::move(status).take_error();
                    }
                } else {
                    pending.emplace_back(manifest_name, member);
                }
            }
            continue;
        }
        const PermissionEntry* entry = find_permission(*manifest, identifier);
        if (!entry) {
            return Error{"unknown permission `" + identifier + "` in manifest `" + manifest_name +
                         "`"};
        }
        // A command can be in both allowed and denied. check_command_access looks at the denied
        // table first.
        for (const auto& command : entry->commands.allow) {
            resolved.allowed.insert(command_key(manifest_name, command));
        }
        for (const auto& command : entry->commands.deny) {
            resolved.denied.insert(command_key(manifest_name, command));
        }
    }
    return resolved;
}

Result<GrantTable> build_grant_table(const std::set<std::string, std::less<>>& keys,
                                     const Capability& capability) {
    // Every key holds the same grants. They are compiled once; the copies share the compiled
    // patterns, which matches the same and spares start-up 329 compilations.
    std::vector<CommandGrant> grants;
    // The local grant comes first, then one per remote pattern in list order. check_command_access
    // tries the grants in this order.
    if (capability.local) {
        auto grant = make_grant(GrantContext::local(), capability);
        if (!grant) return std::move(grant).take_error();
        grants.push_back(std::move(*grant));
    }
    for (const auto& source : capability.remote_patterns) {
        // Each origin source is compiled once here. The grant for it compiles its own copies of
        // the label patterns.
        auto origin = OriginPattern::compile(source);
        if (!origin) return std::move(origin).take_error();
        auto grant = make_grant(GrantContext::remote_pages(std::move(*origin)), capability);
        if (!grant) return std::move(grant).take_error();
        grants.push_back(std::move(*grant));
    }
    GrantTable table;
    // Each key gets its own copy of the vector, but the copies share the grant bodies. With no
    // keys the table is empty, yet every pattern has still been compiled and can still fail.
    for (const auto& key : keys)
        insert_grant_entry(table, key, grants);
    return table;
}

}  // namespace orvane::config
