#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"

namespace orvane {

// Domain to ASCII of the URL Standard over valid UTF-8 text: ICU's UTS #46 processing,
// non-transitional, with its bidi and joiner checks and without STD3 rules, its hyphen checks or
// its DNS length checks, as the web engine reads host names. Fails when the result is empty; the
// caller checks the result for forbidden code points.
Result<std::string> domain_to_ascii(std::string_view domain);

}  // namespace orvane
