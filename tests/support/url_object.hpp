#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "base/url.hpp"

namespace orvane::testing {

// What the standard's URL object gives for a parsed URL: href, origin, protocol, username,
// password, host, hostname, port, pathname, search and hash.
nlohmann::ordered_json url_object(const Url& url);

// JSON text with every lone UTF-16 surrogate escape ("\ud800" without its pair) written as
// "\ufffd", as a browser turns such strings into scalar values before its URL parser reads them.
std::string usv_json(std::string_view text);

}  // namespace orvane::testing
