#include "base/url.hpp"

#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>
#include <charconv>

namespace orvane {

namespace {

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (auto& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool is_c0_or_space(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}

// Leading and trailing C0 controls and spaces are cut; tabs and line breaks anywhere removed.
std::string preprocess(std::string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && is_c0_or_space(text[begin]))
        ++begin;
    while (end > begin && is_c0_or_space(text[end - 1]))
        --end;
    std::string out;
    out.reserve(end - begin);
    for (size_t i = begin; i < end; ++i) {
        char c = text[i];
        if (c != '\t' && c != '\n' && c != '\r') out += c;
    }
    return out;
}

bool is_hex_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// A byte that RFC 3986 allows as it stands after the authority ("%" escapes aside).
bool rfc3986_allows(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("-._~!$&'()*+,;=:@/?").find(static_cast<char>(c)) !=
           std::string_view::npos;
}

enum class Part { Path, Query, Fragment };

// A byte that the WHATWG standard escapes in that part.
bool whatwg_escapes(unsigned char c, Part part) {
    if (c < 0x20 || c > 0x7E) return true;
    switch (part) {
        case Part::Path:
            return std::string_view(" \"#<>?`{}").find(static_cast<char>(c)) !=
                   std::string_view::npos;
        case Part::Query:
            return std::string_view(" \"#<>").find(static_cast<char>(c)) != std::string_view::npos;
        case Part::Fragment:
            return std::string_view(" \"<>`").find(static_cast<char>(c)) != std::string_view::npos;
    }
    return true;
}

// Where the path begins: after the authority when there is one, else after the scheme.
size_t tail_start(std::string_view text) {
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) return text.size();
    if (text.substr(colon + 1, 2) != "//") return colon + 1;
    const size_t end = text.find_first_of("/?#", colon + 3);
    return end == std::string_view::npos ? text.size() : end;
}

// Path, query and fragment as browsers take them. RFC 3986, which Boost.URL reads, refuses
// some bytes there that browsers accept (blanks, quotes, braces, non-ASCII, a lone "%"): the
// reader gets those escaped, and each part keeps them the way the WHATWG standard writes it,
// escaped where its set for the part says so and as typed otherwise. What RFC 3986 accepts
// stays as it is.
struct Tail {
    std::string for_reader;
    std::string path;
    std::optional<std::string> query;
    std::optional<std::string> fragment;
};

Tail read_tail(std::string_view tail) {
    static constexpr char hex[] = "0123456789ABCDEF";
    Tail out;
    Part part = Part::Path;
    std::string* target = &out.path;
    for (size_t i = 0; i < tail.size(); ++i) {
        const auto c = static_cast<unsigned char>(tail[i]);
        if (c == '?' && part == Part::Path) {
            part = Part::Query;
            target = &out.query.emplace();
            out.for_reader += '?';
            continue;
        }
        if (c == '#' && part != Part::Fragment) {
            part = Part::Fragment;
            target = &out.fragment.emplace();
            out.for_reader += '#';
            continue;
        }
        const bool escape_sequence = c == '%' && i + 2 < tail.size() && is_hex_digit(tail[i + 1]) &&
                                     is_hex_digit(tail[i + 2]);
        if (rfc3986_allows(c) || escape_sequence) {
            out.for_reader += static_cast<char>(c);
            *target += static_cast<char>(c);
            continue;
        }
        const char escaped[] = {'%', hex[c >> 4], hex[c & 0xF]};
        out.for_reader.append(escaped, 3);
        if (whatwg_escapes(c, part)) {
            target->append(escaped, 3);
        } else {
            *target += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace

bool is_special_scheme(std::string_view scheme) {
    return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" ||
           scheme == "ftp" || scheme == "file";
}

std::optional<uint16_t> default_port(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws") return 80;
    if (scheme == "https" || scheme == "wss") return 443;
    if (scheme == "ftp") return 21;
    return std::nullopt;
}

Result<Url> parse_url(std::string_view input) {
    std::string text = preprocess(input);
    // Special schemes read a backslash as a slash.
    auto colon = text.find(':');
    if (colon != std::string::npos && is_special_scheme(lower_ascii(text.substr(0, colon)))) {
        for (auto& c : text) {
            if (c == '\\') c = '/';
        }
    }
    const size_t head = tail_start(text);
    Tail tail = read_tail(std::string_view(text).substr(head));
    text = text.substr(0, head) + tail.for_reader;
    auto parsed = boost::urls::parse_uri(text);
    if (!parsed) return Error{"invalid URL: " + parsed.error().message()};
    const boost::urls::url_view& view = *parsed;

    Url url;
    url.scheme = lower_ascii(view.scheme());
    const bool special = is_special_scheme(url.scheme);
    url.has_host = view.has_authority();
    if (special && url.scheme != "file" && (!url.has_host || view.encoded_host().empty())) {
        return Error{"invalid URL: empty host"};
    }
    if (url.has_host) {
        url.host = lower_ascii(view.encoded_host_address());
        if (view.has_userinfo()) {
            url.username = std::string(view.encoded_user());
            url.password = std::string(view.encoded_password());
        }
        if (view.has_port()) {
            auto digits = view.port();
            if (!digits.empty()) {
                unsigned value = 0;
                auto [end, ec] =
                    std::from_chars(digits.data(), digits.data() + digits.size(), value);
                if (ec != std::errc() || end != digits.data() + digits.size() || value > 65535) {
                    return Error{"invalid URL: port out of range"};
                }
                if (default_port(url.scheme) != value) url.port = static_cast<uint16_t>(value);
            }
        }
    }
    url.path = std::move(tail.path);
    if (special && url.path.empty()) url.path = "/";
    url.query = std::move(tail.query);
    url.fragment = std::move(tail.fragment);
    return url;
}

std::optional<uint16_t> Url::effective_port() const {
    if (port) return port;
    return default_port(scheme);
}

std::string Url::href() const {
    std::string out = scheme + ":";
    if (has_host) {
        out += "//";
        if (!username.empty() || !password.empty()) {
            out += username;
            if (!password.empty()) out += ":" + password;
            out += "@";
        }
        out += host;
        if (port) out += ":" + std::to_string(*port);
    }
    out += path;
    if (query) out += "?" + *query;
    if (fragment) out += "#" + *fragment;
    return out;
}

std::string Url::origin() const {
    if (!has_host || host.empty() || scheme == "file") return "null";
    std::string out = scheme + "://" + host;
    if (port) out += ":" + std::to_string(*port);
    return out;
}

bool Url::same_origin(const Url& other) const {
    return scheme == other.scheme && host == other.host &&
           effective_port() == other.effective_port();
}

}  // namespace orvane
