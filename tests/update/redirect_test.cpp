/*
 * Tests how a redirect's Location text is resolved against the URL that answered, and which HTTP
 * statuses count as redirects.
 */
#include "update/redirect.hpp"

#include <gtest/gtest.h>

namespace orvane::update {
namespace {

TEST(RedirectTarget, ReadsTheLocationAgainstTheAddressThatAnswered) {
    const Url current = *parse_url("https://updates.example:8443/downloads/latest.json?channel=1");
    struct Case {
        const char* location;
        const char* expected;
    };
    // Relative forms keep the current scheme, host and port, and a query-only location replaces
    // just the query. Scheme and host case and default ports are normalized, and dot segments are
    // removed. Surrounding blanks and embedded tabs and newlines are stripped.
    const Case cases[] = {
        {"https://mirror.example/a.tar.gz", "https://mirror.example/a.tar.gz"},
        {"/other.json", "https://updates.example:8443/other.json"},
        {"next.json", "https://updates.example:8443/downloads/next.json"},
        {"../up.json", "https://updates.example:8443/up.json"},
        {"?channel=2", "https://updates.example:8443/downloads/latest.json?channel=2"},
        {"//cdn.example/x", "https://cdn.example/x"},
        {"http://plain.example/x", "http://plain.example/x"},
        {"/a%20b.json", "https://updates.example:8443/a%20b.json"},
        {"HTTPS://Mirror.Example:443/x", "https://mirror.example/x"},
        // Read as a browser reads them: no other host hides behind the text.
        {"\\\\cdn.example\\x", "https://cdn.example/x"},
        {"https://127.0.0.1.evil.test/x", "https://127.0.0.1.evil.test/x"},
        {"https://a@b@mirror.example/x", "https://a%40b@mirror.example/x"},
        {"/a/../b/./c", "https://updates.example:8443/b/c"},
        {" /x\t/y\n ", "https://updates.example:8443/x/y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        auto target = redirect_target(current, c.location);
        ASSERT_TRUE(target) << target.error().message;
        EXPECT_EQ(target->href(), c.expected);
    }
    // Locations that cannot be parsed make redirect_target fail: an unclosed bracket host, a
    // five-part dotted host, a port with trailing text, and a scheme with no host.
    for (const char* bad :
         {"https://[bad/", "https://1.2.3.4.5/", "https://mirror.example:8443x/", "https://"}) {
        EXPECT_FALSE(redirect_target(current, bad)) << bad;
    }
}

TEST(RedirectStatus, OnlyTheRedirectsWithALocation) {
    for (long status : {301, 302, 303, 307, 308}) {
        EXPECT_TRUE(is_redirect_status(status)) << status;
    }
    // Only 301, 302, 303, 307 and 308 are accepted; other 3xx codes and non-3xx codes are not.
    for (long status : {200, 300, 304, 305, 306, 400}) {
        EXPECT_FALSE(is_redirect_status(status)) << status;
    }
}

}  // namespace
}  // namespace orvane::update
