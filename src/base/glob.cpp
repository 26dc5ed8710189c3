/*
 * Compiles a glob pattern into a flat token list and matches labels against it by tracking every
 * reachable token position at once. compile_glob decodes the pattern into code points, then turns
 * each "?", run of "*", "[...]" set and other character into a token. Along the way it folds the
 * "/" after a "**" into a recursive token and notes whether any wildcard appears. Glob::matches
 * reads the label one code point at a time, keeping the live states in two byte vectors that are
 * swapped each step, so nothing is ever retried.
 */
#include "base/glob.hpp"

#include <algorithm>

#include "base/utf8.hpp"

namespace orvane {

namespace {

using Kind = GlobToken::Kind;

Error glob_error(std::string_view pattern, std::string_view reason) {
    return Error{"invalid glob pattern `" + std::string(pattern) + "`: " + std::string(reason)};
}

bool in_ranges(const std::vector<GlobRange>& ranges, char32_t c) {
    for (const auto& range : ranges) {
        if (range.first <= c && c <= range.last) return true;
    }
    return false;
}

// Whether a token that consumes one character accepts c. Sequences are handled by the caller.
bool accepts(const GlobToken& token, char32_t c) {
    switch (token.kind) {
        case Kind::Literal:
            return token.literal == c;
        case Kind::AnyChar:
            return true;
        case Kind::Set:
            return in_ranges(token.ranges, c);
        case Kind::NegatedSet:
            return !in_ranges(token.ranges, c);
        case Kind::AnySequence:
        case Kind::RecursiveSequence:
            break;
    }
    return false;
}

}  // namespace

Result<Glob> compile_glob(std::string_view pattern) {
    if (!is_valid_utf8(pattern)) return glob_error(pattern, "not valid UTF-8");
    std::vector<char32_t> chars;
    for (size_t pos = 0; pos < pattern.size();) {
        chars.push_back(next_code_point(pattern, pos));
    }

    Glob glob;
    glob.source = std::string(pattern);
    const size_t n = chars.size();
    size_t i = 0;
    while (i < n) {
        const char32_t c = chars[i];
        if (c == '?') {
            glob.tokens.push_back({Kind::AnyChar, 0, {}});
            ++i;
        } else if (c == '*') {
            size_t end = i;
            while (end < n && chars[end] == '*')
                ++end;
            const size_t run = end - i;
            if (run >= 3) return glob_error(pattern, "more than two `*` in a row");
            if (run == 1) {
                glob.tokens.push_back({Kind::AnySequence, 0, {}});
            } else {
                const bool starts_component = i == 0 || chars[i - 1] == '/';
                const bool ends_component = end == n || chars[end] == '/';
                if (!starts_component || !ends_component) {
                    return glob_error(pattern, "`**` must be a whole path component");
                }
                glob.recursive = true;
                if (end < n) {
                    ++end;  // the "/" belongs to the token
                    glob.tokens.push_back({Kind::RecursiveSequence, 0, {}});
                } else {
                    glob.tokens.push_back({Kind::AnySequence, 0, {}});
                }
            }
            i = end;
        } else if (c == '[') {
            size_t j = i + 1;
            // A "]" right after "[" or "[!" is a member, because closing needs j past
            // first_member: "[]a]" holds "]" and "a".
            const bool negated = j < n && chars[j] == '!';
            if (negated) ++j;
            const size_t first_member = j;
            GlobToken token{negated ? Kind::NegatedSet : Kind::Set, 0, {}};
            bool closed = false;
            while (j < n) {
                if (chars[j] == ']' && j > first_member) {
                    closed = true;
                    break;
                }
                // A "-" makes a range only between two members and not before the closing "]":
                // "[a-z]" is one range, while "[a-]" holds "a" and "-".
                if (j + 2 < n && chars[j + 1] == '-' && chars[j + 2] != ']') {
                    token.ranges.push_back({chars[j], chars[j + 2]});
                    j += 3;
                } else {
                    token.ranges.push_back({chars[j], chars[j]});
                    ++j;
                }
            }
            if (!closed) return glob_error(pattern, "unclosed character set");
            glob.tokens.push_back(std::move(token));
            i = j + 1;
        } else {
            glob.tokens.push_back({Kind::Literal, c, {}});
            ++i;
        }
    }
    for (const auto& token : glob.tokens) {
        if (token.kind != Kind::Literal) glob.has_wildcards = true;
    }
    return glob;
}

bool Glob::matches(std::string_view label) const {
    // Without wildcards the label must be the pattern itself; byte equality is the same test,
    // since the pattern is valid UTF-8 and a label's broken bytes never equal a character.
    if (!has_wildcards) return label == source;

    // A simulation of the token automaton: state s means "the first s tokens are consumed";
    // state n + 1 + s means "inside the run of the recursive sequence s, before its final /".
    const size_t n = tokens.size();
    // Indices 0 to n are the plain states and n+1 onwards the inside states; only the first n
    // inside states are ever set.
    std::vector<uint8_t> current(2 * (n + 1), 0), next(2 * (n + 1), 0);
    const auto inside = [n](size_t s) { return n + 1 + s; };
    // Sequences may match the empty run: states only ever lead forwards, so one pass closes.
    const auto close = [&](std::vector<uint8_t>& states) {
        for (size_t s = 0; s < n; ++s) {
            if (!states[s]) continue;
            const Kind kind = tokens[s].kind;
            if (kind == Kind::AnySequence || kind == Kind::RecursiveSequence) states[s + 1] = 1;
        }
    };

    current[0] = 1;
    close(current);
    for (size_t pos = 0; pos < label.size();) {
        const char32_t c = next_code_point(label, pos);
        std::fill(next.begin(), next.end(), 0);
        for (size_t s = 0; s < n; ++s) {
            const GlobToken& token = tokens[s];
            if (current[s]) {
                // The AnySequence stays put for this character; moving past it is the closure's
                // empty-run edge.
                if (token.kind == Kind::AnySequence) {
                    next[s] = 1;
                } else if (token.kind == Kind::RecursiveSequence) {
                    next[inside(s)] = 1;
                    if (c == '/') next[s + 1] = 1;
                } else if (accepts(token, c)) {
                    next[s + 1] = 1;
                }
            }
            if (current[inside(s)]) {
                next[inside(s)] = 1;
                if (c == '/') next[s + 1] = 1;
            }
        }
        close(next);
        // No transition leads out of an empty state set, so the label can be refused without
        // reading the rest.
        if (std::find(next.begin(), next.end(), 1) == next.end()) return false;
        current.swap(next);
    }
    // An empty label skips the loop and matches only when the closure alone reaches state n, as it
    // does for "*" or "**".
    return current[n] != 0;
}

}  // namespace orvane
