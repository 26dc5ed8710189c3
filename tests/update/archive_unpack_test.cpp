#include "update/archive_unpack.hpp"

#include <archive_entry.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/tar_builder.hpp"
#include "support/temp_dir.hpp"
#include "support/test_bundle.hpp"

namespace orvane::update {
namespace {

using testing::TarBuilder;

struct stat stat_of(const std::filesystem::path& path) {
    struct stat st {};
    lstat(path.c_str(), &st);
    return st;
}

TEST(UnpackBundleArchive, TheTopFolderBecomesTheDestination) {
    testing::TempDir dir;
    const auto out = dir / "out";
    std::filesystem::create_directory(out);
    auto archive = TarBuilder()
                       .dir("Other.app/", 0755)
                       .dir("Other.app/Contents/", 0750)
                       .file("Other.app/Contents/MacOS/orvane", "#!/bin/sh\n", 0755, 1600000000)
                       .file("Other.app/Contents/Resources/data", "private", 0600)
                       .dir("Other.app/Contents/Locked/", 0555)
                       .file("Other.app/Contents/Locked/inside", "x", 0444)
                       .symlink("Other.app/Contents/Current", "Resources")
                       .hardlink("Other.app/Contents/MacOS/twin", "Other.app/Contents/MacOS/orvane")
                       .gzip();
    auto status = unpack_bundle_archive(archive, out);
    ASSERT_TRUE(status) << status.error().message;

    EXPECT_EQ(stat_of(out).st_mode & 0777, 0755u);
    EXPECT_EQ(stat_of(out / "Contents").st_mode & 0777, 0750u);
    auto exe = stat_of(out / "Contents/MacOS/orvane");
    EXPECT_EQ(exe.st_mode & 0777, 0755u);
    EXPECT_EQ(exe.st_mtime, 1600000000);
    EXPECT_EQ(exe.st_nlink, 2u);
    EXPECT_EQ(stat_of(out / "Contents/Resources/data").st_mode & 0777, 0600u);
    EXPECT_EQ(stat_of(out / "Contents/Locked").st_mode & 0777, 0555u);
    EXPECT_EQ(testing::read_file(out / "Contents/Locked/inside"), "x");
    EXPECT_EQ(std::filesystem::read_symlink(out / "Contents/Current"), "Resources");
    EXPECT_FALSE(std::filesystem::exists(out / "Other.app"));
}

TEST(UnpackBundleArchive, LeadingDotFoldersAndAMissingTopEntry) {
    testing::TempDir dir;
    const auto out = dir / "out";
    mkdir(out.c_str(), 0700);
    auto archive = TarBuilder().file("./X.app/Contents/Info.plist", "plist").gzip();
    ASSERT_TRUE(unpack_bundle_archive(archive, out));
    EXPECT_EQ(testing::read_file(out / "Contents/Info.plist"), "plist");
    // Without an entry of its own the bundle folder gets an ordinary mode, not the private one.
    EXPECT_EQ(stat_of(out).st_mode & 0777, 0755u);
}

TEST(UnpackBundleArchive, RefusesEntriesThatReachOutOrAreNotFiles) {
    struct Case {
        const char* what;
        TarBuilder archive;
    };
    const Case cases[] = {
        {"a \"..\" component", TarBuilder().dir("X.app/").file("X.app/../../escape", "x")},
        {"\"..\" as the top folder", TarBuilder().file("../escape", "x")},
        {"an absolute path", TarBuilder().file("/tmp/orvane-absolute-entry", "x")},
        {"a fifo", TarBuilder().dir("X.app/").special("X.app/fifo", AE_IFIFO)},
        {"a character device", TarBuilder().special("X.app/null", AE_IFCHR)},
        {"a block device", TarBuilder().special("X.app/disk", AE_IFBLK)},
        {"a file through a link",
         TarBuilder().symlink("X.app/link", "..").file("X.app/link/escape", "x")},
        {"a file over a link",
         TarBuilder().symlink("X.app/link", "../escape").file("X.app/link", "x")},
        {"a folder over a link", TarBuilder().symlink("X.app/link", "..").dir("X.app/link/")},
        {"a hard link out", TarBuilder().dir("X.app/").hardlink("X.app/h", "X.app/../../escape")},
        {"a hard link through a link",
         TarBuilder().symlink("X.app/link", "..").hardlink("X.app/h", "X.app/link/escape")},
        {"a file at the top level", TarBuilder().file("README", "x")},
        {"a file over a folder", TarBuilder().dir("X.app/Contents/").file("X.app/Contents", "x")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempDir dir;
        const auto out = dir / "a/b/out";
        std::filesystem::create_directories(out);
        testing::write_file(dir / "a/escape", "outside");
        auto status = unpack_bundle_archive(c.archive.gzip(), out);
        ASSERT_FALSE(status);
        EXPECT_NE(status.error().message.find("refused archive entry"), std::string::npos)
            << status.error().message;
        EXPECT_EQ(testing::read_file(dir / "a/escape"), "outside");
        EXPECT_FALSE(std::filesystem::exists(dir / "a/b/escape"));
        EXPECT_FALSE(std::filesystem::exists("/tmp/orvane-absolute-entry"));
    }
}

TEST(UnpackBundleArchive, CorruptArchivesFail) {
    testing::TempDir dir;
    auto good = TarBuilder().file("X.app/Contents/Info.plist", std::string(5000, 'p')).gzip();
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    std::vector<uint8_t> garbage = {'n', 'o', 't', ' ', 'g', 'z', 'i', 'p'};
    for (const auto& bytes : {cut, garbage, std::vector<uint8_t>{}}) {
        EXPECT_FALSE(unpack_bundle_archive(bytes, dir.path()));
    }
}

}  // namespace
}  // namespace orvane::update
