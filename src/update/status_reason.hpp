#pragma once

#include <string_view>

namespace orvane::update {

// The standard reason phrase of a status code, "<unknown status code>" for others.
std::string_view status_reason(long status);

}  // namespace orvane::update
