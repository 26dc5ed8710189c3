// The URL Standard's basic URL parser, one state machine over the input's bytes. Every
// delimiter is ASCII, so UTF-8 text is read byte by byte and each byte of a non-ASCII code
// point is percent-encoded where the code point would be.
#include <algorithm>
#include <cstddef>

#include "base/ascii.hpp"
#include "base/percent_encode.hpp"
#include "base/url.hpp"
#include "base/utf8.hpp"

namespace orvane {

namespace {

constexpr int kEof = -1;

enum class State {
    SchemeStart,
    Scheme,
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

bool is_windows_drive_letter(std::string_view s) {
    return s.size() == 2 && is_ascii_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view s) {
    return s.size() == 2 && is_ascii_alpha(s[0]) && s[1] == ':';
}

bool starts_with_windows_drive_letter(std::string_view s) {
    if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
    return s.size() == 2 || s[2] == '/' || s[2] == '\\' || s[2] == '?' || s[2] == '#';
}

bool is_single_dot_segment(std::string_view s) {
    return s == "." || equals_ignoring_ascii_case(s, "%2e");
}

bool is_double_dot_segment(std::string_view s) {
    return s == ".." || equals_ignoring_ascii_case(s, ".%2e") ||
           equals_ignoring_ascii_case(s, "%2e.") || equals_ignoring_ascii_case(s, "%2e%2e");
}

// The path is held serialised ("/a/b"); its segments never hold "/".
std::string_view first_segment(const std::string& path) {
    if (path.empty()) return {};
    const std::string_view rest = std::string_view(path).substr(1);
    return rest.substr(0, rest.find('/'));
}

bool has_one_segment(const std::string& path) {
    return !path.empty() && path.find('/', 1) == std::string::npos;
}

void shorten_path(Url& url) {
    if (url.scheme == "file" && has_one_segment(url.path) &&
        is_normalized_windows_drive_letter(first_segment(url.path))) {
        return;
    }
    const size_t slash = url.path.rfind('/');
    if (slash != std::string::npos) url.path.erase(slash);
}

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

// Leading and trailing C0 controls and spaces cut, tabs and line breaks removed anywhere, and
// broken UTF-8 replaced as a browser's string conversion would: copies only when it must.
std::string_view preprocess(std::string_view input, std::string& storage) {
    size_t begin = 0, end = input.size();
    while (begin < end && static_cast<unsigned char>(input[begin]) <= 0x20)
        ++begin;
    while (end > begin && static_cast<unsigned char>(input[end - 1]) <= 0x20)
        --end;
    std::string_view text = input.substr(begin, end - begin);
    if (text.find_first_of("\t\n\r") != std::string_view::npos) {
        storage.reserve(text.size());
        for (const char c : text) {
            if (c != '\t' && c != '\n' && c != '\r') storage += c;
        }
        text = storage;
    }
    const bool ascii = std::all_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii && !is_valid_utf8(text)) {
        storage = utf8_lossy(text);
        text = storage;
    }
    return text;
}

class Parser {
  public:
    Parser(std::string_view input, const Url* base) : in_(input), base_(base) {}

    Result<Url> run();
    // From the path start state as a state override, for a URL that has a host.
    std::string run_path(bool special);

  private:
    int at(ptrdiff_t p) const {
        return p >= 0 && static_cast<size_t>(p) < in_.size() ? static_cast<unsigned char>(in_[p])
                                                             : kEof;
    }
    std::string_view rest_from(ptrdiff_t p) const {
        return p < 0 ? in_ : in_.substr(std::min(static_cast<size_t>(p), in_.size()));
    }
    void set_scheme(std::string scheme) {
        url_.scheme = std::move(scheme);
        special_ = is_special_scheme(url_.scheme);
    }
    void start_query(State& state) {
        url_.query.emplace();
        state = State::Query;
    }
    void start_fragment(State& state) {
        url_.fragment.emplace();
        state = State::Fragment;
    }
    // One step of the path state at `c`; with a state override "?" and "#" are path bytes.
    void path_step(int c, State& state, bool override_given);
    Status end_authority_at_sign();
    Status set_host(const std::string& text);

