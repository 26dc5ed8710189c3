#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/url.hpp"
#include "host/scheme.hpp"

namespace orvane::shell {

using AssetLookup = std::function<std::optional<std::string>(std::string_view path)>;

// The host's own content scheme. The program embeds no assets, so every request is answered
// "asset not found: <path>" unless the lookup finds one.
host::SchemeResponse answer_brelo_request(const host::SchemeRequest& request,
                                          const AssetLookup& lookup, const Url& window_address);

}  // namespace orvane::shell
