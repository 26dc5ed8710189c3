/*
 * Fills the placeholders of an update endpoint address with the running version, target,
 * architecture and bundle type, then parses the result as a new address.
 */
#include "update/endpoint_template.hpp"

namespace orvane::update {

namespace {

void replace_all(std::string& text, std::string_view from, std::string_view to) {
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        // The search resumes after the inserted text, so a value that itself contains the
        // placeholder is not replaced again and the loop ends.
        pos += to.size();
    }
}

}  // namespace

std::string percent_encode_version(std::string_view version) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : version) {
        auto b = static_cast<unsigned char>(c);
        // Printable ASCII other than "+" stays as is: "1.0+b" becomes "1.0%2Bb".
        if (b < 0x20 || b == '+' || b >= 0x7F) {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

Result<Url> fill_endpoint_template(const Url& endpoint, const TemplateValues& values) {
    const std::string version = percent_encode_version(values.current_version);
    const std::pair<std::string_view, std::string_view> placeholders[] = {
        {"%7B%7Bcurrent_version%7D%7D", version},
        {"%7B%7Btarget%7D%7D", values.target},
        {"%7B%7Barch%7D%7D", values.arch},
        {"%7B%7Bbundle_type%7D%7D", values.bundle_type},
        {"{{current_version}}", version},
        {"{{target}}", values.target},
        {"{{arch}}", values.arch},
        {"{{bundle_type}}", values.bundle_type},
    };
    // Both the encoded and the plain spellings are replaced, since the written-out address may
    // carry either form.
    std::string text = endpoint.href();
    for (const auto& [from, to] : placeholders)
        replace_all(text, from, to);
    return parse_url(text);
}

}  // namespace orvane::update
