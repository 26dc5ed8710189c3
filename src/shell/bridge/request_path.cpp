/*
 * Returns the reader's path minus its first character, e.g. "/plugin%3Ax" gives "plugin%3Ax".
 */
#include "shell/bridge/request_path.hpp"

#include "base/url.hpp"

namespace orvane::shell {

std::string request_path(std::string_view uri) {
    auto url = parse_url(uri);
    if (!url || url->opaque_path || url->path.empty()) return "";
    return url->path.substr(1);
}

}  // namespace orvane::shell
