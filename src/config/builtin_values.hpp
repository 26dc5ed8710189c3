#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orvane::config {

inline constexpr const char kProductName[] = "Orvane";

// The literals the built-in configuration is made from. The product uses them as compiled;
// the test harness replaces some (content address, update endpoint and key) and tests may
// break one to see the context build fail.
struct BuiltinValues {
    std::string content_address;
    std::string identifier;
    // Absent: the hosted site's own "/downloads/latest.json", whatever the content address is.
    std::optional<std::vector<std::string>> update_endpoints;
    std::string update_pubkey;
    std::string version = "2.6.0";
};

BuiltinValues builtin_values();

}  // namespace orvane::config
