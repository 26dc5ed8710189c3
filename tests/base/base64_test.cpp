#include "base/base64.hpp"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(DecodeBase64, CanonicalTextDecodes) {
    struct Case {
        std::string_view text, bytes;
    };
    const Case cases[] = {
        {"", ""},        {"QQ==", "A"},        {"QUI=", "AB"},
        {"QUJD", "ABC"}, {"QUJDRA==", "ABCD"}, {"+/+/", "\xfb\xff\xbf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto decoded = decode_base64(c.text);
        ASSERT_TRUE(decoded) << decoded.error().message;
        EXPECT_EQ(*decoded, c.bytes);
    }
}

TEST(DecodeBase64, FaultsCarryTheirExactTexts) {
    struct Case {
        std::string_view text, message;
    };
    const Case cases[] = {
        // symbols outside the alphabet, the URL-safe ones among them
        {"QUJD QQ==", "Invalid symbol 32, offset 4."},
        {"-_==", "Invalid symbol 45, offset 0."},
        // padding where none may stand
        {"=QQQ", "Invalid symbol 61, offset 0."},
        {"Q===", "Invalid symbol 61, offset 1."},
        {"QQ=A", "Invalid symbol 61, offset 2."},
        {"QUJDQQ==QQ==", "Invalid symbol 61, offset 6."},
        {"QUJD=", "Invalid symbol 61, offset 4."},
        // a trailing line feed after complete groups is named before an earlier fault
        {"QUJD\n", "Invalid symbol 10, offset 4."},
        {"Q!JD\n", "Invalid symbol 10, offset 4."},
        // a single symbol in the last group
        {"Q", "Invalid input length: 1"},
        {"QUJDR", "Invalid input length: 5"},
        // stray bits in the last symbol
        {"QR==", "Invalid last symbol 82, offset 1."},
        {"QUJ=", "Invalid last symbol 74, offset 2."},
        // missing or short padding
        {"QQ", "Invalid padding"},
        {"QQ=", "Invalid padding"},
        {"QUI", "Invalid padding"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto decoded = decode_base64(c.text);
        ASSERT_FALSE(decoded);
        EXPECT_EQ(decoded.error().message, c.message);
    }
}

}  // namespace
}  // namespace orvane
