#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace orvane::url_pattern {

enum class TokenType : uint8_t {
    Open,           // "{"
    Close,          // "}"
    Regexp,         // "(...)", value without the parentheses
    Name,           // ":name", value without the ":"
    Char,           // any other character
    EscapedChar,    // "\x", value without the backslash
    OtherModifier,  // "?" or "+"
    Asterisk,       // "*"
    End,
    InvalidChar,  // lenient mode only: what strict mode refuses, kept as one character
};

struct Token {
    TokenType type;
    size_t index;  // byte offset of the token in the input
    std::string value;
};

enum class TokenizePolicy { Strict, Lenient };

// Splits a URL pattern text into tokens. Strict mode fails where lenient mode keeps an
// invalid-char token. Either mode fails on text that is not valid UTF-8 and on a group name
// that meets a non-ASCII character: names are read as ASCII identifiers only, and rather than
// end such a name early (and read the pattern differently) the pattern is refused.
Result<std::vector<Token>> tokenize(std::string_view input, TokenizePolicy policy);

}  // namespace orvane::url_pattern
