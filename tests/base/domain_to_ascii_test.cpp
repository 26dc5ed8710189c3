#include "base/domain_to_ascii.hpp"

#include <gtest/gtest.h>

namespace orvane {
namespace {

// UTS #46 as the URL Standard asks for it: non-transitional, bidi and joiner checks on, STD3
// rules, hyphen and length checks off. Forbidden code points are the host parser's to refuse.
TEST(DomainToAscii, MapsAsUts46NonTransitionalWithoutHyphenOrLengthChecks) {
    struct Case {
        std::string input;
        const char* ascii;  // nullptr: refused
    };
    const std::string long_label = "x\xC3\xA9" + std::string(70, 'a');
    const Case cases[] = {
        {"EXAMPLE.Com", "example.com"},
        {"B\xC3\xBC"
         "cher.example",
         "xn--bcher-kva.example"},
        {"XN--BCHER-KVA.example", "xn--bcher-kva.example"},
        {"fa\xC3\x9F.de", "xn--fa-hia.de"},  // non-transitional: the sharp s stays
        {"\xEF\xBC\xA7\xEF\xBD\x8F.com", "go.com"},
        {"www.foo\xE3\x80\x82"
         "bar.com",
         "www.foo.bar.com"},
        {"a\xE2\x80\x8B"
         "b.com",
         "ab.com"},  // ignored code point
        {"a..b.", "a..b."},
        {"\xC3\xA9..b", "xn--9ca..b"},  // empty labels are a length check
        // Symbols IDNA2008 disallows and UTS #46 keeps.
        {"\xE2\x98\x83.test", "xn--n3h.test"},
        {"xn--n3h.test", "xn--n3h.test"},
        // No STD3 rules: ASCII punctuation stays, and what maps to it is left to the caller.
        {"a'\xC3\xBC", "xn--a'-yka"},
        {"\xEF\xBC\x83", "#"},
        // No hyphen checks, no length checks.
        {"-x.test", "-x.test"},
        {"ab--c.test", "ab--c.test"},
        {"-\xC3\xA9.test", "xn----bga.test"},
        {"\xC3\xA9-.test", "xn----9fa.test"},
        {"ab--\xC3\xA9.test", "xn--ab---epa.test"},
        {long_label + ".test",
         "xn--xaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa-bgg.test"},
        // The bidi rule applies to every label of a domain with right-to-left text, and only there.
        {"a1.\xD8\xA7", "a1.xn--mgb"},
        {"16.\xDB\xB3", "16.xn--gmb"},  // U+06F3 is a European digit
        {"1\xD8\xA7.test", nullptr},
        {"1.\xD8\xA7", nullptr},
        {"\xD7\x90.a-", nullptr},
        {"\xE2\x98\x83.\xD8\xA7", nullptr},
        // Joiners, a leading mark, broken A-labels, empty results.
        {"a\xE2\x80\x8D"
         "b.test",
         nullptr},
        {"xn--ab-m1t.test", nullptr},  // the same joiner, encoded
        {"\xCC\x81"
         "a.test",
         nullptr},
        {"xn--a.com", nullptr},
        {"a.b.c.xn--pokxncvks", nullptr},
        {"\xEF\xBF\xBD", nullptr},
        {"\xC2\xAD", nullptr},  // maps to nothing
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.input));
        auto ascii = domain_to_ascii(c.input);
        if (!c.ascii) {
            EXPECT_FALSE(ascii.ok()) << *ascii;
            continue;
        }
        ASSERT_TRUE(ascii.ok()) << ascii.error().message;
        EXPECT_EQ(*ascii, c.ascii);
    }
}

}  // namespace
}  // namespace orvane
