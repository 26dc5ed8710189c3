#pragma once

#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "base/rfc3339.hpp"
#include "base/semver.hpp"
#include "base/url.hpp"

namespace orvane::update {

struct PlatformEntry {
    Url url;
    std::string signature;
};

// The release manifest the update server answers with.
struct ReleaseManifest {
    SemVer version;
    std::optional<std::string> notes;
    std::optional<DateTime> pub_date;
    std::optional<std::map<std::string, PlatformEntry>> platforms;
    // Used only without "platforms"; then both are present.
    std::optional<Url> url;
    std::optional<std::string> signature;
};

// Reads a manifest from its JSON document: an object ("version", also under "name"; "notes",
// "pub_date", "platforms", "url", "signature"; other members ignored) or an array of exactly
// six elements in that order.
Result<ReleaseManifest> read_release_manifest(const nlohmann::json& document);

}  // namespace orvane::update
