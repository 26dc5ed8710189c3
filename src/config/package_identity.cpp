#include "config/package_identity.hpp"

#include "config/builtin_values.hpp"

namespace orvane::config {

namespace {

constexpr std::string_view kDescription =
    "오르반 Orvane — " ORVANE_CONTENT_ADDRESS
    " 사이트를 그대로 보여 주는 Mac과 Windows용 애플리케이션 셸";

}  // namespace

Result<PackageIdentity> make_package_identity(std::string_view version_text) {
    auto version = parse_semver(version_text);
    if (!version) return std::move(version).take_error();
    return PackageIdentity{kProductName, std::move(*version), "", kDescription, "orvane"};
}

}  // namespace orvane::config
