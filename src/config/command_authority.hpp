#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "config/command_grant.hpp"
#include "config/command_scope.hpp"
#include "config/permission_manifest.hpp"

namespace orvane::config {

// The page-command permissions: which bridge commands which pages may call. Built once at
// start-up and read-only afterwards.
struct CommandAuthority {
    ManifestMap manifests;
    GrantTable allowed;
    GrantTable denied;
    std::map<uint64_t, CommandScope> command_scopes;
    std::map<std::string, CommandScope, std::less<>> global_scopes;
    std::map<uint64_t, StateStore> command_scope_cache;  // one store per command scope
    StateStore global_scope_cache;
    // On, commands without the "plugin:" prefix go through the tables like all others.
    bool application_commands = false;
};

// Builds the manifests and resolves the application's capability over them into the allowed
// and denied tables, compiling every label and URL pattern. `origin_pattern_source` is the
// hosted site's address followed by "*" ("https://orvane.app/*"; see origin_pattern_source()).
// A pattern that does not compile is the error.
Result<CommandAuthority> build_command_authority(std::string_view origin_pattern_source);

// The access decision for one request: no access when a denied grant of the key is for this
// page's context (whatever its labels); else the grants of the key in the allowed table that
// match the request, every one tried, in table order, as copies. Never an empty list: no
// access is nullopt. The key is compared exactly as given.
std::optional<std::vector<CommandGrant>> check_command_access(const CommandAuthority& authority,
                                                              std::string_view key,
                                                              const PageContext& page,
                                                              std::string_view window_label,
                                                              std::string_view webview_label);

}  // namespace orvane::config
