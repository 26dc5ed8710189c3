/*
 * Checks the two steps that turn a configured update address into the one requested:
 * percent_encode_version, and fill_endpoint_template, which replaces {{current_version}},
 * {{target}}, {{arch}} and {{bundle_type}} in a Url. The Urls are built by hand or with parse_url,
 * and each result is compared through href().
 */
#include "update/endpoint_template.hpp"

#include <gtest/gtest.h>

namespace orvane::update {
namespace {

TEST(PercentEncodeVersion, EncodesControlsPlusDeleteAndHighBytesOnly) {
    // Among printable ASCII only '+' is encoded; space, '~' and '/' stay as they are. \x01, DEL
    // and each of the two high bytes become %XX in upper-case hex.
    EXPECT_EQ(percent_encode_version("2.6.0"), "2.6.0");
    EXPECT_EQ(percent_encode_version("2.6.0-beta.1+exp.sha"), "2.6.0-beta.1%2Bexp.sha");
    EXPECT_EQ(percent_encode_version(std::string("a\x01\x7f\xc3\xa9 ~/", 8)), "a%01%7F%C3%A9 ~/");
}

TEST(FillEndpointTemplate, ReplacesBothFormsInPathAndQuery) {
    // The version's '+' comes out as %2B wherever current_version is filled in.
    const TemplateValues values{"2.6.0+1", "linux", "x86_64", "app"};
    struct Case {
        std::string_view path;
        std::optional<std::string_view> query;
        std::string_view expected;
    };
    // Placeholders are found both as typed and percent-encoded, because a parsed path holds braces
    // as %7B and %7D. A placeholder that repeats is replaced each time.
    const Case cases[] = {
        {"/downloads/latest.json", std::nullopt, "https://h/downloads/latest.json"},
        // a path holds the placeholders percent-encoded once parsed, a query as typed
        {"/%7B%7Btarget%7D%7D/%7B%7Barch%7D%7D/%7B%7Bcurrent_version%7D%7D", "t={{bundle_type}}",
         "https://h/linux/x86_64/2.6.0%2B1?t=app"},
        {"/u", "v={{current_version}}&a={{arch}}&b=%7B%7Bbundle_type%7D%7D",
         "https://h/u?v=2.6.0%2B1&a=x86_64&b=app"},
        {"/{{target}}{{target}}", std::nullopt, "https://h/linuxlinux"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        Url endpoint;
        endpoint.scheme = "https";
        endpoint.host_kind = HostKind::Domain;
        endpoint.host = "h";
        endpoint.path = std::string(c.path);
        if (c.query) endpoint.query = std::string(*c.query);
        auto filled = fill_endpoint_template(endpoint, values);
        ASSERT_TRUE(filled) << filled.error().message;
        EXPECT_EQ(filled->href(), c.expected);
    }
}

TEST(FillEndpointTemplate, FillsAnAddressAsItIsConfigured) {
    auto endpoint =
        parse_url("https://h/{{target}}/{{arch}}?v={{current_version}}&t={{bundle_type}}");
    ASSERT_TRUE(endpoint) << endpoint.error().message;
    auto filled = fill_endpoint_template(*endpoint, {"2.6.0", "linux", "x86_64", "app"});
    ASSERT_TRUE(filled) << filled.error().message;
    EXPECT_EQ(filled->href(), "https://h/linux/x86_64?v=2.6.0&t=app");
}

// What is requested is the configured host, whatever its first labels look like, and an IPv6
// host keeps its brackets.
TEST(FillEndpointTemplate, KeepsTheConfiguredHostAsTheReaderReadsIt) {
    const TemplateValues values{"2.6.0", "linux", "x86_64", "app"};
    // 127.0.0.1.evil.com stays one domain name rather than an address with a suffix. Parsing
    // lowercases the host and drops the default port 443, and the .. segment removes the
    // {{target}} segment along with itself.
    const std::pair<const char*, const char*> cases[] = {
        {"https://127.0.0.1.evil.com/x", "https://127.0.0.1.evil.com/x"},
        {"https://[::1]:8443/downloads/latest.json", "https://[::1]:8443/downloads/latest.json"},
        {"https://ORVANE.app:443/{{target}}/../latest.json", "https://orvane.app/latest.json"},
    };
    for (const auto& [configured, requested] : cases) {
        SCOPED_TRACE(configured);
        auto endpoint = parse_url(configured);
        ASSERT_TRUE(endpoint.ok());
        auto filled = fill_endpoint_template(*endpoint, values);
        ASSERT_TRUE(filled.ok()) << filled.error().message;
        EXPECT_EQ(filled->href(), requested);
    }
}

// The host itself is {{target}}. Filled with an empty target it would leave no host, so filling
// reports an error instead of returning a Url.
TEST(FillEndpointTemplate, AValueThatBreaksTheAddressFails) {
    Url endpoint;
    endpoint.scheme = "https";
    endpoint.host_kind = HostKind::Domain;
    endpoint.host = "{{target}}";
    endpoint.path = "/";
    EXPECT_FALSE(fill_endpoint_template(endpoint, {"2.6.0", "", "x86_64", "app"}));
}

}  // namespace
}  // namespace orvane::update
