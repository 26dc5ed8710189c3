// Feeds arbitrary text to the access table's URL patterns: the text before the first line
// break is compiled as a pattern, the rest read as an address and matched against it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "config/command_grant.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t line_break = input.find('\n');
    auto pattern = orvane::config::OriginPattern::compile(input.substr(0, line_break));
    if (!pattern || line_break == std::string_view::npos) return 0;
    if (auto url = orvane::parse_url(input.substr(line_break + 1))) (void)pattern->matches(*url);
    return 0;
}
