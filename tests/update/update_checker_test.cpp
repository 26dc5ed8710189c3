/*
 * Tests bundle_location_for and make_update_checker. bundle_location_for finds a bundle only for
 * an executable directly inside Contents/MacOS with a named folder above Contents; any other path
 * gives no_extract_path_error. The BuildUpdater fixture builds real files in a canonical temporary
 * folder, including a bundle, a bare bin executable and a folder link, because make_update_checker
 * works with the executable on disk. The checker takes its endpoints, headers, target override and
 * current version from the state. Building it fails when there are no endpoints, when the path
 * goes through a link, or when the executable is missing.
 */
#include "update/update_checker.hpp"

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace orvane::update {
namespace {

TEST(BundleLocation, OnlyAnExecutableInContentsMacOsHasABundle) {
    struct Case {
        std::string_view executable;
        std::optional<std::string_view> bundle;
    };
    const Case cases[] = {
        {"/opt/Orvane.app/Contents/MacOS/orvane", "/opt/Orvane.app"},
        {"/home/u/Apps/Other Name.app/Contents/MacOS/x", "/home/u/Apps/Other Name.app"},
        {"/usr/bin/orvane", std::nullopt},  // a package manager's: never replaced
        {"/opt/Contents/MacOS/sub/orvane", std::nullopt},
        {"/opt/X.app/Contents/MacOSX/orvane", std::nullopt},
        {"/Contents/MacOS/orvane", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.executable);
        auto bundle = bundle_location_for(c.executable);
        if (c.bundle) {
            ASSERT_TRUE(bundle) << bundle.error().message;
            EXPECT_EQ(*bundle, *c.bundle);
        } else {
            ASSERT_FALSE(bundle);
            EXPECT_EQ(bundle.error(), no_extract_path_error());
        }
    }
}

class BuildUpdater : public ::testing::Test {
  protected:
    void SetUp() override {
        // Resolving links in the temporary path itself lets the expected bundle location compare
        // equal to the one the checker derives, and leaves the link made below as the only one.
        root = std::filesystem::canonical(dir.path());
        testing::write_file(root / "Orvane.app/Contents/MacOS/orvane", "");
        testing::write_file(root / "bin/orvane", "");
        // A link back to root, so a path through it reaches the real bundle by way of a linked
        // folder, which must give an Io error.
        std::filesystem::create_directory_symlink(root, root / "link");
        state.settings.endpoints = {*parse_url("https://updates.example/latest.json")};
        state.settings.pubkey = "key";
        state.current_version = *parse_semver("2.6.0");
        state.executable = root / "Orvane.app/Contents/MacOS/orvane";
    }
    testing::TempDir dir;
    std::filesystem::path root;
    UpdateServiceState state;
};

TEST_F(BuildUpdater, TakesTheStateAndFindsTheBundle) {
    state.headers.add("X-Channel", "beta");
    state.target_override = "custom";
    auto checker = make_update_checker(state);
    ASSERT_TRUE(checker) << checker.error().message;
    EXPECT_EQ(checker->bundle_location, root / "Orvane.app");
    EXPECT_EQ(checker->endpoints, state.settings.endpoints);
    EXPECT_EQ(checker->arch, "x86_64");
    EXPECT_EQ(checker->current_version.to_string(), "2.6.0");
    // The lookup uses the lowercase name and still finds the value added as X-Channel, so header
    // names match without regard to case.
    EXPECT_EQ(checker->headers.get("x-channel"), "beta");
    EXPECT_EQ(checker->target_override, "custom");
    EXPECT_FALSE(checker->version_test);
}

TEST_F(BuildUpdater, AnExecutableOutsideABundleHasNoBundleLocation) {
    std::filesystem::create_directories(root / "bin");
    testing::write_file(root / "bin/orvane", "");
    state.executable = root / "bin/orvane";
    auto checker = make_update_checker(state);
    ASSERT_TRUE(checker);
    EXPECT_FALSE(checker->bundle_location);
}

TEST_F(BuildUpdater, FailsWithoutEndpointsOrThroughALink) {
    struct Case {
        const char* what;
        bool endpoints;
        std::filesystem::path executable;
        UpdateErrorKind kind;
    };
    const Case cases[] = {
        {"no endpoints", false, root / "Orvane.app/Contents/MacOS/orvane",
         UpdateErrorKind::NoEndpoints},
        {"a linked folder above the bundle", true, root / "link/Orvane.app/Contents/MacOS/orvane",
         UpdateErrorKind::Io},
        {"a missing executable", true, root / "Orvane.app/Contents/MacOS/gone",
         UpdateErrorKind::Io},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Copies the fixture state so that each case changes only one thing.
        UpdateServiceState s = state;
        if (!c.endpoints) s.settings.endpoints.clear();
        s.executable = c.executable;
        auto checker = make_update_checker(s);
        ASSERT_FALSE(checker);
        EXPECT_EQ(checker.error().kind, c.kind);
    }
}

TEST_F(BuildUpdater, VersionTestIsTheStatesElseDowngradesElseNone) {
    // With allow_downgrades the checker gets a test that accepts a lower version, here 2.5.0
    // against 2.6.0.
    const ReleaseManifest older{*parse_semver("2.5.0"), {}, {}, {}, {}, {}};
    state.settings.allow_downgrades = true;
    auto downgrades = make_update_checker(state);
    ASSERT_TRUE(downgrades);
    ASSERT_TRUE(downgrades->version_test);
    EXPECT_TRUE((*downgrades->version_test)(state.current_version, older));

    state.version_test = std::make_shared<const VersionTest>(
        [](const SemVer&, const ReleaseManifest&) { return false; });
    auto own = make_update_checker(state);
    ASSERT_TRUE(own);
    // A version_test set on the state takes precedence, and the checker holds the same shared
    // object, since shared_ptr equality compares pointers.
    EXPECT_EQ(own->version_test, state.version_test);
}

}  // namespace
}  // namespace orvane::update
