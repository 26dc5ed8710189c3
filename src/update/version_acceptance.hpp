#pragma once

#include <functional>

#include "base/semver.hpp"
#include "update/release_manifest.hpp"

namespace orvane::update {

// Whether an announced release is offered, given the running version.
using VersionTest = std::function<bool(const SemVer& current, const ReleaseManifest& release)>;

// The default: strictly newer in the total version order, where build metadata counts
// (2.6.0+1 is newer than 2.6.0).
bool accept_newer_version(const SemVer& current, const ReleaseManifest& release);
// With downgrades allowed: any version that differs in any part, older ones included.
bool accept_different_version(const SemVer& current, const ReleaseManifest& release);

}  // namespace orvane::update
