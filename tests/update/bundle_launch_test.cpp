/*
 * Tests launch_target, which resolves the executable a bundle's Info.plist names, even after an
 * update changed it or left only a backup. Each case rebuilds the bundle, alters it, and compares
 * either the full path or the exact error.
 */
#include "update/bundle_launch.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "support/temp_dir.hpp"
#include "support/test_bundle.hpp"
#include "update/update_folder.hpp"

namespace orvane::update {
namespace {

namespace fs = std::filesystem;

// What the launcher starts: whatever executable the installed bundle names, after any update.
TEST(LaunchTarget, TheExecutableTheBundleNames) {
    testing::TempDir apps;
    const auto bundle = apps / "Orvane.app";
    const auto plist = bundle / "Contents/Info.plist";
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string expected;  // a path below the bundle, or the error
    };
    // Both a name that climbs out of Contents/MacOS and a missing plist give this one message.
    const std::string names_none = plist.string() + " names no executable under CFBundleExecutable";
    const Case cases[] = {
        {"as installed", [] {}, "Contents/MacOS/orvane"},
        {"another executable after an update",
         [&] { testing::write_file(plist, testing::info_plist("orvane-next")); },
         "Contents/MacOS/orvane-next"},
        {"a name outside Contents/MacOS",
         [&] { testing::write_file(plist, testing::info_plist("../../../bin/sh")); }, names_none},
        {"no Info.plist", [&] { fs::remove(plist); }, names_none},
        {"the bundle missing, its backup beside it",
         [&] {
             // The bundle is moved, under kBackupBundleName, into a sibling folder. The expected
             // path is still below Orvane.app.
             fs::create_directory(apps / "brelo_current_appAAAAAA");
             fs::rename(bundle, apps / "brelo_current_appAAAAAA" / kBackupBundleName);
         },
         "Contents/MacOS/orvane"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(bundle);
        testing::make_bundle(bundle, "orvane", "2.6.0");
        c.arrange();
        auto target = launch_target(bundle);
        if (c.expected.starts_with("Contents/")) {
            ASSERT_TRUE(target) << target.error().message;
            EXPECT_EQ(*target, bundle / c.expected);
            // A successful case also requires that the apps folder holds only Orvane.app, so a
            // backup that was put back leaves nothing beside it.
            EXPECT_EQ(testing::names_with_prefix(apps.path(), ""),
                      std::vector<std::string>{"Orvane.app"});
        } else {
            ASSERT_FALSE(target);
            EXPECT_EQ(target.error().message, c.expected);
        }
    }
}

}  // namespace
}  // namespace orvane::update
