#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/url.hpp"
#include "config/bridge_pattern.hpp"
#include "config/window_spec.hpp"

namespace orvane::config {

struct AssetScheme {
    bool enabled = false;
    std::vector<std::string> scope;  // the paths the scheme may serve
    bool operator==(const AssetScheme&) const = default;
};

struct SecuritySection {
    std::optional<std::string> content_policy;
    std::optional<std::string> dev_content_policy;
    bool freeze_prototype = false;
    AssetScheme asset_scheme;
    BridgePattern pattern = BrownfieldPattern{};
    // Capabilities given inline, in their JSON form. The program's one capability exists only
    // resolved, as the allowed-command table.
    std::vector<nlohmann::json> capabilities;
    std::optional<std::map<std::string, std::string>> headers;
    bool operator==(const SecuritySection&) const = default;
};

struct AppSection {
    std::vector<WindowSpec> windows;
    SecuritySection security;
    bool private_api = false;
    bool global_page_api = true;
    bool operator==(const AppSection&) const = default;
};

// Where the content comes from: an address, or a folder of local content.
using ContentAddress = std::variant<Url, std::filesystem::path>;

struct BuildSection {
    std::optional<ContentAddress> content_address;
    std::optional<Url> dev_address;
    bool operator==(const BuildSection&) const = default;
};

struct DmgPosition {
    uint32_t x = 0;
    uint32_t y = 0;
    bool operator==(const DmgPosition&) const = default;
};

// The disk image's window and where its two icons sit.
struct DmgLayout {
    uint32_t window_width = 660;
    uint32_t window_height = 400;
    DmgPosition app_position{180, 170};
    DmgPosition applications_folder_position{480, 170};
    bool operator==(const DmgLayout&) const = default;
};

struct MacosBundle {
    std::string minimum_system_version = "10.13";
    DmgLayout dmg;
    bool operator==(const MacosBundle&) const = default;
};

// Packaging data. At run time only `copyright` and `publisher` are read (the About panel); the
// rest is for the packaging tool.
struct BundleSection {
    std::vector<std::string> icons;
    std::optional<std::string> copyright;
    std::optional<std::string> publisher;
    std::string rpm_release = "1";
    MacosBundle macos;
    std::string ios_minimum_system_version = "15.0";
    uint32_t android_min_sdk_version = 24;
    bool operator==(const BundleSection&) const = default;
};

// The whole built-in configuration.
struct ShellConfig {
    std::optional<std::string> product_name;
    std::optional<std::string> version;
    std::string identifier;
    AppSection app;
    BuildSection build;
    BundleSection bundle;
    // Service name to the service's settings as JSON text, handed to its set-up as written so
    // that its reader can refuse duplicate keys.
    std::unordered_map<std::string, std::string> service_settings;
    bool operator==(const ShellConfig&) const = default;
};

}  // namespace orvane::config
