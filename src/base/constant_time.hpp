#pragma once

#include <string_view>

namespace orvane {

// Whether two secrets are equal, taking the same time whatever their contents: every byte is
// compared, so a wrong guess tells nothing about how much of it was right. Lengths are not
// secret.
bool equal_in_constant_time(std::string_view a, std::string_view b);

}  // namespace orvane
