/*
 * Tests unpack_bundle_archive, which takes a gzip-compressed tar, as bytes or as a file path,
 * holding one top folder and writes that folder's contents into an existing destination.
 * TarBuilder assembles the archives in memory, and TempDir gives each case a fresh folder.
 * lstat-based checks then confirm modes, times, links and contents. Refusal cases place a file
 * where an escaping entry would land and check that it is untouched, so a refusal that still wrote
 * outside is caught. Most error messages are compared as exact text, so rewording them in the
 * unpacker breaks these tests.
 */
#include "update/archive_unpack.hpp"

#include <archive_entry.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>

#include "support/subprocess.hpp"
#include "support/tar_builder.hpp"
#include "support/temp_dir.hpp"
#include "support/test_bundle.hpp"

namespace orvane::update {
namespace {

using testing::TarBuilder;

// lstat describes a symlink itself, not its target. A failed call leaves the zeroed struct, so a
// check on a missing path fails on mode 0 rather than crashing.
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

    // The destination takes the 0755 of the Other.app/ entry, because the top folder is mapped
    // onto out itself.
    EXPECT_EQ(stat_of(out).st_mode & 0777, 0755u);
    EXPECT_EQ(stat_of(out / "Contents").st_mode & 0777, 0750u);
    auto exe = stat_of(out / "Contents/MacOS/orvane");
    EXPECT_EQ(exe.st_mode & 0777, 0755u);
    EXPECT_EQ(exe.st_mtime, 1600000000);
    // Two links, since the hard link twin names the same inode as orvane.
    EXPECT_EQ(exe.st_nlink, 2u);
    EXPECT_EQ(stat_of(out / "Contents/Resources/data").st_mode & 0777, 0600u);
    // Together with the next check, this requires that a folder given 0555 still receives the file
    // listed after it.
    EXPECT_EQ(stat_of(out / "Contents/Locked").st_mode & 0777, 0555u);
    EXPECT_EQ(testing::read_file(out / "Contents/Locked/inside"), "x");
    EXPECT_EQ(std::filesystem::read_symlink(out / "Contents/Current"), "Resources");
    EXPECT_FALSE(std::filesystem::exists(out / "Other.app"));
}

TEST(UnpackBundleArchive, LeadingDotFoldersAndAMissingTopEntry) {
    testing::TempDir dir;
    const auto out = dir / "out";
    mkdir(out.c_str(), 0700);
    // The leading ./ is stripped, so X.app is taken as the top folder, known only from the path of
    // a file inside it.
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
    // Each case holds one entry that must be refused on its own. The link cases first lay a
    // symlink and then write through or over it with names that hold no "..", so refusing them
    // depends on what already lies on disk.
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
        // Nested two levels down so that ../.. from out lands at dir/a/escape and .. at
        // dir/a/b/escape; the checks at the end cover both.
        const auto out = dir / "a/b/out";
        std::filesystem::create_directories(out);
        // This file sits where X.app/../../escape would land, and it must still read "outside"
        // afterwards.
        testing::write_file(dir / "a/escape", "outside");
        auto status = unpack_bundle_archive(c.archive.gzip(), out);
        ASSERT_FALSE(status);
        EXPECT_NE(status.error().message.find("refused archive entry"), std::string::npos)
            << status.error().message;
        EXPECT_EQ(testing::read_file(dir / "a/escape"), "outside");
        EXPECT_FALSE(std::filesystem::exists(dir / "a/b/escape"));
        // An absolute entry would be written at its own path, so that path must not exist.
        EXPECT_FALSE(std::filesystem::exists("/tmp/orvane-absolute-entry"));
    }
}

// Anything but one bundle under one top folder, in a gzip-compressed tar, is refused whole.
TEST(UnpackBundleArchive, RefusesWhatIsNotOneGzippedBundle) {
    // X.app followed by 129 /d components, a path 129 folders below the top that must be refused
    // as too deep.
    std::string deep = "X.app";
    for (int i = 0; i < 129; ++i)
        deep += "/d";
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string message;
    };
    // The error names the entry that first broke a rule. For example, it names B.app/ and not
    // A.app/, because A.app was the top folder seen first.
    const Case cases[] = {
        {"two top folders",
         TarBuilder()
             .dir("A.app/")
             .file("A.app/one", "1")
             .dir("B.app/")
             .file("B.app/two", "2")
             .gzip(),
         "refused archive entry `B.app/`: the archive has more than one top folder"},
        {"a second top folder named only by a file inside it",
         TarBuilder().file("A.app/one", "1").file("B.app/two", "2").gzip(),
         "refused archive entry `B.app/two`: the archive has more than one top folder"},
        {"an uncompressed tar",
         TarBuilder().dir("X.app/").file("X.app/Contents/Info.plist", "plist").tar(),
         "the archive is not gzip-compressed"},
        {"an empty archive", TarBuilder().gzip(), "the archive holds no bundle"},
        {"only the archive's own root", TarBuilder().dir("./").gzip(),
         "the archive holds no bundle"},
        {"a README and nothing else", TarBuilder().file("README", "read me").gzip(),
         "refused archive entry `README`: it is not inside the top folder"},
        {"a file given twice", TarBuilder().file("X.app/a", "1").file("X.app/a", "2").gzip(),
         "refused archive entry `X.app/a`: it is given twice"},
        {"a path 129 folders deep", TarBuilder().file(deep + "/f", "x").gzip(),
         "refused archive entry `" + deep + "/f`: its path is too deep"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempDir dir;
        auto status = unpack_bundle_archive(c.bytes, dir.path());
        ASSERT_FALSE(status);
        EXPECT_EQ(status.error().message, c.message);
    }
    // The archive's own root entry is no part of the bundle; its top folder is.
    testing::TempDir dir;
    // The ./ entry is skipped, and the 0750 of ./X.app/ is applied to the destination itself.
    auto rooted = TarBuilder().dir("./").dir("./X.app/", 0750).file("./X.app/a", "1").gzip();
    ASSERT_TRUE(unpack_bundle_archive(rooted, dir.path()));
    EXPECT_EQ(testing::read_file(dir / "a"), "1");
    EXPECT_EQ(stat_of(dir.path()).st_mode & 0777, 0750u);
}

