#pragma once

#include <filesystem>
#include <string_view>
#include <variant>

namespace orvane::config {

// Pages reach the bridge directly.
struct BrownfieldPattern {
    bool operator==(const BrownfieldPattern&) const = default;
};

// Pages reach the bridge through an isolation frame served from a folder.
struct IsolationPattern {
    std::filesystem::path dir;
    bool operator==(const IsolationPattern&) const = default;
};

using BridgePattern = std::variant<BrownfieldPattern, IsolationPattern>;

// The name the bridge hands to pages: "brownfield" or "isolation".
inline std::string_view bridge_pattern_name(const BridgePattern& pattern) {
    return std::holds_alternative<BrownfieldPattern>(pattern) ? "brownfield" : "isolation";
}

}  // namespace orvane::config
