// The URL Standard's basic URL parser, one state machine over the input's bytes. Every
// delimiter is ASCII, so UTF-8 text is read byte by byte and each byte of a non-ASCII code
// point is percent-encoded where the code point would be. The states that only gather text
// (scheme, authority, host, port, path segments, query, fragment) take their whole run at once.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "base/ascii.hpp"
#include "base/percent_encode.hpp"
#include "base/url.hpp"
#include "base/utf8.hpp"

namespace orvane {

namespace {

// Returned by at() for any position outside the input, -1 included; real bytes are 0 to 255, so it
// never equals one.
constexpr int kEof = -1;

// run() keeps a position p and one of these states. A state that wants its byte read again by the
// next state steps p back by one, because the loop steps it forward before the next pass.
enum class State {
    SchemeStart,
    NoScheme,
    SpecialRelativeOrAuthority,
    PathOrAuthority,
    Relative,
    RelativeSlash,
    SpecialAuthoritySlashes,
    SpecialAuthorityIgnoreSlashes,
    Authority,
    Host,
    Port,
    File,
    FileSlash,
    FileHost,
    PathStart,
    Path,
    OpaquePath,
    Query,
    Fragment,
};

// "C|" passes here as well as "C:"; the normalized form below accepts only ":".
bool is_windows_drive_letter(std::string_view s) {
    return s.size() == 2 && is_ascii_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view s) {
    return s.size() == 2 && is_ascii_alpha(s[0]) && s[1] == ':';
}

// "C:" alone or "C:" followed by "/", "\\", "?" or "#": "C:/x" is true, "C:x" false.
bool starts_with_windows_drive_letter(std::string_view s) {
    if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
    return s.size() == 2 || s[2] == '/' || s[2] == '\\' || s[2] == '?' || s[2] == '#';
}

// "%2E" counts too, since the comparison ignores ASCII case.
bool is_single_dot_segment(std::string_view s) {
    return s == "." || equals_ignoring_ascii_case(s, "%2e");
}

bool is_double_dot_segment(std::string_view s) {
    return s == ".." || equals_ignoring_ascii_case(s, ".%2e") ||
           equals_ignoring_ascii_case(s, "%2e.") || equals_ignoring_ascii_case(s, "%2e%2e");
}

bool is_scheme_code_point(char c) {
    return is_ascii_alphanumeric(c) || c == '+' || c == '-' || c == '.';
}

// The path is held serialised ("/a/b"); its segments never hold "/".
std::string_view first_segment(const std::string& path) {
    // For "/C:/x" the rest is "C:/x" and the result "C:"; an empty path gives an empty view.
    if (path.empty()) return {};
    const std::string_view rest = std::string_view(path).substr(1);
    return rest.substr(0, rest.find('/'));
}

// Only the last segment is looked at, and a path of one drive letter segment is "/C:" exactly,
// so a path of n segments is shortened n times in time linear in its length.
void shorten_path(Url& url) {
    // The only path that is kept is exactly "/C:" in a file URL, the normalized drive letter
    // standing alone.
    const std::string_view path = url.path;
    if (url.scheme == "file" && path.size() == 3 &&
        is_normalized_windows_drive_letter(path.substr(1))) {
        return;
    }
    // Everything from the last "/" is cut: "/a/b" becomes "/a", "/a" becomes "", and an empty path
    // stays empty.
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos) url.path.erase(slash);
}

// All five authority fields are copied together, for a relative input that keeps the base's
// authority.
void copy_authority(Url& url, const Url& base) {
    url.username = base.username;
    url.password = base.password;
    url.host_kind = base.host_kind;
    url.host = base.host;
    url.port = base.port;
}

Error failure(std::string_view why) {
    return Error{"invalid URL: " + std::string(why)};
}

// The bytes that end the runs the states take, one bit each, so that a scan reads each byte once.
enum Delimiter : uint8_t {
    kSlash = 1,
    kBackslash = 2,
    kQuestionMark = 4,
    kNumberSign = 8,
    kTabOrNewline = 16,
};

// Built at compile time; every byte not set here is zero and so is never part of any set.
constexpr auto kDelimiters = [] {
    std::array<uint8_t, 256> table{};
    table['/'] = kSlash;
    table['\\'] = kBackslash;
    table['?'] = kQuestionMark;
    table['#'] = kNumberSign;
    table['\t'] = table['\n'] = table['\r'] = kTabOrNewline;
    return table;
}();

// The first byte at or after `from` that is one of `delimiters`, or the text's end.
size_t find_delimiter(std::string_view text, size_t from, unsigned delimiters) {
    while (from < text.size() &&
           !(kDelimiters[static_cast<unsigned char>(text[from])] & delimiters))
        ++from;
    return from;
}

// Tabs and line breaks removed anywhere, the text between them copied in runs: copies only when
// the text holds one.
std::string_view without_tab_or_newline(std::string_view text, std::string& storage) {
    size_t next = find_delimiter(text, 0, kTabOrNewline);
    // Without a tab or line break the input view itself is returned and storage is left as it was.
    if (next == text.size()) return text;
    std::string out;
    out.reserve(text.size());
    size_t run = 0;
    // "a\tb\nc" is copied as the runs "a", "b" and "c", giving "abc". The result is a view into
    // storage, so storage must outlive it.
    for (; next < text.size(); next = find_delimiter(text, run, kTabOrNewline)) {
        out.append(text.data() + run, next - run);
        run = next + 1;
    }
    out.append(text.data() + run, text.size() - run);
    storage = std::move(out);
    return storage;
}

// Leading and trailing C0 controls and spaces cut, tabs and line breaks removed, and broken
// UTF-8 replaced as a browser's string conversion would.
std::string_view preprocess(std::string_view input, std::string& storage) {
    size_t begin = 0, end = input.size();
    // Every byte at or below 0x20, space included, is cut from both ends.
    while (begin < end && static_cast<unsigned char>(input[begin]) <= 0x20)
        ++begin;
    while (end > begin && static_cast<unsigned char>(input[end - 1]) <= 0x20)
        --end;
    std::string_view text = without_tab_or_newline(input.substr(begin, end - begin), storage);
    // Pure ASCII is always valid UTF-8, so validation runs only when some byte is 0x80 or above.
    const bool ascii = std::all_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii && !is_valid_utf8(text)) {
        storage = utf8_lossy(text);
        text = storage;
    }
    return text;
}

