#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "base/url.hpp"
#include "config/command_grant.hpp"
#include "config/permission_manifest.hpp"

namespace orvane::config {

// What the application grants its pages: the permissions it references, for the windows and
// web views its label patterns name, in local pages and in remote pages its URL patterns match.
struct Capability {
    std::vector<std::string> windows;
    std::vector<std::string> webviews;
    bool local = false;
    std::vector<std::string> remote_patterns;
    std::vector<std::string> permissions;  // "<manifest>:<identifier>"
};

// The application's one capability: windows ["main"], no web views, local pages and the remote
// pages that `origin_pattern_source` matches, and the references "core:default",
// "core:window:allow-start-dragging" and "notification:default".
Capability application_capability(std::string_view origin_pattern_source);

// The hosted site's address followed by "*": scheme, "://", host as the reader serialises it
// (an IPv6 address in brackets), the port when it is not the default, "/*"; written in
// URL-pattern syntax, so ":" and the other pattern characters are escaped.
std::string origin_pattern_source(const Url& content_address);

// The command keys ("plugin:<service>|<command>") that permission references reach, the
// service being the manifest name without a leading "core:".
struct ResolvedCommands {
    std::set<std::string, std::less<>> allowed;
    std::set<std::string, std::less<>> denied;
};

// Resolves references ("<manifest>:<identifier>", split at the last ":"). "default" stands for
// the manifest's default set, a set's identifier for the set, and a set for its members (plain
// ones in its own manifest); an entry gives its allowed and denied commands. Each reference is
// followed once, so sets that refer to each other end. An unknown manifest or identifier is an
// error.
Result<ResolvedCommands> resolve_permissions(const ManifestMap& manifests,
                                             const std::vector<std::string>& references);

// For each key, in key order, the capability's grants: the local one first, then one per
// remote pattern; every pattern compiled for its own grant.
Result<GrantTable> build_grant_table(const std::set<std::string, std::less<>>& keys,
                                     const Capability& capability);

}  // namespace orvane::config
