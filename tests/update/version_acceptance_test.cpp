/*
 * Tabulates two acceptance rules: accept_newer_version takes only a version ranking above the
 * current one, and accept_different_version takes any unequal one. The cases pin the ordering. A
 * pre-release ranks below its release, numeric identifiers compare by value and below text ones,
 * and build metadata also counts, with equal values ordered by length.
 */
#include "update/version_acceptance.hpp"

#include <gtest/gtest.h>

namespace orvane::update {
namespace {

// A manifest with only its version set is enough for both rules here.
ReleaseManifest release(std::string_view version) {
    ReleaseManifest m;
    m.version = *parse_semver(version);
    return m;
}

TEST(VersionAcceptance, NewerByDefaultAnyOtherWithDowngrades) {
    struct Case {
        std::string_view current, announced;
        bool newer, different;
    };
    // A lower version such as 2.5.9 passes only the different-version rule, the one downgrades
    // use.
    const Case cases[] = {
        {"2.6.0", "2.6.0", false, false},
        {"2.6.0", "2.6.1", true, true},
        {"2.6.0", "2.5.9", false, true},
        {"2.6.0", "2.6.0+1", true, true},  // build metadata counts
        {"2.6.0+2", "2.6.0+10", true, true},
        {"2.6.0+01", "2.6.0+1", false, true},  // equal in value: the longer ranks higher
        {"2.6.0+1", "2.6.0+01", true, true},
        {"2.6.0+1", "2.6.0+a", true, true},  // digits rank below other identifiers
        {"2.6.0", "2.7.0-beta.1", true, true},
        {"2.7.0", "2.7.0-beta.1", false, true},
        {"2.7.0-beta.2", "2.7.0-beta.10", true, true},
        {"2.7.0-beta", "2.7.0-beta.1", true, true},
        {"2.7.0-alpha", "2.7.0-1", false, true},
        {"2.7.0-1", "2.7.0-alpha", true, true},
        {"2.7.0-bet", "2.7.0-beta", true, true},  // a prefix ranks lower
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.current) + " -> " + std::string(c.announced));
        const auto current = *parse_semver(c.current);
        EXPECT_EQ(accept_newer_version(current, release(c.announced)), c.newer);
        EXPECT_EQ(accept_different_version(current, release(c.announced)), c.different);
    }
}

}  // namespace
}  // namespace orvane::update
