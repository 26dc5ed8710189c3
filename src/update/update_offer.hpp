#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/rfc3339.hpp"
#include "base/url.hpp"
#include "config/update_settings.hpp"
#include "host/headers.hpp"
#include "update/http_client.hpp"

namespace orvane::update {

// What a check that finds a release to install gives: everything the download, the signature
// check and the installation need.
struct UpdateOffer {
    host::Headers headers;  // the checker's, without the Accept header of the check
    config::UpdateSettings settings;
    std::string current_version;
    std::string version;  // canonical: "v2.7.0" announced is "2.7.0" here
    std::optional<DateTime> date;
    std::optional<std::string> notes;
    std::string target;
    Url download_url;
    std::string signature;
    std::optional<std::filesystem::path> bundle_location;  // absent: nothing to replace
    nlohmann::json raw_json;
    ClientOptions client;  // the checker's, without its time-out
};

}  // namespace orvane::update
