/*
 * Two VersionTest choices, each comparing an announced release's version with the running one to
 * decide whether it is offered.
 */
#include "update/version_acceptance.hpp"

namespace orvane::update {

bool accept_newer_version(const SemVer& current, const ReleaseManifest& release) {
    return compare_total(release.version, current) > 0;
}

bool accept_different_version(const SemVer& current, const ReleaseManifest& release) {
    return !(release.version == current);
}

}  // namespace orvane::update