// Builds one Url in url_ from in_, which the parser views without owning; base_ may be null, and
// special_ follows the scheme last set.
class Parser {
  public:
    Parser(std::string_view input, const Url* base) : in_(input), base_(base) {}

    Result<Url> run();
    // The path states alone, for a URL that has a host: "?" and "#" are path bytes.
    std::string run_path(bool special);

  private:
    // Negative positions are allowed because states step p back before position 0. A byte is
    // returned as 0 to 255, so it can index kDelimiters.
    int at(ptrdiff_t p) const {
        return p >= 0 && static_cast<size_t>(p) < in_.size() ? static_cast<unsigned char>(in_[p])
                                                             : kEof;
    }
    // A negative p gives the whole input, and a p past the end gives an empty view.
    std::string_view rest_from(ptrdiff_t p) const {
        return p < 0 ? in_ : in_.substr(std::min(static_cast<size_t>(p), in_.size()));
    }
    // Where the run from p that holds none of the delimiters ends: at one, or at the input's end.
    size_t run_end(size_t p, unsigned delimiters) const {
        return find_delimiter(in_, p, delimiters);
    }
    // A special URL's backslash is a slash.
    unsigned slashes() const { return special_ ? kSlash | kBackslash : kSlash; }
    // What ends a host, a port or a path segment: a slash, "?" or "#".
    unsigned authority_ends() const { return slashes() | kQuestionMark | kNumberSign; }
    // kEof is checked first because it cannot index the table.
    bool is_slash(int c) const { return c != kEof && (kDelimiters[c] & slashes()); }
    bool ends_authority(int c) const { return c == kEof || (kDelimiters[c] & authority_ends()); }
    // special_ is recomputed every time a scheme is set, so slashes() and every later test follow
    // the newest scheme.
    void set_scheme(std::string scheme) {
        url_.scheme = std::move(scheme);
        special_ = is_special_scheme(url_.scheme);
    }
    void start_query(State& state) {
        // emplace makes the query present and empty even when it was copied from the base, so "?"
        // alone gives an empty query, not an absent one.
        url_.query.emplace();
        state = State::Query;
    }
    void start_fragment(State& state) {
        url_.fragment.emplace();
        state = State::Fragment;
    }
    void after_scheme(ptrdiff_t& p, State& state);
    void set_credentials(std::string_view userinfo);
    Status set_host(std::string_view text);
    // The path segment from p, ended by "/" and, unless `path_only`, by "?" or "#"; returns where
    // it ended.
    size_t path_segment(size_t p, State& state, bool path_only);

