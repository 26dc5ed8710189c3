#include <gtest/gtest.h>

#include "base/url.hpp"

namespace orvane {
namespace {

TEST(Url, ReadsAddressesTheWayBrowsersDo) {
    struct Case {
        const char* text;
        const char* href;  // nullptr: refused
        const char* origin;
    };
    const Case cases[] = {
        {"https://Example.COM", "https://example.com/", "https://example.com"},
        {"https://example.com:443/a?b#c", "https://example.com/a?b#c", "https://example.com"},
        {"https://example.com:8443/", "https://example.com:8443/", "https://example.com:8443"},
        {"http://user:pw@example.com:80/x", "http://user:pw@example.com/x", "http://example.com"},
        {"  https://example.com/\t", "https://example.com/", "https://example.com"},
        {"https:\\\\example.com\\p", "https://example.com/p", "https://example.com"},
        {"brelo://localhost", "brelo://localhost", "brelo://localhost"},
        {"ipc://localhost/plugin%3Aa%7Cb", "ipc://localhost/plugin%3Aa%7Cb", "ipc://localhost"},
        // What RFC 3986 refuses after the host: escaped where browsers escape it, else kept
        {"https://h/{{target}}/a b\"<>`", "https://h/%7B%7Btarget%7D%7D/a%20b%22%3C%3E%60",
         "https://h"},
        {"https://h/u?v={{arch}}&w=a b\"<>`", "https://h/u?v={{arch}}&w=a%20b%22%3C%3E`",
         "https://h"},
        {"https://h/p#{x}#y a`", "https://h/p#{x}#y%20a%60", "https://h"},
        {"https://h/\xc3\xa9/a|b/100%/%7e", "https://h/%C3%A9/a|b/100%/%7e", "https://h"},
        {"https://{{target}}/", nullptr, nullptr},
        {"https://example.com:65536/", nullptr, nullptr},
        {"https:///path", nullptr, nullptr},
        {"null", nullptr, nullptr},
        {"index.html", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto url = parse_url(c.text);
        if (!c.href) {
            EXPECT_FALSE(url.ok());
            continue;
        }
        ASSERT_TRUE(url.ok()) << url.error().message;
        EXPECT_EQ(url->href(), c.href);
        EXPECT_EQ(url->origin(), c.origin);
    }
    auto a = *parse_url("https://example.com/"), b = *parse_url("https://example.com:443/other");
    EXPECT_TRUE(a.same_origin(b));
    EXPECT_FALSE(a.same_origin(*parse_url("http://example.com/")));
}

}  // namespace
}  // namespace orvane
