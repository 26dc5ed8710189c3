/*
 * Tests parse_semver's strict grammar and two orders: precedence, which ignores build metadata,
 * and the total order, where build metadata breaks ties.
 */
#include "base/semver.hpp"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(SemVer, ParsesTheCanonicalFormAndRefusesTheRest) {
    auto v = parse_semver("2.6.0-beta.1+exp.sha.5114f85");
    ASSERT_TRUE(v.ok());
    EXPECT_EQ(v->major, 2u);
    EXPECT_EQ(v->pre, (std::vector<std::string>{"beta", "1"}));
    EXPECT_EQ(v->build, (std::vector<std::string>{"exp", "sha", "5114f85"}));
    EXPECT_EQ(v->to_string(), "2.6.0-beta.1+exp.sha.5114f85");
    // Refused: too few or too many numeric parts, leading zeros in numbers or numeric pre-release
    // identifiers, empty identifiers, a v prefix, non-ASCII, a major of 2^64 and a leading blank.
    for (const char* bad :
         {"", "2", "2.6", "2.6.0.1", "02.6.0", "2.6.0-", "2.6.0-01", "2.6.0+", "2.6.0-a..b",
          "v2.6.0", "2.6.0-é", "18446744073709551616.0.0", " 2.6.0"}) {
        EXPECT_FALSE(parse_semver(bad).ok()) << bad;
    }
    // Leading zeros are allowed in build identifiers, unlike pre-release ones.
    EXPECT_TRUE(parse_semver("1.0.0+001").ok());
}

TEST(SemVer, OrdersByPrecedenceThenBuildMetadata) {
    // Ascending by precedence, as semver.org lists it.
    const char* ordered[] = {"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta",
                             "1.0.0-beta",  "1.0.0-beta.2",  "1.0.0-beta.11",
                             "1.0.0-rc.1",  "1.0.0",         "1.0.1",
                             "1.1.0",       "2.0.0",         "10.0.0"};
    // Only adjacent pairs are compared.
    for (size_t i = 0; i + 1 < std::size(ordered); ++i) {
        auto a = *parse_semver(ordered[i]), b = *parse_semver(ordered[i + 1]);
        EXPECT_TRUE(compare_precedence(a, b) < 0) << ordered[i] << " < " << ordered[i + 1];
    }
    auto plain = *parse_semver("2.6.0"), built = *parse_semver("2.6.0+build.1");
    EXPECT_TRUE(compare_precedence(plain, built) == 0);
    EXPECT_TRUE(compare_total(plain, built) < 0);
    EXPECT_FALSE(plain == built);
    // Numeric build identifiers compare as numbers, so 2 comes before 10, where text order would
    // put "10" first.
    EXPECT_TRUE(compare_total(*parse_semver("1.0.0+2"), *parse_semver("1.0.0+10")) < 0);
}

}  // namespace
}  // namespace orvane
