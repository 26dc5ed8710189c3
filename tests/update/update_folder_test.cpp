#include "update/update_folder.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "support/temp_dir.hpp"
#include "support/test_bundle.hpp"

namespace orvane::update {
namespace {

namespace fs = std::filesystem;

void make_tree(const fs::path& folder) {
    testing::make_bundle(folder / "current_app", "orvane", "2.6.0");
    // An unpacked bundle may hold folders that do not let anyone write into them.
    testing::write_file(folder / "current_app/Contents/Locked/inside", "x");
    fs::permissions(folder / "current_app/Contents/Locked", fs::perms(0555));
    fs::create_directory_symlink("/", folder / "current_app/Contents/root");
}

TEST(UpdateFolder, IsFreshPrivateAndGoesWithEverythingInIt) {
    testing::TempDir temp;
    fs::path kept;
    {
        auto folder = UpdateFolder::make(temp.path(), kExtractionFolderPrefix);
        ASSERT_TRUE(folder) << folder.error().message;
        kept = folder->path();
        EXPECT_EQ(kept.parent_path(), temp.path());
        const std::string name = kept.filename().string();
        EXPECT_EQ(name.size(), kExtractionFolderPrefix.size() + 6);
        EXPECT_TRUE(name.starts_with(kExtractionFolderPrefix));
        struct stat st;
        ASSERT_EQ(stat(kept.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        make_tree(kept);

        auto other = UpdateFolder::make(temp.path(), kExtractionFolderPrefix);
        ASSERT_TRUE(other);
        EXPECT_NE(other->path(), kept);
        // A folder in use is not a leftover.
        remove_update_leftovers(temp.path());
        EXPECT_TRUE(fs::exists(kept / "current_app/Contents/Info.plist"));
    }
    EXPECT_EQ(testing::names_with_prefix(temp.path(), ""), std::vector<std::string>{});
    // The link inside was removed, not followed.
    EXPECT_TRUE(fs::exists("/bin/sh"));
}

TEST(RemoveUpdateLeftovers, RemovesOnlyWhatAnUpdateOfOursLeft) {
    testing::TempDir temp;
    const std::vector<std::string> ours = {"brelo_current_appAb3xYz", "brelo_updated_app000000",
                                           "brelo_download_appQwErTy"};
    for (const auto& name : ours)
        make_tree(temp / name);
    const std::vector<std::string> others = {
        "brelo_updated_app",          // no suffix
        "brelo_updated_appAB12",      // a short one
        "brelo_updated_appABCDEFG",   // a long one
        "brelo_updated_appAB-12_",    // characters outside the set
        "orvane_updated_appABCDEF",   // another prefix
        "my_brelo_updated_appABCDEF"  // the prefix not at the start
    };
    for (const auto& name : others)
        make_tree(temp / name);
    // A file and a link named like ours are not folders of ours.
    testing::write_file(temp / "brelo_updated_appFILE00", "a file");
    testing::TempDir elsewhere;
    testing::write_file(elsewhere / "precious", "keep");
    fs::create_directory_symlink(elsewhere.path(), temp / "brelo_updated_appLINK00");

    remove_update_leftovers(temp.path());

    std::vector<std::string> expected = others;
    expected.push_back("brelo_updated_appFILE00");
    expected.push_back("brelo_updated_appLINK00");
    std::sort(expected.begin(), expected.end());
    auto left = testing::names_with_prefix(temp.path(), "");
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, expected);
    EXPECT_EQ(testing::read_file(elsewhere / "precious"), "keep");
}

TEST(RemoveUpdateLeftovers, LeavesAnotherUsersFolders) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to make a folder of another user";
    testing::TempDir temp;
    make_tree(temp / "brelo_updated_appOTHER0");
    ASSERT_EQ(lchown((temp / "brelo_updated_appOTHER0").c_str(), 65534, 65534), 0);
    remove_update_leftovers(temp.path());
    EXPECT_TRUE(fs::exists(temp / "brelo_updated_appOTHER0/current_app/Contents/Info.plist"));
}

TEST(RemoveUpdateLeftovers, AMissingFolderIsNothingToDo) {
    testing::TempDir temp;
    remove_update_leftovers(temp / "missing");
    SUCCEED();
}

// A move without an atomic exchange cut off between its two renames leaves the old bundle in a
// backup folder beside the bundle's place, and no bundle: the next start puts it back.
TEST(SettleBundleBackups, PutsTheOldBundleBackWhenTheBundleIsMissing) {
    struct Case {
        const char* what;
        bool bundle_there;
        BackupsLeft left;
        bool backup_stays;
    };
    const Case cases[] = {
        {"the bundle missing, at the program's start", false, BackupsLeft::Removed, false},
        {"the bundle missing, at the launcher's start", false, BackupsLeft::Left, false},
        {"the bundle there, at the program's start", true, BackupsLeft::Removed, false},
        {"the bundle there, at the launcher's start", true, BackupsLeft::Left, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempDir apps;
        const auto bundle = apps / "Orvane.app";
        testing::make_bundle(apps / "brelo_current_appAb3xYz" / kBackupBundleName, "orvane",
                             "2.6.0");
        const auto old =
            testing::snapshot_tree(apps / "brelo_current_appAb3xYz" / kBackupBundleName);
        if (c.bundle_there) testing::make_bundle(bundle, "orvane", "2.7.0");
        // One of a running update is held, and stays whatever becomes of the bundle.
        auto running = UpdateFolder::make(apps.path(), kBackupFolderPrefix);
        ASSERT_TRUE(running);
        make_tree(running->path());

        settle_bundle_backups(bundle, c.left);

        EXPECT_EQ(testing::read_file(bundle / "Contents/Resources/version.txt"),
                  c.bundle_there ? "2.7.0" : "2.6.0");
        if (!c.bundle_there) {
            EXPECT_EQ(testing::snapshot_tree(bundle), old);
        }
        EXPECT_EQ(fs::exists(apps / "brelo_current_appAb3xYz"), c.backup_stays);
        EXPECT_TRUE(fs::exists(running->path() / "current_app/Contents/Info.plist"));
    }
}

}  // namespace
}  // namespace orvane::update
