#include "shell/bridge/request_path.hpp"

namespace orvane::shell {

std::string_view request_path(std::string_view uri) {
    size_t scheme_end = uri.find("://");
    size_t slash = uri.find('/', scheme_end == std::string_view::npos ? 0 : scheme_end + 3);
    if (slash == std::string_view::npos) return "";
    std::string_view path = uri.substr(slash + 1);
    return path.substr(0, path.find_first_of("?#"));
}

}  // namespace orvane::shell
