#include "shell/bridge/request_path.hpp"

namespace orvane::shell {

std::string_view request_path(std::string_view uri) {
    size_t start = uri.find("://");
    start = start == std::string_view::npos ? 0 : uri.find('/', start + 3);
    if (start == std::string_view::npos) return "";
    std::string_view path = uri.substr(start + 1);
    return path.substr(0, path.find_first_of("?#"));
}

}  // namespace orvane::shell
