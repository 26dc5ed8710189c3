/*
 * Inline ASCII character tests and case helpers. Bytes at or above 0x80 fail every test and pass
 * through lowercasing unchanged, so UTF-8 text is never taken for letters or altered.
 */
#pragma once

#include <string>
#include <string_view>

// ASCII-only text helpers for protocol names, key names and URL parts, which never need
// Unicode rules.
namespace orvane {

inline bool is_ascii_alpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline bool is_ascii_digit(char c) {
    return c >= '0' && c <= '9';
}

inline bool is_ascii_alphanumeric(char c) {
    return is_ascii_alpha(c) || is_ascii_digit(c);
}

inline bool is_ascii_hex_digit(char c) {
    return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The value of a hex digit, or -1.
inline int ascii_hex_value(char c) {
    // For example, '7' gives 7, 'b' gives 11 and 'F' gives 15.
    if (is_ascii_digit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

inline char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Returns a lowercased copy, so "ÄB" becomes "Äb" with the non-ASCII bytes left as they are.
inline std::string ascii_lowercase(std::string_view text) {
    std::string out(text);
    for (auto& c : out)
        c = ascii_lower(c);
    return out;
}

// Lengths are compared first, so no index reads past either view; "Host" equals "hOST".
inline bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    }
    return true;
}

inline bool starts_with_ignoring_ascii_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           equals_ignoring_ascii_case(text.substr(0, prefix.size()), prefix);
}

// Without the blanks and tabs at either end.
inline std::string_view trim_blanks(std::string_view s) {
    // Only space and tab count as blanks here: a line feed or carriage return stays, so " a\n"
    // trims to "a\n".
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

}  // namespace orvane
