#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace orvane {

// A semantic version (semver.org 2.0.0): major.minor.patch, dot-separated pre-release
// identifiers after "-", build metadata after "+".
struct SemVer {
    uint64_t major = 0;
    uint64_t minor = 0;
    uint64_t patch = 0;
    std::vector<std::string> pre;
    std::vector<std::string> build;

    // Canonical form, "2.6.0-beta.1+exp.sha".
    std::string to_string() const;
    bool operator==(const SemVer&) const = default;
};

Result<SemVer> parse_semver(std::string_view text);

// Precedence by semver.org rule 11: build metadata does not take part.
std::strong_ordering compare_precedence(const SemVer& a, const SemVer& b);
// A total order: precedence first, then build metadata, identifier by identifier (numeric
// identifiers numerically and before alphanumeric ones, those in byte order; fewer first).
std::strong_ordering compare_total(const SemVer& a, const SemVer& b);

}  // namespace orvane
