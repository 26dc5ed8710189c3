#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"

namespace orvane {

// Standard base64 (RFC 4648 alphabet with "+" and "/") with canonical "=" padding, strictly:
// no blanks or line breaks, no missing or extra padding, no stray bits in the last symbol. The
// error texts are "Invalid symbol <byte>, offset <n>.", "Invalid input length: <n>",
// "Invalid last symbol <byte>, offset <n>." and "Invalid padding" (bytes in decimal, offsets
// counted from 0).
Result<std::string> decode_base64(std::string_view text);

}  // namespace orvane
