#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvane {

// Code points of text that may not be valid UTF-8. A byte that does not begin a well-formed
// sequence (stray continuation bytes, overlong forms, surrogates, values above U+10FFFF, cut-off
// sequences) is read as one code point of its own, kInvalidUtf8Byte plus the byte. Those values
// lie above the Unicode range, so they never equal a character written in a pattern, yet every
// byte of the input is still read exactly once and nothing is skipped.
inline constexpr char32_t kInvalidUtf8Byte = 0x110000;

// Reads the code point at text[pos] and moves pos past it. pos must be below text.size().
char32_t next_code_point(std::string_view text, size_t& pos);

inline bool is_invalid_utf8_byte(char32_t c) {
    return c >= kInvalidUtf8Byte;
}

// True when every byte belongs to a well-formed UTF-8 sequence.
bool is_valid_utf8(std::string_view text);

// Replaces every maximal ill-formed UTF-8 subsequence with U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// Decodes %XX escapes; a "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view text);

}  // namespace orvane
