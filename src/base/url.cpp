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
    url.path = std::string(view.encoded_path());
    if (special && url.path.empty()) url.path = "/";
    if (view.has_query()) url.query = std::string(view.encoded_query());
    if (view.has_fragment()) url.fragment = std::string(view.encoded_fragment());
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
