#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace orvane {

// Inclusive range of characters in a glob set; a single character is a range of one. A range
// written backwards ("z-a") holds nothing.
struct GlobRange {
    char32_t first;
    char32_t last;
};

struct GlobToken {
    enum class Kind : uint8_t {
        Literal,            // one character, compared exactly
        AnyChar,            // "?"
        AnySequence,        // "*", and a "**" that ends the pattern
        RecursiveSequence,  // "**/": the empty run or any run that ends with "/"
        Set,                // "[...]"
        NegatedSet,         // "[!...]"
    };
    Kind kind;
    char32_t literal = 0;
    std::vector<GlobRange> ranges;
};

// A compiled glob over whole labels: characters are Unicode scalar values, compared without
// case folding; "/" and a leading "." are ordinary characters.
//
// A "**" takes the "/" after it into its token, so "a/**/b" matches "a/b" as well as "a/x/y/b";
// a "**" that ends the pattern has no "/" to take and matches any run, as "*" does.
//
// Labels that are not valid UTF-8 are read byte by byte where they break (see utf8.hpp): such a
// byte is matched by "?", "*", "**" and negated sets, never by a literal or a positive set.
struct Glob {
    std::string source;
    std::vector<GlobToken> tokens;
    bool recursive = false;      // holds a "**"
    bool has_wildcards = false;  // holds anything but literals

    // True when the whole label is consumed by the whole token list. Time is linear in the
    // label's length times the number of tokens, and no stack is used per character.
    bool matches(std::string_view label) const;
};

// Fails on "**" that is not a whole path component, three or more "*" in a row, a "[" without
// its "]", and text that is not valid UTF-8.
Result<Glob> compile_glob(std::string_view pattern);

}  // namespace orvane