    std::string_view in_;
    const Url* base_;
    Url url_;
    bool special_ = false;
};

// On entry p is on the scheme's ":". A special scheme equal to the base's goes to
// SpecialRelativeOrAuthority, where "http:x" against an http base is relative.
void Parser::after_scheme(ptrdiff_t& p, State& state) {
    if (url_.scheme == "file") {
        state = State::File;
    } else if (special_ && base_ && base_->scheme == url_.scheme) {
        state = State::SpecialRelativeOrAuthority;
    } else if (special_) {
        state = State::SpecialAuthoritySlashes;
    } else if (at(p + 1) == '/') {
        state = State::PathOrAuthority;
        ++p;
    } else {
        url_.opaque_path = true;
        state = State::OpaquePath;
    }
}

// Every "@" but the last belongs to the credentials, and the first ":" divides them.
void Parser::set_credentials(std::string_view userinfo) {
    // "a:b:c" gives username "a" and password "b:c". With no colon the password is left as it was.
    const size_t colon = userinfo.find(':');
    append_percent_encoded(url_.username, userinfo.substr(0, colon), EncodeSet::Userinfo);
    if (colon == std::string_view::npos) return;
    append_percent_encoded(url_.password, userinfo.substr(colon + 1), EncodeSet::Userinfo);
}

Status Parser::set_host(std::string_view text) {
    // On failure the host fields of url_ are left untouched and the error is passed up.
    auto host = parse_host(text, special_);
    if (!host) return std::move(host).take_error();
    url_.host_kind = host->kind;
    url_.host = std::move(host->text);
    return {};
}

size_t Parser::path_segment(size_t p, State& state, bool path_only) {
    // With path_only only slashes end a segment, so the byte found is a slash or the end, never
    // "?" or "#".
    const unsigned ends = path_only ? slashes() : authority_ends();
    const size_t end = run_end(p, ends);
    // Percent-encoding never makes or unmakes a dot segment, so the raw text is looked at.
    const std::string_view segment = in_.substr(p, end - p);
    // The byte that ended the segment, or kEof.
    const int c = at(static_cast<ptrdiff_t>(end));
    const bool slash = is_slash(c);
    // ".." drops the last segment, and unless a slash follows it leaves an empty last segment:
    // "/a/b/.." gives "/a/".
    if (is_double_dot_segment(segment)) {
        shorten_path(url_);
        if (!slash) url_.path += '/';
    } else if (is_single_dot_segment(segment)) {
        // "/a/." gives "/a/"; a "." followed by a slash adds nothing.
        if (!slash) url_.path += '/';
    } else {
        // Only the first segment of a file path can be a drive letter: "C|" becomes "/C:".
        const bool drive_letter =
            url_.scheme == "file" && url_.path.empty() && is_windows_drive_letter(segment);
        url_.path += '/';
        if (drive_letter) {
            url_.path += segment[0];
            url_.path += ':';
        } else {
            append_percent_encoded(url_.path, segment, EncodeSet::Path);
        }
    }
    if (c == '?') start_query(state);
    if (c == '#') start_fragment(state);
    // run() resumes at this delimiter, and its loop step then skips over it.
    return end;
}

