/*
 * Formats an errno value as strerror's text followed by the number.
 */
#include "base/os_error.hpp"

#include <cstring>

namespace orvane {

std::string os_error_text(int code) {
    return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

}  // namespace orvane
