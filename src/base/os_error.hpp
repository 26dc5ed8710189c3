#pragma once

#include <string>

namespace orvane {

// An operating-system error as the program reports it: "No such file or directory (os error 2)".
std::string os_error_text(int code);

}  // namespace orvane
