#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace orvane {

inline constexpr char kZ85Alphabet[] =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";

// Z85: each group of four bytes, read as a big-endian number, becomes five base-85 digits, most
// significant first. The input length must be a multiple of four.
std::string z85_encode(std::span<const uint8_t> bytes);

}  // namespace orvane