Result<Url> Parser::run() {
    State state = State::SchemeStart;
    // Each pass reads the byte at p, and then p steps forward by one. A state that moves p sets it
    // to one before where the next state should start.
    for (ptrdiff_t p = 0;; ++p) {
        const int c = at(p);
        // The states that take a run from here.
        const auto here = static_cast<size_t>(std::max<ptrdiff_t>(p, 0));
        switch (state) {
            case State::SchemeStart: {
                size_t end = 0;
                if (c != kEof && is_ascii_alpha(static_cast<char>(c))) {
                    while (end < in_.size() && is_scheme_code_point(in_[end]))
                        ++end;
                }
                if (end > 0 && at(static_cast<ptrdiff_t>(end)) == ':') {
                    set_scheme(ascii_lowercase(in_.substr(0, end)));
                    p = static_cast<ptrdiff_t>(end);
                    after_scheme(p, state);
                } else {
                    state = State::NoScheme;
                    // With p at -1 the next pass starts again at byte 0.
                    p = -1;
                }
                break;
            }

            case State::NoScheme:
                // A base with an opaque path accepts only a fragment: "#x" against "mailto:a"
                // keeps the base's path and query.
                if (!base_ || (base_->opaque_path && c != '#')) {
                    return failure("relative address without a base");
                }
                if (base_->opaque_path) {
                    set_scheme(base_->scheme);
                    url_.path = base_->path;
                    url_.opaque_path = true;
                    url_.query = base_->query;
                    start_fragment(state);
                } else if (base_->scheme != "file") {
                    state = State::Relative;
                    --p;
                } else {
                    state = State::File;
                    --p;
                }
                break;

            case State::SpecialRelativeOrAuthority:
                if (c == '/' && at(p + 1) == '/') {
                    state = State::SpecialAuthorityIgnoreSlashes;
                    ++p;
                } else {
                    state = State::Relative;
                    --p;
                }
                break;

            case State::PathOrAuthority:
                // p is already past the first slash, so a second slash here means the input began
                // with "//" after the scheme; "a:/b" goes on to give the path "/b".
                if (c == '/') {
                    state = State::Authority;
                } else {
                    state = State::Path;
                    --p;
                }
                break;

            case State::Relative:
                set_scheme(base_->scheme);
                // "/x" or, for a special scheme, "\\x" is resolved against the base's authority
                // only.
                if (is_slash(c)) {
                    state = State::RelativeSlash;
                } else {
                    // The base is copied whole apart from its fragment. "?q" then replaces the
                    // query, "#f" keeps the base's query, and any other text drops the query and
                    // the last segment: base path "/a/b" with "c" gives "/a/c".
                    copy_authority(url_, *base_);
                    url_.path = base_->path;
                    url_.query = base_->query;
                    if (c == '?') {
                        start_query(state);
                    } else if (c == '#') {
                        start_fragment(state);
                    } else if (c != kEof) {
                        url_.query.reset();
                        shorten_path(url_);
                        state = State::Path;
                        --p;
                    }
                }
                break;

            case State::RelativeSlash:
                // "//host" starts a new authority. Otherwise "/x" keeps the base's authority with
                // a new path; the slash is already used up, and Path adds its own.
                if (special_ && (c == '/' || c == '\\')) {
                    state = State::SpecialAuthorityIgnoreSlashes;
                } else if (c == '/') {
                    state = State::Authority;
                } else {
                    copy_authority(url_, *base_);
                    state = State::Path;
                    --p;
                }
                break;

            case State::SpecialAuthoritySlashes:
                state = State::SpecialAuthorityIgnoreSlashes;
                // Exactly "//" is skipped at once; any other byte is read again by the next state.
                if (c == '/' && at(p + 1) == '/') {
                    ++p;
                } else {
                    --p;
                }
                break;

            case State::SpecialAuthorityIgnoreSlashes:
                // Any number of "/" and "\\" is skipped, so "http:\\\\\\x" still has the host x.
                if (c != '/' && c != '\\') {
                    state = State::Authority;
                    --p;
                }
                break;

            case State::Authority: {
                const size_t end = run_end(here, authority_ends());
                const std::string_view authority = in_.substr(here, end - here);
                // Because the last "@" splits the run, any earlier "@" is percent-encoded into the
                // credentials.
                const size_t at_sign = authority.rfind('@');
                size_t host_start = here;
                if (at_sign != std::string_view::npos) {
                    set_credentials(authority.substr(0, at_sign));
                    host_start += at_sign + 1;
                    if (host_start == end) return failure("credentials without host");
                }
                state = State::Host;
                // One before the host's first byte, so that Host starts there after the loop step.
                p = static_cast<ptrdiff_t>(host_start) - 1;
                break;
            }

            case State::Host: {
                size_t end = here;
                bool inside_brackets = false;
                for (; end < in_.size(); ++end) {
                    const char h = in_[end];
                    // A ":" inside brackets belongs to an IPv6 address, so "[::1]:80" splits at
                    // the colon after "]".
                    if ((h == ':' && !inside_brackets) ||
                        ends_authority(static_cast<unsigned char>(h)))
                        break;
                    if (h == '[') inside_brackets = true;
                    if (h == ']') inside_brackets = false;
                }
                const std::string_view host = in_.substr(here, end - here);
                const bool port_follows = at(static_cast<ptrdiff_t>(end)) == ':';
                if (port_follows && host.empty()) return failure("port without host");
                if (!port_follows && special_ && host.empty()) return failure("empty host");
                if (auto status = set_host(host); !status) return status.error();
                state = port_follows ? State::Port : State::PathStart;
                // When a port follows, p stays on the ":" so that Port starts after it; otherwise
                // p sits just before the delimiter so that PathStart reads it.
                p = static_cast<ptrdiff_t>(end) - (port_follows ? 0 : 1);
                break;
            }

            case State::Port: {
                size_t end = here;
                while (end < in_.size() && is_ascii_digit(in_[end]))
                    ++end;
                // The digits must run up to a slash, "?", "#" or the end: "x:8a" fails. An empty
                // run still goes to read_port.
                if (!ends_authority(at(static_cast<ptrdiff_t>(end)))) {
                    return failure("port is not a number");
                }
                auto port = read_port(in_.substr(here, end - here), url_.scheme);
                if (!port) return std::move(port).take_error();
                url_.port = *port;
                state = State::PathStart;
                p = static_cast<ptrdiff_t>(end) - 1;
                break;
            }

            case State::File:
                set_scheme("file");
                // A file URL's host starts empty and is replaced only by the base's or by a host
                // read in FileHost.
                url_.host_kind = HostKind::Empty;
                url_.host.clear();
                if (c == '/' || c == '\\') {
                    state = State::FileSlash;
                } else if (base_ && base_->scheme == "file") {
                    url_.host_kind = base_->host_kind;
                    url_.host = base_->host;
                    url_.path = base_->path;
                    url_.query = base_->query;
                    if (c == '?') {
                        start_query(state);
                    } else if (c == '#') {
                        start_fragment(state);
                    } else if (c != kEof) {
                        url_.query.reset();
                        // Input that starts with a drive letter, as in "C:/x" against a file base,
                        // replaces the base's path instead of being joined to its shortened form.
                        if (!starts_with_windows_drive_letter(rest_from(p))) {
                            shorten_path(url_);
                        } else {
                            url_.path.clear();
                        }
                        state = State::Path;
                        --p;
                    }
                } else {
                    // With no file base, the whole input is read as the path.
                    state = State::Path;
                    --p;
                }
                break;

            case State::FileSlash:
                if (c == '/' || c == '\\') {
                    state = State::FileHost;
                } else {
                    if (base_ && base_->scheme == "file") {
                        url_.host_kind = base_->host_kind;
                        url_.host = base_->host;
                        const std::string_view drive = first_segment(base_->path);
                        if (!starts_with_windows_drive_letter(rest_from(p)) &&
                            is_normalized_windows_drive_letter(drive)) {
                            url_.path += '/';
                            url_.path += drive;
                        }
                    }
                    state = State::Path;
                    --p;
                }
                break;

            case State::FileHost: {
                const size_t end = run_end(here, authority_ends());
                const std::string_view host = in_.substr(here, end - here);
                if (is_windows_drive_letter(host)) {
                    // Read again from its start, as the path's first segment.
                    state = State::Path;
                    --p;
                    break;
                }
                url_.host_kind = HostKind::Empty;
                url_.host.clear();
                if (!host.empty()) {
                    if (auto status = set_host(host); !status) return status.error();
                    if (url_.host == "localhost") {
                        url_.host_kind = HostKind::Empty;
                        url_.host.clear();
                    }
                }
                state = State::PathStart;
                p = static_cast<ptrdiff_t>(end) - 1;
                break;
            }

            case State::PathStart:
                if (special_) {
                    state = State::Path;
                    if (c != '/' && c != '\\') --p;
                } else if (c == '?') {
                    start_query(state);
                } else if (c == '#') {
                    start_fragment(state);
                } else if (c != kEof) {
                    state = State::Path;
                    if (c != '/') --p;
                }
                break;

            case State::Path:
                // When a slash ended the segment the state stays Path, and the next pass reads the
                // next segment; an empty last segment keeps a trailing slash, as in "/a/".
                p = static_cast<ptrdiff_t>(path_segment(here, state, false));
                break;

            case State::OpaquePath: {
                // Only "?" and "#" end an opaque path, and "/" is kept as an ordinary byte.
                const size_t end = run_end(here, kQuestionMark | kNumberSign);
                append_percent_encoded(url_.path, in_.substr(here, end - here),
                                       EncodeSet::C0Control);
                if (at(static_cast<ptrdiff_t>(end)) == '?') start_query(state);
                if (at(static_cast<ptrdiff_t>(end)) == '#') start_fragment(state);
                p = static_cast<ptrdiff_t>(end);
                break;
            }

            case State::Query: {
                const size_t end = run_end(here, kNumberSign);
                append_percent_encoded(*url_.query, in_.substr(here, end - here),
                                       special_ ? EncodeSet::SpecialQuery : EncodeSet::Query);
                // end before the input's end means a "#" was found.
                if (end < in_.size()) start_fragment(state);
                p = static_cast<ptrdiff_t>(end);
                break;
            }

            case State::Fragment:
                // The fragment runs to the input's end, including any later "#".
                append_percent_encoded(*url_.fragment, in_.substr(here), EncodeSet::Fragment);
                p = static_cast<ptrdiff_t>(in_.size());
                break;
        }
        // p at or past the end means the last byte used was the end itself. A state that takes its
        // run to the end leaves p there, and the loop stops without a further pass.
        if (static_cast<size_t>(p + 1) > in_.size()) break;
    }
    return std::move(url_);
}

std::string Parser::run_path(bool special) {
    special_ = special;
    // The scheme is never set here, so the file drive-letter rules do not apply to this path.
    url_.host_kind = HostKind::Empty;
    // Empty input gives an empty path, not "/".
    if (in_.empty()) return {};
    State state = State::Path;
    // A leading slash is skipped because path_segment writes its own "/" before each segment.
    size_t p = in_[0] == '/' || (special && in_[0] == '\\') ? 1 : 0;
    // Each pass skips the slash that ended a segment: "a/" gives "/a/", and the last empty segment
    // ends at the input's end.
    while ((p = path_segment(p, state, true)) < in_.size())
        ++p;
    return std::move(url_.path);
}

}  // namespace

Result<Url> parse_url(std::string_view input, const Url* base) {
    std::string storage;
    // storage lives until run() returns, since the preprocessed view may point into it.
    return Parser(preprocess(input, storage), base).run();
}

std::string read_path(std::string_view input, bool special) {
    std::string storage;
    // Only tabs and line breaks are removed here; the text is not trimmed, and no base takes part.
    return Parser(without_tab_or_newline(input, storage), nullptr).run_path(special);
}

}  // namespace orvane
