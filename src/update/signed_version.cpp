/*
 * Compares the version carried in a verified trusted comment with the version the manifest
 * announced. The comment is split at tabs, and the first field that starts with version: supplies
 * the signed text. Without such a field the check passes unless a signed version is required.
 */
#include "update/signed_version.hpp"

#include <optional>

#include "base/semver.hpp"

namespace orvane::update {

namespace {

std::string_view strip_leading_v(std::string_view text) {
    while (!text.empty() && text.front() == 'v')
        text.remove_prefix(1);
    return text;
}

bool same_version(std::string_view signed_text, std::string_view announced_text) {
    auto a = parse_semver(strip_leading_v(signed_text));
    auto b = parse_semver(strip_leading_v(announced_text));
    // Unlike precedence, build metadata counts: 2.7.0+1 is not what 2.7.0 announced.
    if (a && b) return *a == *b;
    // If either side is not valid semver, the raw texts must match exactly, v prefixes included.
    return signed_text == announced_text;
}

}  // namespace

UpdateStatus check_signed_version(std::string_view trusted_comment,
                                  std::string_view announced_version, bool require_signed_version) {
    constexpr std::string_view kPrefix = "version:";
    std::optional<std::string_view> signed_version;
    size_t start = 0;
    while (!signed_version) {
        size_t tab = trusted_comment.find('\t', start);
        std::string_view field = trusted_comment.substr(
            start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
        // The value is everything after the colon up to the next tab, spaces included.
        if (field.starts_with(kPrefix)) signed_version = field.substr(kPrefix.size());
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    if (!signed_version) {
        if (require_signed_version) return signed_version_missing_error();
        return {};
    }
    if (!same_version(*signed_version, announced_version)) {
        return signed_version_mismatch_error(*signed_version, announced_version);
    }
    return {};
}

}  // namespace orvane::update
