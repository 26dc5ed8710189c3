#include <gtest/gtest.h>

#include "base/url.hpp"

namespace orvane {
namespace {

// The addresses an attacker would try, and the ones this program reads, each with the href,
// host and origin the URL Standard gives them.
TEST(Url, ReadsAddressesAsTheStandardDoes) {
    struct Case {
        const char* text;
        const char* href;  // nullptr: refused
        const char* host;
        const char* origin;
    };
    const Case cases[] = {
        // A host that merely starts like ours is another host.
        {"https://127.0.0.1.attacker.test/other", "https://127.0.0.1.attacker.test/other",
         "127.0.0.1.attacker.test", "https://127.0.0.1.attacker.test"},
        {"https://127.0.0.1.evil.com/x", "https://127.0.0.1.evil.com/x", "127.0.0.1.evil.com",
         "https://127.0.0.1.evil.com"},
        {"https://orvane.app.evil/", "https://orvane.app.evil/", "orvane.app.evil",
         "https://orvane.app.evil"},
        {"https://a@b@orvane.app/", "https://a%40b@orvane.app/", "orvane.app",
         "https://orvane.app"},
        {"https://orvane.app@evil.app/", "https://orvane.app@evil.app/", "evil.app",
         "https://evil.app"},
        {"https://orvane.app:8443x/", nullptr, nullptr, nullptr},
        {"https://1.2.3.4.5/", nullptr, nullptr, nullptr},
        {"https://1.2.3.256/", nullptr, nullptr, nullptr},
        {"https://0x100000000/", nullptr, nullptr, nullptr},
        {"https://127.0.0.1.5/", nullptr, nullptr, nullptr},
        // IPv4 in its other forms, and IPv6 in brackets, compressed.
        {"https://127.1/", "https://127.0.0.1/", "127.0.0.1", "https://127.0.0.1"},
        {"https://0x7f.0.0.1:8443/", "https://127.0.0.1:8443/", "127.0.0.1",
         "https://127.0.0.1:8443"},
        {"https://2130706433/", "https://127.0.0.1/", "127.0.0.1", "https://127.0.0.1"},
        {"https://[::1]:8443/", "https://[::1]:8443/", "[::1]", "https://[::1]:8443"},
        {"https://[0:0::1]/", "https://[::1]/", "[::1]", "https://[::1]"},
        {"https://[::ffff:127.0.0.1]/", "https://[::ffff:7f00:1]/", "[::ffff:7f00:1]",
         "https://[::ffff:7f00:1]"},
        {"https://[1:2:3:4:5:6:7:8:9]/", nullptr, nullptr, nullptr},
        {"https://[::1/", nullptr, nullptr, nullptr},
        // Dot segments, escapes and case in hosts, international hosts.
        {"https://orvane.app/app/../admin", "https://orvane.app/admin", "orvane.app",
         "https://orvane.app"},
        {"https://orvane.app/a/%2e%2E/b", "https://orvane.app/b", "orvane.app",
         "https://orvane.app"},
        {"https://orv%61ne.app/", "https://orvane.app/", "orvane.app", "https://orvane.app"},
        {"https://ORV%41NE.app/", "https://orvane.app/", "orvane.app", "https://orvane.app"},
        {"https://orvane.app.:443/", "https://orvane.app./", "orvane.app.", "https://orvane.app."},
        {"https://B\xC3\xBC"
         "cher.example/",
         "https://xn--bcher-kva.example/", "xn--bcher-kva.example",
         "https://xn--bcher-kva.example"},
        {"https://xn--bcher-kva.example/", "https://xn--bcher-kva.example/",
         "xn--bcher-kva.example", "https://xn--bcher-kva.example"},
        {"https://a.b.c.xn--pokxncvks/", nullptr, nullptr, nullptr},
        {"https://%EF%BF%BD/", nullptr, nullptr, nullptr},
        {"https://ex%00ample.com/", nullptr, nullptr, nullptr},
        {"https://ex%25ample.com/", nullptr, nullptr, nullptr},
        // A special scheme takes its authority without the slashes, and past extra ones.
        {"https:orvane.app", "https://orvane.app/", "orvane.app", "https://orvane.app"},
        {"https:///orvane.app", "https://orvane.app/", "orvane.app", "https://orvane.app"},
        {"https:\\\\orvane.app\\p", "https://orvane.app/p", "orvane.app", "https://orvane.app"},
        {"https://", nullptr, nullptr, nullptr},
        {"https://:443/", nullptr, nullptr, nullptr},
        // Ports.
        {"https://example.com:443/a?b#c", "https://example.com/a?b#c", "example.com",
         "https://example.com"},
        {"https://example.com:0443/", "https://example.com/", "example.com", "https://example.com"},
        {"http://example.com:443/", "http://example.com:443/", "example.com",
         "http://example.com:443"},
        {"https://example.com:65536/", nullptr, nullptr, nullptr},
        // Blanks, controls and the percent-encode sets of each part.
        {"  https://example.com/\t", "https://example.com/", "example.com", "https://example.com"},
        {"https://h/{{target}}/a b\"<>`", "https://h/%7B%7Btarget%7D%7D/a%20b%22%3C%3E%60", "h",
         "https://h"},
        {"https://h/u?v={{arch}}&w=a b\"<>'`", "https://h/u?v={{arch}}&w=a%20b%22%3C%3E%27`", "h",
         "https://h"},
        {"https://h/p#{x}#y a`", "https://h/p#{x}#y%20a%60", "h", "https://h"},
        {"https://h/\xc3\xa9/a|b/100%/%7e", "https://h/%C3%A9/a|b/100%/%7e", "h", "https://h"},
        {"https://{{target}}/", "https://{{target}}/", "{{target}}", "https://{{target}}"},
        // The bridge's own schemes, and opaque addresses, by the same parser.
        {"brelo://localhost", "brelo://localhost", "localhost", "null"},
        {"ipc://localhost/plugin%3Aa%7Cb", "ipc://localhost/plugin%3Aa%7Cb", "localhost", "null"},
        {"about:blank", "about:blank", "", "null"},
        {"data:text/html,<b>hi</b>", "data:text/html,<b>hi</b>", "", "null"},
        {"blob:https://orvane.app/42", "blob:https://orvane.app/42", "", "https://orvane.app"},
        {"file:///home/u/a.html", "file:///home/u/a.html", "", "null"},
        {"null", nullptr, nullptr, nullptr},
        {"index.html", nullptr, nullptr, nullptr},
        {"", nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto url = parse_url(c.text);
        if (!c.href) {
            EXPECT_FALSE(url.ok()) << url->href();
            continue;
        }
        ASSERT_TRUE(url.ok()) << url.error().message;
        EXPECT_EQ(url->href(), c.href);
        EXPECT_EQ(url->host, c.host);
        EXPECT_EQ(url->origin(), c.origin);
        // What the reader writes reads back the same.
        auto again = parse_url(url->href());
        ASSERT_TRUE(again.ok()) << again.error().message;
        EXPECT_EQ(*again, *url);
    }
}

// International hosts as the web engine reads them: UTS #46 first, then the forbidden code
// points of the mapped host. Each row is a kind of address whose host was once refused or
// read otherwise, or one that must stay refused.
TEST(Url, ReadsInternationalHostsAsTheEngineDoes) {
    struct Case {
        std::string text;
        std::string host;  // empty: refused
    };
    const Case cases[] = {
        // "<", "=" or ">" and U+0338 compose into U+226E, U+2260, U+226F.
        {"https://<\xCC\xB8/", "xn--gdh"},
        {"https://=\xCC\xB8/", "xn--1ch"},
        {"https://>\xCC\xB8/", "xn--hdh"},
        {"https://%3C%CC%B8/", "xn--gdh"},
        // ASCII punctuation in a non-ASCII label: no STD3 rules.
        {"https://a'\xC3\xBC/", "xn--a'-yka"},
        // The bidi rule by bidi class: U+06F3 is a European digit, not right-to-left.
        {"https://16.\xDB\xB3/", "16.xn--gmb"},
        // A deviation character beside a symbol, kept by non-transitional processing.
        {"https://\xC3\x9F\xF0\x9F\x98\x80/", "xn--zca2967w"},
        {"https://\xCF\x82\xF0\x9F\x98\x80/", "xn--3xa4126w"},
        // Hyphens anywhere, and labels longer than 63 bytes.
        {"https://-\xC3\xA9.test/", "xn----bga.test"},
        {"https://\xC3\xA9-.test/", "xn----9fa.test"},
        {"https://ab--\xC3\xA9.test/", "xn--ab---epa.test"},
        {"https://x\xC3\xA9" + std::string(70, 'a') + ".test/",
         "xn--xaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa-bgg.test"},
        {"https://" + std::string(70, 'a') + ".test/", std::string(70, 'a') + ".test"},
        // What stays refused: a host that maps to nothing, a label breaking the bidi rule, and
        // code points that map to forbidden ones.
        {"https://\xC2\xAD/", ""},
        {"https://%C2%AD/", ""},
        {"https://\xD7\x90.1a/", ""},
        {"https://a\xD7\x90/", ""},
        {"https://\xEF\xBC\x83/", ""},  // U+FF03 to "#"
        {"https://\xE2\x84\x80/", ""},  // U+2100 to "a/c"
        {"https://\xEF\xB9\xAB/", ""},  // U+FE6B to "@"
        {"https://a<b/", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        auto url = parse_url(c.text);
        if (c.host.empty()) {
            EXPECT_FALSE(url.ok()) << url->href();
            continue;
        }
        ASSERT_TRUE(url.ok()) << url.error().message;
        EXPECT_EQ(url->host, c.host);
        EXPECT_EQ(url->host_kind, HostKind::Domain);
    }
}

TEST(Url, KnowsWhatKindOfHostItRead) {
    const std::pair<const char*, HostKind> cases[] = {
        {"https://orvane.app/", HostKind::Domain},
        {"https://127.1/", HostKind::Ipv4},
        {"https://[::1]/", HostKind::Ipv6},
        {"ipc://localhost/x", HostKind::Opaque},
        {"sc://", HostKind::Empty},
        {"file:///x", HostKind::Empty},
        {"file://localhost/x", HostKind::Empty},
        {"file://server/share", HostKind::Domain},
        {"about:blank", HostKind::None},
        {"sc:/x", HostKind::None},
    };
    for (const auto& [text, kind] : cases) {
        SCOPED_TRACE(text);
        auto url = parse_url(text);
        ASSERT_TRUE(url.ok());
        EXPECT_EQ(url->host_kind, kind);
        EXPECT_EQ(url->has_host(), kind != HostKind::None);
    }
}

TEST(Url, ResolvesRedirectsAndRelativeAddressesAgainstABase) {
    const Url base = *parse_url("https://orvane.app/downloads/latest.json?x=1#f");
    struct Case {
        const char* text;
        const char* href;
    };
    const Case cases[] = {
        {"/downloads/orvane-2.7.0.tar.gz", "https://orvane.app/downloads/orvane-2.7.0.tar.gz"},
        {"orvane.tar.gz", "https://orvane.app/downloads/orvane.tar.gz"},
        {"../../../x", "https://orvane.app/x"},
        {"?y=2", "https://orvane.app/downloads/latest.json?y=2"},
        {"#g", "https://orvane.app/downloads/latest.json?x=1#g"},
        {"//cdn.orvane.app/a", "https://cdn.orvane.app/a"},
        {"http://other.test/", "http://other.test/"},
        {"", "https://orvane.app/downloads/latest.json?x=1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto url = parse_url(c.text, &base);
        ASSERT_TRUE(url.ok()) << url.error().message;
        EXPECT_EQ(url->href(), c.href);
    }
    const Url opaque = *parse_url("data:text/plain,x");
    EXPECT_FALSE(parse_url("y", &opaque).ok());
}

// ".." never removes a file path's drive letter when it is the only segment left, and only a
// file path's first segment can be one.
TEST(Url, KeepsADriveLetterAgainstDotSegments) {
    struct Case {
        const char* text;
        const char* base;  // nullptr: none
        const char* href;
    };
    const Case cases[] = {
        {"file:///C:/..", nullptr, "file:///C:/"},
        {"file:///C|/../..", nullptr, "file:///C:/"},
        {"file:///C:/a/%2e%2E/..", nullptr, "file:///C:/"},
        {"file:C|/..", nullptr, "file:///C:/"},
        {"file://host/C:/..", nullptr, "file://host/C:/"},
        {"file:///a/C:/..", nullptr, "file:///a/"},
        {"file:///C:a/..", nullptr, "file:///"},
        {"file:///c:/../d:", nullptr, "file:///c:/d:"},
        {"https://h/C:/..", nullptr, "https://h/"},
        {"../../..", "file:///C:/a/b", "file:///C:/"},
        {"/..", "file:///C:/a/b", "file:///C:/"},
        {"x/..", "file:///C:", "file:///C:/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::optional<Url> base;
        if (c.base) base = *parse_url(c.base);
        auto url = parse_url(c.text, base ? &*base : nullptr);
        ASSERT_TRUE(url.ok()) << url.error().message;
        EXPECT_EQ(url->href(), c.href);
    }
}

TEST(Url, SameOriginComparesSchemeHostAndPortOfTupleOrigins) {
    const Url site = *parse_url("https://orvane.app/");
    EXPECT_TRUE(site.same_origin(*parse_url("https://ORVANE.app:443/other?q")));
    EXPECT_TRUE(site.same_origin(*parse_url("https://user:pw@orvane.app/x")));
    EXPECT_FALSE(site.same_origin(*parse_url("http://orvane.app/")));
    EXPECT_FALSE(site.same_origin(*parse_url("https://orvane.app:8443/")));
    EXPECT_FALSE(site.same_origin(*parse_url("https://orvane.app.evil/")));
    EXPECT_TRUE(site.same_origin(*parse_url("blob:https://orvane.app/1")));
    // Opaque origins are never the same, not even as themselves.
    const Url local = *parse_url("brelo://localhost");
    EXPECT_FALSE(local.same_origin(local));
    EXPECT_EQ(parse_url("https://orvane.app/")->effective_port(), 443);
    EXPECT_EQ(parse_url("ipc://localhost/")->effective_port(), std::nullopt);
}

}  // namespace
}  // namespace orvane
