// orvane-test-url: the URL reader and the access table's URL patterns, for tests from outside.
//   orvane-test-url [--pattern PATTERN]
// Reads one JSON string a line on standard input, an address, and prints one JSON object a line:
// the standard's URL object ({"href", "origin", "protocol", "username", "password", "host",
// "hostname", "port", "pathname", "search", "hash"}) or {"failure":true}. With --pattern, prints
// {"match":true|false} for each address against PATTERN compiled as the access table compiles
// its patterns, or {"failure":true} when the pattern does not compile or the line is no address.
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "config/command_grant.hpp"
#include "support/url_object.hpp"

namespace {

[[noreturn]] void usage() {
    std::fputs("usage: orvane-test-url [--pattern PATTERN] < addresses\n", stderr);
    std::exit(2);
}

std::optional<std::string> read_json_string(const std::string& line) {
    auto value = nlohmann::json::parse(orvane::testing::usv_json(line), nullptr, false);
    if (value.is_discarded() || !value.is_string()) return std::nullopt;
    return value.get<std::string>();
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<std::string> pattern_source;
    if (argc == 3 && std::string_view(argv[1]) == "--pattern") {
        pattern_source = argv[2];
    } else if (argc != 1) {
        usage();
    }
    std::optional<orvane::config::OriginPattern> pattern;
    if (pattern_source) {
        auto compiled = orvane::config::OriginPattern::compile(*pattern_source);
        if (compiled) pattern = std::move(*compiled);
    }

    const nlohmann::json failure = {{"failure", true}};
    std::string line;
    while (std::getline(std::cin, line)) {
        nlohmann::ordered_json out = failure;
        const auto address = read_json_string(line);
        auto url = address ? orvane::parse_url(*address)
                           : orvane::Result<orvane::Url>(orvane::Error{"not a JSON string"});
        if (pattern_source) {
            if (pattern && url) out = {{"match", pattern->matches(*url)}};
        } else if (url) {
            out = orvane::testing::url_object(*url);
        }
        std::cout << out.dump() << std::endl;
    }
}
