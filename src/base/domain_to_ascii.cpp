#include "base/domain_to_ascii.hpp"

#include <idn2.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "base/ascii.hpp"

namespace orvane {

namespace {

Error refused(std::string_view why) {
    return Error{"invalid URL: international domain name refused: " + std::string(why)};
}

bool is_ascii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

bool has_ace_label(std::string_view domain) {
    for (size_t start = 0; start <= domain.size();) {
        if (starts_with_ignoring_ascii_case(domain.substr(start), "xn--")) return true;
        const size_t dot = domain.find('.', start);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return false;
}

// The length of the label separator at text[i]: "." or one of the three full stops that UTS #46
// maps to it (U+3002, U+FF0E, U+FF61); 0 elsewhere.
size_t separator_at(std::string_view text, size_t i) {
    if (text[i] == '.') return 1;
    const std::string_view rest = text.substr(i);
    for (const std::string_view stop : {"\xE3\x80\x82", "\xEF\xBC\x8E", "\xEF\xBD\xA1"}) {
        if (rest.starts_with(stop)) return stop.size();
    }
    return 0;
}

// The four characters that non-transitional processing keeps and transitional processing
// maps away: U+00DF, U+03C2, U+200C, U+200D.
bool has_deviation_character(std::string_view label) {
    for (const std::string_view c : {"\xC3\x9F", "\xCF\x82", "\xE2\x80\x8C", "\xE2\x80\x8D"}) {
        if (label.find(c) != std::string_view::npos) return true;
    }
    return false;
}

// Every character of bidi class R, AL or AN lies in these blocks.
bool in_right_to_left_block(uint32_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) ||
           (c >= 0xFE70 && c <= 0xFEFF) || (c >= 0x10800 && c <= 0x10FFF) ||
           (c >= 0x1E800 && c <= 0x1EFFF);
}

struct Label {
    std::string ascii;
    bool bidi_unchecked = false;  // read without libidn2's bidi rule
};

Result<Label> label_to_ascii(std::string_view label) {
    if (is_ascii(label) && !starts_with_ignoring_ascii_case(label, "xn--")) {
        return Label{ascii_lowercase(label)};
    }
    const std::string terminated(label);
    const auto lookup = [&](int flags, char*& output) {
        return idn2_lookup_u8(reinterpret_cast<const uint8_t*>(terminated.c_str()),
                              reinterpret_cast<uint8_t**>(&output), flags);
    };
    char* output = nullptr;
    bool bidi_unchecked = false;
    int status = lookup(IDN2_NONTRANSITIONAL, output);
    // IDNA2008 disallows symbols (U+2603, emoji) that UTS #46 keeps valid. libidn2's transitional
    // mode tests UTS #46 validity alone; it gives the same label as non-transitional processing
    // when no deviation character is there to map, but it skips the bidi rule.
    if (status == IDN2_DISALLOWED && (is_ascii(label) || !has_deviation_character(label))) {
        status = lookup(IDN2_TRANSITIONAL, output);
        bidi_unchecked = true;
    }
    if (status != IDN2_OK) return refused(idn2_strerror(status));
    Label result{output, bidi_unchecked};
    idn2_free(output);
    return result;
}

bool holds_right_to_left_text(const Label& label) {
    if (!label.ascii.starts_with("xn--")) return false;
    uint32_t* decoded = nullptr;
    if (idn2_to_unicode_8z4z(label.ascii.c_str(), &decoded, 0) != IDN2_OK) return true;
    const std::unique_ptr<uint32_t, decltype(&std::free)> owned(decoded, &std::free);
    for (const uint32_t* c = decoded; *c; ++c) {
        if (in_right_to_left_block(*c)) return true;
    }
    return false;
}

// Once a domain holds right-to-left text, every label must keep the bidi rule; libidn2 tests
// only the labels it reads that hold such text. An ASCII label keeps it when it begins with a
// letter and ends with a letter or digit.
Status check_bidi_domain(const std::vector<Label>& labels) {
    bool bidi_domain = false;
    for (const Label& label : labels)
        bidi_domain = bidi_domain || holds_right_to_left_text(label);
    if (!bidi_domain) return {};
    for (const Label& label : labels) {
        if (label.bidi_unchecked) return refused("right-to-left text beside symbols");
        const std::string_view text = label.ascii;
        if (text.empty() || text.starts_with("xn--")) continue;
        if (!is_ascii_alpha(text.front()) || !is_ascii_alphanumeric(text.back())) {
            return refused("label breaks the bidi rule");
        }
    }
    return {};
}

}  // namespace

Result<std::string> domain_to_ascii(std::string_view domain) {
    if (is_ascii(domain) && !has_ace_label(domain)) {
        if (domain.empty()) return Error{"invalid URL: empty host"};
        return ascii_lowercase(domain);
    }
    // Each label alone: libidn2 would test every label of the domain for hyphens, which UTS #46
    // without its hyphen check does not.
    std::vector<Label> labels;
    std::string out;
    size_t start = 0;
    for (size_t i = 0;; ++i) {
        const size_t separator = i < domain.size() ? separator_at(domain, i) : 0;
        if (i < domain.size() && separator == 0) continue;
        auto label = label_to_ascii(domain.substr(start, i - start));
        if (!label) return std::move(label).take_error();
        out += label->ascii;
        labels.push_back(std::move(*label));
        if (i >= domain.size()) break;
        out += '.';
        i += separator - 1;
        start = i + 1;
    }
    if (out.empty()) return Error{"invalid URL: empty host"};
    if (auto status = check_bidi_domain(labels); !status) return status.error();
    return out;
}

}  // namespace orvane
