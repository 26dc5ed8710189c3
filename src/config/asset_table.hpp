#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane::host {
class App;
}

namespace orvane::config {

// The web assets embedded for pages served from the host's own scheme, each table looked up by
// exact text. This program embeds none: its pages come from the hosted site.
class AssetTable {
  public:
    using Bytes = std::vector<uint8_t>;

    AssetTable() = default;
    AssetTable(std::map<std::string, Bytes> assets,
               std::map<std::string, std::vector<std::string>> page_hashes,
               std::vector<std::string> global_hashes);

    // Nothing to prepare for stored bytes.
    void assets_setup(host::App&) const {}
    // A copy of the asset's bytes (they are stored as they are served).
    std::optional<Bytes> get_asset(std::string_view path) const;
    std::vector<std::pair<std::string_view, std::span<const uint8_t>>> list_assets() const;
    // The content-security-policy hashes recorded for an HTML asset, then the global ones.
    std::vector<std::string_view> asset_csp_hashes(std::string_view html_path) const;

  private:
    std::map<std::string, Bytes, std::less<>> assets_;
    std::map<std::string, std::vector<std::string>, std::less<>> page_hashes_;
    std::vector<std::string> global_hashes_;
};

}  // namespace orvane::config
