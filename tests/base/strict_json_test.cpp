/*
 * Tests parse_json_strict. Duplicate member names are errors within any one object, however deep,
 * but never across objects. Malformed input, trailing data and nesting past a limit are refused,
 * while surrounding whitespace is accepted.
 */
#include "base/strict_json.hpp"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(StrictJson, RefusesDuplicateMembersAtAnyDepthButNotAcrossObjects) {
    struct Case {
        const char* text;
        const char* error;  // nullptr: accepted
    };
    // Each object keeps its own set of names, so the same name in sibling, nested or parent
    // objects is allowed.
    const Case cases[] = {
        {R"({"a":1,"b":2})", nullptr},
        {R"({"a":1,"a":2})", "duplicate field `a`"},
        {R"({"x":{"a":1,"a":2}})", "duplicate field `a`"},
        {R"([{"a":1},{"a":2}])", nullptr},
        {R"({"a":{"a":1}})", nullptr},
        {R"({"a":[{"b":1}],"b":{"b":2}})", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = parse_json_strict(c.text);
        if (c.error) {
            ASSERT_FALSE(parsed.ok());
            EXPECT_EQ(parsed.error().message, c.error);
        } else {
            EXPECT_TRUE(parsed.ok()) << parsed.error().message;
        }
    }
}

TEST(StrictJson, RefusesSyntaxErrorsTrailingDataAndDeepNesting) {
    EXPECT_FALSE(parse_json_strict("{").ok());
    EXPECT_FALSE(parse_json_strict("{} x").ok());
    EXPECT_TRUE(parse_json_strict(" {}\n").ok());
    // 128 levels of arrays still parse, while 100000 levels end with the limit's own message
    // rather than a failure of the process.
    EXPECT_TRUE(parse_json_strict(std::string(128, '[') + std::string(128, ']')).ok());
    auto deep = parse_json_strict(std::string(100000, '[') + std::string(100000, ']'));
    ASSERT_FALSE(deep.ok());
    EXPECT_EQ(deep.error().message, "recursion limit exceeded");
}

}  // namespace
}  // namespace orvane