    std::string_view in_;
    const Url* base_;
    Url url_;
    bool special_ = false;
    std::string buffer_;
    bool at_sign_seen_ = false;
    bool inside_brackets_ = false;
    bool password_token_seen_ = false;
};

Status Parser::end_authority_at_sign() {
    if (at_sign_seen_) buffer_.insert(0, "%40");
    at_sign_seen_ = true;
    for (const char c : buffer_) {
        if (c == ':' && !password_token_seen_) {
            password_token_seen_ = true;
            continue;
        }
        append_percent_encoded(password_token_seen_ ? url_.password : url_.username, c,
                               EncodeSet::Userinfo);
    }
    buffer_.clear();
    return {};
}

Status Parser::set_host(const std::string& text) {
    auto host = parse_host(text, special_);
    if (!host) return std::move(host).take_error();
    url_.host_kind = host->kind;
    url_.host = std::move(host->text);
    return {};
}

void Parser::path_step(int c, State& state, bool override_given) {
    const bool slash = c == '/' || (special_ && c == '\\');
    if (c == kEof || slash || (!override_given && (c == '?' || c == '#'))) {
        if (is_double_dot_segment(buffer_)) {
            shorten_path(url_);
            if (!slash) url_.path += '/';
        } else if (is_single_dot_segment(buffer_)) {
            if (!slash) url_.path += '/';
        } else {
            if (url_.scheme == "file" && url_.path.empty() && is_windows_drive_letter(buffer_)) {
                buffer_[1] = ':';
            }
            url_.path += '/';
            url_.path += buffer_;
        }
        buffer_.clear();
        if (!override_given && c == '?') start_query(state);
        if (!override_given && c == '#') start_fragment(state);
        return;
    }
    append_percent_encoded(buffer_, static_cast<char>(c), EncodeSet::Path);
}

Result<Url> Parser::run() {
    State state = State::SchemeStart;
    for (ptrdiff_t p = 0;; ++p) {
        const int c = at(p);
        switch (state) {
            case State::SchemeStart:
                if (c != kEof && is_ascii_alpha(static_cast<char>(c))) {
                    buffer_ += ascii_lower(static_cast<char>(c));
                    state = State::Scheme;
                } else {
                    state = State::NoScheme;
                    --p;
                }
                break;

            case State::Scheme:
                if (c != kEof && (is_ascii_alphanumeric(static_cast<char>(c)) || c == '+' ||
                                  c == '-' || c == '.')) {
                    buffer_ += ascii_lower(static_cast<char>(c));
                } else if (c == ':') {
                    set_scheme(std::move(buffer_));
                    buffer_.clear();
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
                } else {
                    buffer_.clear();
                    state = State::NoScheme;
                    p = -1;
                }
                break;

            case State::NoScheme:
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
                if (c == '/') {
                    state = State::Authority;
                } else {
                    state = State::Path;
                    --p;
                }
                break;

            case State::Relative:
                set_scheme(base_->scheme);
                if (c == '/' || (special_ && c == '\\')) {
                    state = State::RelativeSlash;
                } else {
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
                if (c == '/' && at(p + 1) == '/') {
                    ++p;
                } else {
                    --p;
                }
                break;

            case State::SpecialAuthorityIgnoreSlashes:
                if (c != '/' && c != '\\') {
                    state = State::Authority;
                    --p;
                }
                break;

            case State::Authority:
                if (c == '@') {
                    if (auto status = end_authority_at_sign(); !status) return status.error();
                } else if (c == kEof || c == '/' || c == '?' || c == '#' ||
                           (special_ && c == '\\')) {
                    if (at_sign_seen_ && buffer_.empty())
                        return failure("credentials without host");
                    p -= static_cast<ptrdiff_t>(buffer_.size()) + 1;
                    buffer_.clear();
                    state = State::Host;
                } else {
                    buffer_ += static_cast<char>(c);
                }
                break;

            case State::Host:
                if (c == ':' && !inside_brackets_) {
                    if (buffer_.empty()) return failure("port without host");
                    if (auto status = set_host(buffer_); !status) return status.error();
                    buffer_.clear();
                    state = State::Port;
                } else if (c == kEof || c == '/' || c == '?' || c == '#' ||
                           (special_ && c == '\\')) {
                    --p;
                    if (special_ && buffer_.empty()) return failure("empty host");
                    if (auto status = set_host(buffer_); !status) return status.error();
                    buffer_.clear();
                    state = State::PathStart;
                } else {
                    if (c == '[') inside_brackets_ = true;
                    if (c == ']') inside_brackets_ = false;
                    buffer_ += static_cast<char>(c);
                }
                break;

            case State::Port:
                if (c != kEof && is_ascii_digit(static_cast<char>(c))) {
                    buffer_ += static_cast<char>(c);
                } else if (c == kEof || c == '/' || c == '?' || c == '#' ||
                           (special_ && c == '\\')) {
                    auto port = read_port(buffer_, url_.scheme);
                    if (!port) return std::move(port).take_error();
                    url_.port = *port;
                    buffer_.clear();
                    state = State::PathStart;
                    --p;
                } else {
                    return failure("port is not a number");
                }
                break;

            case State::File:
                set_scheme("file");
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
                        if (!starts_with_windows_drive_letter(rest_from(p))) {
                            shorten_path(url_);
                        } else {
                            url_.path.clear();
                        }
                        state = State::Path;
                        --p;
                    }
                } else {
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

            case State::FileHost:
                if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
                    --p;
                    if (is_windows_drive_letter(buffer_)) {
                        // The drive letter stays in the buffer as the path's first segment.
                        state = State::Path;
                    } else if (buffer_.empty()) {
                        url_.host_kind = HostKind::Empty;
                        url_.host.clear();
                        state = State::PathStart;
                    } else {
                        if (auto status = set_host(buffer_); !status) return status.error();
                        if (url_.host == "localhost") {
                            url_.host_kind = HostKind::Empty;
                            url_.host.clear();
                        }
                        buffer_.clear();
                        state = State::PathStart;
                    }
                } else {
                    buffer_ += static_cast<char>(c);
                }
                break;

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
                path_step(c, state, false);
                break;

            case State::OpaquePath:
                if (c == '?') {
                    start_query(state);
                } else if (c == '#') {
                    start_fragment(state);
                } else if (c != kEof) {
                    append_percent_encoded(url_.path, static_cast<char>(c), EncodeSet::C0Control);
                }
                break;

            case State::Query:
                if (c == '#') {
                    start_fragment(state);
                } else if (c != kEof) {
                    append_percent_encoded(*url_.query, static_cast<char>(c),
                                           special_ ? EncodeSet::SpecialQuery : EncodeSet::Query);
                }
                break;

            case State::Fragment:
                if (c != kEof) {
                    append_percent_encoded(*url_.fragment, static_cast<char>(c),
                                           EncodeSet::Fragment);
                }
                break;
        }
        if (static_cast<size_t>(p + 1) > in_.size()) break;
    }
    return std::move(url_);
}

std::string Parser::run_path(bool special) {
    special_ = special;
    url_.host_kind = HostKind::Empty;
    State state = State::PathStart;
    for (ptrdiff_t p = 0;; ++p) {
        const int c = at(p);
        if (state == State::PathStart) {
            state = State::Path;
            if (c != kEof && c != '/' && !(special && c == '\\')) --p;
        } else {
            path_step(c, state, true);
        }
        if (static_cast<size_t>(p + 1) > in_.size()) break;
    }
    return std::move(url_.path);
}

}  // namespace

Result<Url> parse_url(std::string_view input, const Url* base) {
    std::string storage;
    return Parser(preprocess(input, storage), base).run();
}

std::string read_path(std::string_view input, bool special) {
    std::string storage;
    if (input.find_first_of("\t\n\r") != std::string_view::npos) {
        for (const char c : input) {
            if (c != '\t' && c != '\n' && c != '\r') storage += c;
        }
        input = storage;
    }
    return Parser(input, nullptr).run_path(special);
}

}  // namespace orvane
