/*
 * Reads user-dirs.dirs text line by line into a name-to-path map. Each line is trimmed at the
 * front and split at its first '='. Its value is read as one double-quoted word and then made
 * absolute by expanding a leading $HOME.
 */
#include "shell/services/xdg_user_dirs.hpp"

#include <optional>

namespace orvane::shell {

namespace {

std::string_view trim_start(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    return s;
}

// The text of a double-quoted shell word at the start of `s`, with backslash escapes undone.
std::optional<std::string> quoted(std::string_view s) {
    if (s.empty() || s.front() != '"') return std::nullopt;
    std::string out;
    for (size_t i = 1; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') return out;
        // A backslash takes the next character literally, so the quoted text a\"b yields a"b; a
        // lone backslash at the very end is kept, and the word stays unterminated.
        if (c == '\\' && i + 1 < s.size()) c = s[++i];
        out += c;
    }
    return std::nullopt;
}

std::optional<std::string> expand_home(const std::string& value, std::string_view home) {
    constexpr std::string_view kHome = "$HOME";
    if (value.compare(0, kHome.size(), kHome) == 0) {
        std::string_view rest = std::string_view(value).substr(kHome.size());
        // "$HOME" gives home itself and "$HOME/Music" gives home plus "/Music", but "$HOMEX" is
        // rejected.
        if (!rest.empty() && rest.front() != '/') return std::nullopt;
        return std::string(home) + std::string(rest);
    }
    if (!value.empty() && value.front() == '/') return value;
    return std::nullopt;
}

}  // namespace

std::map<std::string, std::string, std::less<>> parse_user_dirs(std::string_view text,
                                                                std::string_view home) {
    std::map<std::string, std::string, std::less<>> dirs;
    while (!text.empty()) {
        auto end = text.find('\n');
        auto line = trim_start(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#') continue;
        auto equals = line.find('=');
        // The name is not trimmed at its end, and the value must start with the quote right after
        // '='.
        if (equals == std::string_view::npos || equals == 0) continue;
        auto value = quoted(line.substr(equals + 1));
        if (!value) continue;
        auto path = expand_home(*value, home);
        if (path) dirs[std::string(line.substr(0, equals))] = std::move(*path);
    }
    return dirs;
}

}  // namespace orvane::shell
