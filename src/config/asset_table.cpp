/*
 * Holds embedded assets and their content-security-policy hashes. They are moved into maps ordered
 * with std::less<>, so string_view keys are looked up without building a std::string.
 */
#include "config/asset_table.hpp"

namespace orvane::config {

AssetTable::AssetTable(std::map<std::string, Bytes> assets,
                       std::map<std::string, std::vector<std::string>> page_hashes,
                       std::vector<std::string> global_hashes)
    : assets_(std::make_move_iterator(assets.begin()), std::make_move_iterator(assets.end())),
      page_hashes_(std::make_move_iterator(page_hashes.begin()),
                   std::make_move_iterator(page_hashes.end())),
      global_hashes_(std::move(global_hashes)) {}

std::optional<AssetTable::Bytes> AssetTable::get_asset(std::string_view path) const {
    auto it = assets_.find(path);
    if (it == assets_.end()) return std::nullopt;
    return it->second;
}

// The views point into the table's own storage and stay valid only while the table lives
// unchanged; entries come in the map's path order.
std::vector<std::pair<std::string_view, std::span<const uint8_t>>> AssetTable::list_assets() const {
    std::vector<std::pair<std::string_view, std::span<const uint8_t>>> out;
    out.reserve(assets_.size());
    for (const auto& [path, bytes] : assets_)
        out.emplace_back(path, bytes);
    return out;
}

std::vector<std::string_view> AssetTable::asset_csp_hashes(std::string_view html_path) const {
    std::vector<std::string_view> out;
    // A page with no recorded hashes gets only the global ones.
    if (auto it = page_hashes_.find(html_path); it != page_hashes_.end()) {
        out.insert(out.end(), it->second.begin(), it->second.end());
    }
    out.insert(out.end(), global_hashes_.begin(), global_hashes_.end());
    return out;
}

}  // namespace orvane::config
