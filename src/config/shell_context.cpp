#include "config/shell_context.hpp"

#include "config/builtin_config.hpp"
#include "config/capability.hpp"
#include "config/default_window_icon.hpp"

namespace orvane::config {

// Each part is held by this function alone until the record is handed over whole; an error
// return drops what was built so far.
Result<ShellContext> build_shell_context(AssetTable assets, const BuiltinValues& values) {
    auto config = build_shell_config(values);
    if (!config) return std::move(config).take_error();

    auto boxed_assets = std::make_unique<AssetTable>(std::move(assets));

    const auto* content = std::get_if<Url>(&*config->build.content_address);
    if (!content) return Error{"the content address is not a URL"};
    auto package = make_package_identity(values.version, *content);
    if (!package) return std::move(package).take_error();

    // Remote pages of the hosted site's own origin may call the granted commands too.
    auto authority = build_command_authority(origin_pattern_source(*content));
    if (!authority) return std::move(authority).take_error();

    return ShellContext{
        .config = std::move(*config),
        .assets = std::move(boxed_assets),
        .package = std::move(*package),
        .authority = std::move(*authority),
        .default_window_icon = default_window_icon(),
        .app_icon = std::nullopt,
        .bridge_pattern = BrownfieldPattern{},
        .page_api_scripts = page_api_scripts(),
    };
}

}  // namespace orvane::config
