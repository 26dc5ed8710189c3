#include "base/domain_to_ascii.hpp"

#include <gtest/gtest.h>

namespace orvane {
namespace {

// UTS #46 as the URL Standard asks for it, and the few places where libidn2 is stricter: there
// the domain is refused, never mapped to another.
TEST(DomainToAscii, MapsAsUts46NonTransitionalWithoutHyphenOrLengthChecks) {
    struct Case {
        std::string input;
        const char* ascii;  // nullptr: refused
    };
    const std::string long_label = "\xC3\xA9" + std::string(70, 'a');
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
        // Symbols IDNA2008 disallows and UTS #46 keeps.
        {"\xE2\x98\x83.test", "xn--n3h.test"},
        {"xn--n3h.test", "xn--n3h.test"},
        // No hyphen check for ASCII labels.
        {"-x.test", "-x.test"},
        {"ab--c.test", "ab--c.test"},
        // Checks UTS #46 keeps: joiners, a leading mark, bidi, broken A-labels, empty results.
        {"a\xE2\x80\x8D"
         "b.test",
         nullptr},
        {"\xCC\x81"
         "a.test",
         nullptr},
        {"1\xD8\xA7.test", nullptr},
        {"a1.\xD8\xA7", "a1.xn--mgb"},
        {"1.\xD8\xA7", nullptr},  // an ASCII label breaking the bidi rule in a bidi domain
        {"xn--a.com", nullptr},
        {"a.b.c.xn--pokxncvks", nullptr},
        {"\xEF\xBF\xBD", nullptr},
        {"\xC2\xAD", nullptr},  // maps to nothing
        {"", nullptr},
        // Where libidn2 is stricter than UTS #46.
        {"-\xC3\xA9.test", nullptr},
        {long_label + ".test", nullptr},
        {"\xE2\x98\x83.\xD8\xA7", nullptr},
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
