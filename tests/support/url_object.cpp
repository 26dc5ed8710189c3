/*
 * Builds the JSON members of a URL object from a parsed Url. Also rewrites JSON text so that lone
 * UTF-16 surrogate escapes become U+FFFD. usv_json walks the text once and copies every escape
 * pair whole, so an escaped backslash never starts a new escape.
 */
#include "support/url_object.hpp"

#include "base/ascii.hpp"

namespace orvane::testing {

nlohmann::ordered_json url_object(const Url& url) {
    return {
        {"href", url.href()},         {"origin", url.origin()},
        {"protocol", url.protocol()}, {"username", url.username},
        {"password", url.password},   {"host", url.host_and_port()},
        {"hostname", url.host},       {"port", url.port ? std::to_string(*url.port) : ""},
        {"pathname", url.path},       {"search", url.search()},
        {"hash", url.hash()},
    };
}

namespace {

// The UTF-16 unit of a "\uXXXX" escape at text[i], or -1.
long escape_unit(std::string_view text, size_t i) {
    // Six characters are needed from i: the backslash, the u and four hex digits. A shorter tail
    // or any other escape gives -1.
    if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u') return -1;
    long unit = 0;
    for (size_t k = i + 2; k < i + 6; ++k) {
        const int digit = ascii_hex_value(text[k]);
        if (digit < 0) return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

}  // namespace

std::string usv_json(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text[i] != '\\' || i + 1 >= text.size()) {
            out += text[i++];
            continue;
        }
        const long unit = escape_unit(text, i);
        if (unit < 0xD800 || unit > 0xDFFF) {
            out.append(text.substr(i, 2));  // another escape, or a surrogate-free \u
            i += 2;
            continue;
        }
        const long next = escape_unit(text, i + 6);
        if (unit <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
            out.append(text.substr(i, 12));
            i += 12;
        } else {
            out += "\\ufffd";
            i += 6;
        }
    }
    return out;
}

}  // namespace orvane::testing
