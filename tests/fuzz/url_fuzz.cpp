// Feeds arbitrary text to the URL reader, alone and against a base (the text before the first
// line break, when it reads as a URL). Whatever reads must read back the same from its href, and
// a domain host is ASCII without forbidden code points.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/url.hpp"

namespace {

void check_round_trip(const orvane::Url& url) {
    // A domain is mapped to ASCII before it is checked, so nothing forbidden survives the mapping.
    if (url.host_kind == orvane::HostKind::Domain) {
        for (const char c : url.host) {
            if (static_cast<unsigned char>(c) >= 0x80 || orvane::is_forbidden_domain_code_point(c))
                std::abort();
        }
    }
    const std::string href = url.href();
    auto again = orvane::parse_url(href);
    if (!again || !(*again == url)) std::abort();
    (void)url.origin();
    (void)url.same_origin(*again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (auto url = orvane::parse_url(input)) check_round_trip(*url);

    const size_t line_break = input.find('\n');
    if (line_break == std::string_view::npos) return 0;
    auto base = orvane::parse_url(input.substr(0, line_break));
    if (!base) return 0;
    if (auto url = orvane::parse_url(input.substr(line_break + 1), &*base)) check_round_trip(*url);
    return 0;
}
