/*
 * Tests check_signed_version, which compares the version field of a signature's trusted comment
 * with the version the update endpoint announced. Fields are tab separated, and only the first
 * field that starts exactly with "version:" counts. A leading v is ignored for parsable versions,
 * but build metadata and pre-release parts must match, and unparsable versions must be the same
 * text. A mismatch fails whatever require says, an empty value is a mismatch, and a missing field
 * fails only when require is set.
 */
#include "update/signed_version.hpp"

#include <gtest/gtest.h>

namespace orvane::update {
namespace {

TEST(CheckSignedVersion, FirstVersionFieldAgainstTheAnnouncedVersion) {
    enum Outcome { Pass, Mismatch, Missing };
    struct Case {
        std::string_view comment, announced;
        bool require;
        Outcome outcome;
    };
    const Case cases[] = {
        {"timestamp:1700000000\tfile:Orvane.app.tar.gz", "2.7.0", false, Pass},
        {"timestamp:1700000000\tfile:Orvane.app.tar.gz", "2.7.0", true, Missing},
        {"version:2.7.0", "2.7.0", true, Pass},
        {"version:v2.7.0", "2.7.0", false, Pass},
        {"timestamp:1\tversion:2.7.0\tfile:a", "v2.7.0", true, Pass},
        {"version:2.7.0+1", "2.7.0", false, Mismatch},  // build metadata counts
        {"version:2.7.0-beta.1", "2.7.0", false, Mismatch},
        {"version:2.8.0", "2.7.0", false, Mismatch},  // with the switch off, too
        {"version:2.7.0\tversion:2.8.0", "2.7.0", false, Pass},
        {"version:2.8.0\tversion:2.7.0", "2.7.0", false, Mismatch},
        {"version:", "2.7.0", false, Mismatch},
        {"version:nightly", "nightly", false, Pass},  // unparsable on both sides: same text
        {"version:nightly", "vnightly", false, Mismatch},
        {"xversion:2.8.0", "2.7.0", false, Pass},  // not a version field
    };
    // Pass needs a success. The two failures are told apart here only by kind; their wording is
    // pinned by the next test.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.comment) + " / " + std::string(c.announced));
        auto status = check_signed_version(c.comment, c.announced, c.require);
        if (c.outcome == Pass) {
            EXPECT_TRUE(status) << status.error().message;
            continue;
        }
        ASSERT_FALSE(status);
        EXPECT_EQ(status.error().kind, c.outcome == Mismatch
                                           ? UpdateErrorKind::SignedVersionMismatch
                                           : UpdateErrorKind::SignedVersionMissing);
    }
}

TEST(CheckSignedVersion, MessagesNameSignedThenAnnouncedVersion) {
    // The messages are compared verbatim, with the signed version named before the announced one,
    // so any rewording must change this test too.
    auto mismatch = check_signed_version("version:2.7.0+1", "2.7.0", false);
    ASSERT_FALSE(mismatch);
    EXPECT_EQ(mismatch.error().message,
              "The update was signed for version 2.7.0+1 but the update endpoint announced "
              "version 2.7.0. The endpoint response may have been tampered with to force "
              "installing a different release.");
    auto missing = check_signed_version("timestamp:1", "2.7.0", true);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message,
              "The update signature does not specify the version it was signed for, which "
              "`requireSignedVersion` requires. Re-sign and re-publish this release, or disable "
              "`requireSignedVersion`.");
}

}  // namespace
}  // namespace orvane::update
