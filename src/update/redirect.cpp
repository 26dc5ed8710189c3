/*
 * Decides which HTTP statuses count as redirects and resolves a Location value against the
 * answering address, adding the offending text to any parse failure.
 */
#include "update/redirect.hpp"

#include <string>

namespace orvane::update {

bool is_redirect_status(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

Result<Url> redirect_target(const Url& current, std::string_view location) {
    auto target = parse_url(location, &current);
    if (!target) {
        return Error{"the redirect's Location `" + std::string(location) +
                     "` is not an address: " + target.error().message};
    }
    return target;
}

}  // namespace orvane::update
