/*
 * Builds the program's identity from its version text and content address, failing only when the
 * version does not parse as semver.
 */
#include "config/package_identity.hpp"

#include "config/builtin_values.hpp"

namespace orvane::config {

Result<PackageIdentity> make_package_identity(std::string_view version_text,
                                              const Url& content_address) {
    auto version = parse_semver(version_text);
    if (!version) return std::move(version).take_error();
    // The description embeds the address's href between fixed texts.
    std::string description = "오르반 Orvane — " + content_address.href() +
                              " 사이트를 그대로 보여 주는 Mac과 Windows용 애플리케이션 셸";
    return PackageIdentity{kProductName, std::move(*version), "", std::move(description), "orvane"};
}

}  // namespace orvane::config