// A write that fails (the disk full, a file-size limit) fails the unpacking; nothing is
// reported as unpacked with a file cut short or filled with zeros.
TEST(UnpackBundleArchive, AFailedWriteFailsTheUnpacking) {
    testing::TempDir dir;
    auto archive = TarBuilder()
                       .file("X.app/Contents/Info.plist", "plist")
                       .file("X.app/Contents/MacOS/big", std::string(3 * 1024 * 1024, 'b'), 0755)
                       .gzip();
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // SIGXFSZ is ignored so that crossing the file-size limit makes write fail with EFBIG instead
    // of killing the test process.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    // A 1 MiB soft limit, with the hard limit kept. Info.plist fits under it, but the 3 MiB file
    // cannot be written in full.
    struct rlimit small = {1024 * 1024, old.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    auto status = unpack_bundle_archive(archive, dir.path());
    // Limit and handler are restored before any assertion, since a failing ASSERT returns at once
    // and would leave them in place for later tests.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().message,
              "cannot unpack `X.app/Contents/MacOS/big`: File too large (os error 27)");
}

// A tar header the reader accepts only with a warning fails too: here a pax record whose
// length does not match its text.
TEST(UnpackBundleArchive, AWarningOfTheReaderIsAFailure) {
    // Builds one raw 512-byte ustar header plus its body padded to whole blocks. It is built by
    // hand so that the pax record's text can be malformed.
    auto block = [](std::string_view name, char type, std::string_view body) {
        std::string header(512, '\0');
        header.replace(0, name.size(), name);
        std::snprintf(&header[100], 8, "%07o", 0644);
        std::snprintf(&header[108], 8, "%07o", 0);
        std::snprintf(&header[116], 8, "%07o", 0);
        std::snprintf(&header[124], 12, "%011zo", body.size());
        std::snprintf(&header[136], 12, "%011o", 1700000000);
        header[156] = type;
        header.replace(257, 6, std::string("ustar\0", 6));
        header.replace(263, 2, "00");
        // The checksum is summed with its own eight bytes counted as spaces. It is then written as
        // six octal digits and a NUL, followed by the space set next.
        header.replace(148, 8, "        ");
        unsigned sum = 0;
        for (unsigned char ch : header)
            sum += ch;
        std::snprintf(&header[148], 8, "%06o", sum);
        header[155] = ' ';
        std::string data(body);
        // Rounds up to a whole block: a 1-byte body takes 512 bytes, an empty body none.
        data.resize((body.size() + 511) / 512 * 512, '\0');
        return header + data;
    };
    // The record claims a length of 99 while its text is 18 bytes. The 1024 zero bytes are the two
    // empty blocks that end a tar.
    std::string tar = block("X.app/PaxHeader", 'x', "99 comment=broken\n") +
                      block("X.app/a", '0', "1") + std::string(1024, '\0');
    testing::TempDir dir;
    testing::write_file(dir / "a.tar", tar);
    // gzip -n stores no name or time and replaces a.tar with a.tar.gz, the path unpacked below.
    ASSERT_EQ(testing::run_command({"gzip", "-n", (dir / "a.tar").string()}), 0);
    const auto out = dir / "out";
    std::filesystem::create_directory(out);
    auto status = unpack_bundle_archive(dir / "a.tar.gz", out);
    ASSERT_FALSE(status);
    EXPECT_NE(status.error().message.find("cannot read the archive"), std::string::npos)
        << status.error().message;
}

TEST(UnpackBundleArchive, CorruptArchivesFail) {
    testing::TempDir dir;
    auto good = TarBuilder().file("X.app/Contents/Info.plist", std::string(5000, 'p')).gzip();
    // Half of a valid archive, so both the gzip stream and the tar data end early.
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    std::vector<uint8_t> garbage = {'n', 'o', 't', ' ', 'g', 'z', 'i', 'p'};
    // A cut stream, bytes that are not gzip, and no bytes at all must each fail; only the failure
    // is checked, not the message.
    for (const auto& bytes : {cut, garbage, std::vector<uint8_t>{}}) {
        EXPECT_FALSE(unpack_bundle_archive(bytes, dir.path()));
    }
    // A path that does not exist fails as well.
    EXPECT_FALSE(unpack_bundle_archive(dir / "no such archive.tar.gz", dir.path()));
}

}  // namespace
}  // namespace orvane::update
