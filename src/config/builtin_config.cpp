#include "config/builtin_config.hpp"

#include "config/builtin_window.hpp"

namespace orvane::config {

std::string update_settings_json(const std::vector<std::string>& endpoints,
                                 std::string_view pubkey) {
    nlohmann::ordered_json settings;
    settings["endpoints"] = endpoints;
    settings["pubkey"] = std::string(pubkey);
    return settings.dump();
}

// g++ 12 at -O2 wrongly reports the moved std::optional<std::string> members as maybe
// uninitialised (GCC bug 105562).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
Result<ShellConfig> build_shell_config(const BuiltinValues& values) {
    ShellConfig config;
    config.product_name = kProductName;
    config.version = values.version;
    config.identifier = values.identifier;

    // The content address is read once; the window, the update endpoint and the pages' grants
    // take it from here.
    auto content_address = parse_url(values.content_address);
    if (!content_address) return std::move(content_address).take_error();
    config.app.windows.push_back(builtin_window_spec(*content_address));
    std::vector<std::string> endpoints;
    if (values.update_endpoints) {
        endpoints = *values.update_endpoints;
    } else {
        auto manifest = parse_url("/downloads/latest.json", &*content_address);
        if (!manifest) return std::move(manifest).take_error();
        endpoints = {manifest->href()};
    }
    config.build.content_address = std::move(*content_address);

    config.bundle.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                           "icons/icon.icns", "icons/icon.ico",    "icons/icon.png"};

    // The window-state and notification services have no entry: they start with their defaults.
    config.service_settings.emplace("updater",
                                    update_settings_json(endpoints, values.update_pubkey));
    return config;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace orvane::config
