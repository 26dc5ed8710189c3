#include "config/shell_context.hpp"

#include "config/builtin_config.hpp"
#include "config/default_window_icon.hpp"

namespace orvane::config {

// Each part is held by this function alone until the record is handed over whole; an error
// return drops what was built so far.
Result<ShellContext> build_shell_context(AssetTable assets, const BuiltinValues& values) {
    auto config = build_shell_config(values);
    if (!config) return std::move(config).take_error();

    auto boxed_assets = std::make_unique<AssetTable>(std::move(assets));

    auto package = make_package_identity(values.version);
    if (!package) return std::move(package).take_error();

    // MERGE: permission manifests, allowed-command table and the command authority here.

    return ShellContext{
        .config = std::move(*config),
        .assets = std::move(boxed_assets),
        .package = std::move(*package),
        .default_window_icon = default_window_icon(),
        .app_icon = std::nullopt,
        .bridge_pattern = BrownfieldPattern{},
        .page_api_scripts = page_api_scripts(),
    };
}

}  // namespace orvane::config
