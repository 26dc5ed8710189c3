/*
 * Tests compile_glob and the matcher it returns. Patterns match whole labels by Unicode scalar
 * values, with no escapes, case folding or normalisation, while broken UTF-8 in a label is read
 * one byte at a time. Further tests show which patterns are refused, the tokens and flags a
 * compiled pattern records, and that long labels against many stars still finish.
 */
#include "base/glob.hpp"

#include <gtest/gtest.h>

#include <string>

namespace orvane {
namespace {

TEST(Glob, MatchesWholeLabelsByScalarValues) {
    struct Case {
        std::string_view pattern;
        std::string_view label;
        bool matches;
    };
    const Case cases[] = {
        {"main", "main", true},
        {"main", "Main", false},
        {"main", "mains", false},
        {"main", "mai", false},
        {"main", "", false},
        {"", "", true},
        {"", "a", false},
        {"?", "a", true},
        {"?", "/", true},
        {"?", "\xC3\xA9", true},  // one character of two bytes
        {"?", "", false},
        {"?", "ab", false},
        {"*", "", true},
        {"*", "a/b", true},
        {"*", ".hidden", true},
        {"a*b*c", "abc", true},
        {"a*b*c", "aXbYc", true},
        {"a*b*c", "abcbc", true},
        {"a*b*c", "acb", false},
        {"*.txt", "a/b.txt", true},
        {".*", ".x", true},
        {"**", "", true},
        {"**", "a/b/c", true},
        {"a/**/b", "a/b", true},
        {"a/**/b", "a/x/b", true},
        {"a/**/b", "a/x/y/b", true},
        {"a/**/b", "a/xb", false},
        {"a/**/b", "ab", false},
        {"**/x", "x", true},
        {"**/x", "a/b/x", true},
        {"**/x", "ax", false},
        {"x/**", "x/", true},
        {"x/**", "x/a/b", true},
        {"x/**", "x", false},
        {"[abc]", "b", true},
        {"[abc]", "d", false},
        {"[a-c]x", "bx", true},
        {"[a-c]x", "dx", false},
        {"[!a-c]", "d", true},
        {"[!a-c]", "b", false},
        {"[!a-c]", "\xC3\xA9", true},
        {"[]]", "]", true},
        {"[!]]", "a", true},
        {"[!]]", "]", false},
        {"[]-a]", "^", true},  // "]" to "a" holds "^"
        {"[a-]", "-", true},
        {"[a-]", "b", false},
        {"[-a]", "-", true},
        {"[z-a]", "m", false},
        {"[\xC3\xA9-\xC3\xAA]", "\xC3\xAA", true},
        {"[\xC3\xA9-\xC3\xAA]", "e", false},
        {"[*?]", "*", true},
        {"[*?]", "a", false},
        {"[[]", "[", true},
        {"a\\*", "a\\bc", true},  // no escapes: the backslash is a literal
        {"MAIN", "main", false},
        {"\xC3\xA9", "e\xCC\x81", false},  // no normalisation either
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " vs " + std::string(c.label));
        auto glob = compile_glob(c.pattern);
        // Every table pattern must compile; a refusal fails the row before any matching.
        ASSERT_TRUE(glob.ok()) << glob.error().message;
        EXPECT_EQ(glob->matches(c.label), c.matches);
    }
}

TEST(Glob, ReadsBrokenUtf8InLabelsByteByByteAndNeverAsACharacter) {
    struct Case {
        std::string_view pattern;
        std::string_view label;
        bool matches;
    };
    const Case cases[] = {
        {"?", "\xFF", true},
        {"[!a]", "\xFF", true},
        {"[\x01-\xF4\x8F\xBF\xBF]", "\xFF", false},  // a set of every scalar value
        {"*", "ma\xFFin", true},
        {"main", "ma\xFFin", false},
        {"?", "\xC3", true},  // an é cut off after its first byte
        {"\xC3\xA9", "\xC3", false},
        {"?", "\xE9", true},  // Latin-1 é is not é
        {"\xC3\xA9", "\xE9", false},
        {"??", "\xC0\xAF", true},  // overlong "/": two bytes, neither of them "/"
        {"?", "\xC0\xAF", false},
        {"*/", "\xC0\xAF", false},
        {"**/x", "a\xC0\xAFx", false},
    };
    // PrintToString escapes the raw bytes, so the trace stays readable for invalid UTF-8.
    for (const auto& c : cases) {
        SCOPED_TRACE(
            testing::PrintToString(std::string(c.pattern) + " vs " + std::string(c.label)));
        auto glob = compile_glob(c.pattern);
        ASSERT_TRUE(glob.ok()) << glob.error().message;
        EXPECT_EQ(glob->matches(c.label), c.matches);
    }
}

TEST(Glob, RefusesMalformedPatterns) {
    // Refused: three stars, ** that is not a whole segment on its own, unclosed sets (including []
    // and [!], whose ] is a member), and invalid UTF-8 in the pattern itself. Only the message
    // prefix is checked.
    for (const std::string_view pattern : {"***", "a***", "a**", "**a", "a/**b", "a**/b", "[",
                                           "[abc", "[]", "[!]", "[!", "a[b-", "\xFF", "ma\xC3"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(pattern)));
        auto glob = compile_glob(pattern);
        ASSERT_FALSE(glob.ok());
        EXPECT_NE(glob.error().message.find("invalid glob pattern"), std::string::npos);
    }
}

