#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/result.hpp"
#include "config/asset_table.hpp"
#include "config/bridge_pattern.hpp"
#include "config/builtin_values.hpp"
#include "config/command_authority.hpp"
#include "config/package_identity.hpp"
#include "config/page_api_scripts.hpp"
#include "config/rgba_icon.hpp"
#include "config/shell_config.hpp"

namespace orvane::config {

// Everything the program knows before it starts, built once and read-only afterwards. It is
// moved, never copied, from the context thread into the host.
struct ShellContext {
    ShellConfig config;
    std::unique_ptr<AssetTable> assets;
    PackageIdentity package;
    CommandAuthority authority;
    std::optional<RgbaIcon> default_window_icon;
    std::optional<std::vector<uint8_t>> app_icon;
    BridgePattern bridge_pattern;
    std::optional<PageApiScripts> page_api_scripts;
};

// Builds the whole context from the built-in values and the caller's asset table. Gives a
// complete record or, when a built-in value does not parse, the failing parser's error and
// nothing else.
Result<ShellContext> build_shell_context(AssetTable assets, const BuiltinValues& values);

}  // namespace orvane::config
