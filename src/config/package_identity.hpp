#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"
#include "base/semver.hpp"
#include "base/url.hpp"

namespace orvane::config {

// Who the program is. Its version is the program's version everywhere: the bridge's version
// command answers it and the update check compares with it.
struct PackageIdentity {
    std::string name;
    SemVer version;
    std::string_view authors;  // empty, but present
    std::string description;   // names the hosted site's address
    std::string_view package_name;
};

// Fails with the version parser's error when the version text does not parse.
Result<PackageIdentity> make_package_identity(std::string_view version_text,
                                              const Url& content_address);

}  // namespace orvane::config