TEST(Glob, RecordsTokensAndFlags) {
    auto main = compile_glob("main");
    ASSERT_TRUE(main.ok());
    // One literal token per character, stored as a scalar value.
    ASSERT_EQ(main->tokens.size(), 4u);
    EXPECT_EQ(main->tokens[0].kind, GlobToken::Kind::Literal);
    EXPECT_EQ(main->tokens[3].literal, U'n');
    EXPECT_FALSE(main->recursive);
    EXPECT_FALSE(main->has_wildcards);
    EXPECT_EQ(main->source, "main");

    // The first ] is a member, so the set has two ranges: ] on its own, then a to c.
    auto set = compile_glob("[!]a-c]");
    ASSERT_TRUE(set.ok());
    ASSERT_EQ(set->tokens.size(), 1u);
    EXPECT_EQ(set->tokens[0].kind, GlobToken::Kind::NegatedSet);
    ASSERT_EQ(set->tokens[0].ranges.size(), 2u);
    EXPECT_EQ(set->tokens[0].ranges[0].first, U']');
    EXPECT_EQ(set->tokens[0].ranges[1].last, U'c');
    // A set counts as a wildcard but not as recursion; only ** sets recursive.
    EXPECT_TRUE(set->has_wildcards);
    EXPECT_FALSE(set->recursive);

    auto recursive = compile_glob("a/**/b");
    ASSERT_TRUE(recursive.ok());
    EXPECT_TRUE(recursive->recursive);
    EXPECT_TRUE(recursive->has_wildcards);
}

TEST(Glob, LongLabelsAgainstManyStarsEndWithoutBacktracking) {
    // A backtracking matcher takes time exponential in the number of stars here.
    const std::string label(20000, 'a');
    auto stars = compile_glob("*a*a*a*a*a*a*a*a*a*a*b");
    ASSERT_TRUE(stars.ok());
    // The label has no b, so there can be no match. The test asks that the answer come back at
    // all, and then that adding the b turns it true.
    EXPECT_FALSE(stars->matches(label));
    EXPECT_TRUE(stars->matches(label + "b"));

    auto recursive = compile_glob("**/**/**/x");
    ASSERT_TRUE(recursive.ok());
    std::string path;
    // 5000 "ab/" segments ahead of the last one, so the three ** segments have many ways to split
    // the path.
    for (int i = 0; i < 5000; ++i)
        path += "ab/";
    EXPECT_TRUE(recursive->matches(path + "x"));
    EXPECT_FALSE(recursive->matches(path + "y"));
}

}  // namespace
}  // namespace orvane
