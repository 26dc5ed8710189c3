#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"
#include "base/url.hpp"

namespace orvane::update {

struct TemplateValues {
    std::string current_version;  // canonical text, "2.6.0"
    std::string target;
    std::string arch;
    std::string bundle_type;
};

// The version text as it goes into an address: bytes below 0x20, "+", 0x7F and 0x80 and above
// as "%XX" (upper-case hex), every other byte as it is.
std::string percent_encode_version(std::string_view version);

// The endpoint written out, its placeholders replaced (the percent-encoded "%7B%7Bname%7D%7D"
// forms first, then "{{name}}"), and parsed again.
Result<Url> fill_endpoint_template(const Url& endpoint, const TemplateValues& values);

}  // namespace orvane::update
