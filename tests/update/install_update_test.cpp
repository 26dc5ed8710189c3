#include "update/install_update.hpp"

#include <archive_entry.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/subprocess.hpp"
#include "support/tar_builder.hpp"
#include "support/temp_dir.hpp"
#include "support/test_bundle.hpp"
#include "update/elevated_move.hpp"

namespace orvane::update {
namespace {

using testing::TarBuilder;

TarBuilder new_bundle(const std::string& top = "Orvane.app") {
    return TarBuilder()
        .dir(top + "/")
        .dir(top + "/Contents/")
        .file(top + "/Contents/MacOS/orvane", "#!/bin/sh\necho 2.7.0\n", 0755)
        .file(top + "/Contents/Info.plist", testing::info_plist("orvane"))
        .file(top + "/Contents/Resources/version.txt", "2.7.0");
}

class InstallBundle : public ::testing::Test {
  protected:
    void SetUp() override {
        bundle = apps / "Orvane.app";
        testing::make_bundle(bundle, "orvane", "2.6.0");
        before = testing::snapshot_tree(bundle);
        system = default_install_system();
        system.temp_root = temp.path();
    }
    std::vector<std::string> leftovers() const {
        return testing::names_with_prefix(temp.path(), "brelo_");
    }
    // The archive as the download leaves it: a file.
    std::filesystem::path archive(const std::vector<uint8_t>& bytes) {
        const auto path = files / ("archive" + std::to_string(++archives) + ".tar.gz");
        testing::write_file(path, std::string(bytes.begin(), bytes.end()));
        return path;
    }
    UpdateStatus install(const TarBuilder& tar) {
        return install_bundle(archive(tar.gzip()), bundle, system);
    }
    void expect_untouched() {
        EXPECT_EQ(testing::snapshot_tree(bundle), before);
        EXPECT_TRUE(leftovers().empty()) << leftovers().front();
    }
    void expect_replaced() {
        EXPECT_EQ(testing::read_file(bundle / "Contents/Resources/version.txt"), "2.7.0");
        EXPECT_TRUE(leftovers().empty()) << leftovers().front();
        EXPECT_EQ(testing::names_with_prefix(apps.path(), ""),
                  std::vector<std::string>{"Orvane.app"});
    }

    testing::TempDir apps, temp, files;
    int archives = 0;
    std::filesystem::path bundle;
    std::map<std::string, std::string> before;
    InstallSystem system;
};

TEST_F(InstallBundle, ReplacesTheBundleUnderItsInstalledName) {
    // On this file system the swap is one atomic exchange.
    std::vector<bool> moves;
    system.rename = [&, real = system.rename](const std::filesystem::path& from,
                                              const std::filesystem::path& to, bool exchange) {
        moves.push_back(exchange);
        return real(from, to, exchange);
    };
    for (const char* top : {"Orvane.app", "Orvane 2.7.0.app"}) {
        SCOPED_TRACE(top);
        testing::make_bundle(bundle, "orvane", "2.6.0");
        auto status = install(new_bundle(top));
        ASSERT_TRUE(status) << status.error().message;
        expect_replaced();
        // The bundle is touched: its time is now, not the archive's.
        struct stat st;
        ASSERT_EQ(stat(bundle.c_str(), &st), 0);
        EXPECT_GT(st.st_mtime, 1700000000 + 3600);
    }
    EXPECT_EQ(moves, (std::vector<bool>{true, true}));
}

TEST_F(InstallBundle, RefusedEntryLeavesTheBundleUntouched) {
    const TarBuilder cases[] = {
        new_bundle().file("Orvane.app/../escape", "x"),
        new_bundle().special("Orvane.app/Contents/fifo", AE_IFIFO),
        new_bundle().symlink("Orvane.app/Contents/out", "/").file("Orvane.app/Contents/out/x", "x"),
        new_bundle().file("/Orvane.app/Contents/x", "x"),
    };
    for (const auto& tar : cases) {
        auto status = install(tar);
        ASSERT_FALSE(status);
        EXPECT_EQ(status.error().kind, UpdateErrorKind::Io);
        expect_untouched();
    }
}

// A signed archive that does not hold a bundle the program can start from never replaces the
// installed one.
TEST_F(InstallBundle, AnArchiveThatIsNotAStartableBundleChangesNothing) {
    const std::string plist = testing::info_plist("orvane");
    struct Case {
        const char* what;
        TarBuilder archive;
        std::string message;
    };
    const Case cases[] = {
        {"a README only", TarBuilder().file("README", "hello"),
         "refused archive entry `README`: it is not inside the top folder"},
        {"a README in the top folder",
         TarBuilder().dir("Orvane.app/").file("Orvane.app/README", "hello"),
         "the update is not an application bundle: it has no Contents/Info.plist file"},
        {"nothing at all", TarBuilder(), "the archive holds no bundle"},
        {"the top folder only", TarBuilder().dir("Orvane.app/"),
         "the update is not an application bundle: it has no Contents/Info.plist file"},
        {"two top folders",
         TarBuilder()
             .file("A.app/Contents/Info.plist", plist)
             .file("A.app/Contents/MacOS/orvane", "#!/bin/sh\n", 0755)
             .file("B.app/Contents/Resources/x", "x"),
         "refused archive entry `B.app/Contents/Resources/x`: the archive has more than one top "
         "folder"},
        {"an Info.plist without CFBundleExecutable",
         TarBuilder()
             .file("Orvane.app/Contents/Info.plist", "<plist version=\"1.0\"><dict/></plist>")
             .file("Orvane.app/Contents/MacOS/orvane", "#!/bin/sh\n", 0755),
         "the update is not an application bundle: its Contents/Info.plist names no "
         "CFBundleExecutable"},
        {"an Info.plist that is a link",
         TarBuilder()
             .file("Orvane.app/Contents/real.plist", plist)
             .symlink("Orvane.app/Contents/Info.plist", "real.plist")
             .file("Orvane.app/Contents/MacOS/orvane", "#!/bin/sh\n", 0755),
         "the update is not an application bundle: it has no Contents/Info.plist file"},
        {"no executable", TarBuilder().file("Orvane.app/Contents/Info.plist", plist),
         "the update is not an application bundle: its Contents/MacOS is not a folder"},
        {"an executable that may not be run",
         TarBuilder()
             .file("Orvane.app/Contents/Info.plist", plist)
             .file("Orvane.app/Contents/MacOS/orvane", "#!/bin/sh\n", 0644),
         "the update is not an application bundle: its executable Contents/MacOS/orvane may not "
         "be run"},
        {"an executable that is a link",
         TarBuilder()
             .file("Orvane.app/Contents/Info.plist", plist)
             .symlink("Orvane.app/Contents/MacOS/orvane", "/bin/sh"),
         "the update is not an application bundle: its executable Contents/MacOS/orvane is not a "
         "file"},
        {"an executable named outside Contents/MacOS",
         TarBuilder()
             .file("Orvane.app/Contents/Info.plist", testing::info_plist("../Resources/run"))
             .file("Orvane.app/Contents/Resources/run", "#!/bin/sh\n", 0755),
         "the update is not an application bundle: its CFBundleExecutable `../Resources/run` is "
         "not a file name"},
        {"an executable that is a folder",
         TarBuilder()
             .file("Orvane.app/Contents/Info.plist", plist)
             .dir("Orvane.app/Contents/MacOS/orvane/"),
         "the update is not an application bundle: its executable Contents/MacOS/orvane is not a "
         "file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto status = install(c.archive);
        ASSERT_FALSE(status);
        EXPECT_EQ(status.error().kind, UpdateErrorKind::Io);
        EXPECT_EQ(status.error().message, c.message);
        expect_untouched();
    }
    // An uncompressed tar of a good bundle is refused as well.
    auto plain = install_bundle(archive(new_bundle().tar()), bundle, system);
    ASSERT_FALSE(plain);
    EXPECT_EQ(plain.error().message, "the archive is not gzip-compressed");
    expect_untouched();
}

// The observer hears of the new bundle complete on disk before anything was swapped, and of the
// swap before the temporary folders go.
TEST_F(InstallBundle, TheStepsComeInOrder) {
    std::vector<std::string> seen;
    system.observe = [&](InstallStep step) {
        const bool replaced =
            testing::read_file(bundle / "Contents/Resources/version.txt") == "2.7.0";
        seen.push_back(std::string(step == InstallStep::Unpacked ? "unpacked" : "swapped") +
                       (replaced ? " new" : " old") + " " +
                       std::to_string(testing::names_with_prefix(temp.path(), "brelo_").size()));
    };
    ASSERT_TRUE(install(new_bundle()));
    EXPECT_EQ(seen, (std::vector<std::string>{"unpacked old 2", "swapped new 2"}));
    expect_replaced();
}

TEST_F(InstallBundle, OldBundleComesBackWhenTheNewOneCannotFollow) {
    int plain_renames = 0;
    system.rename = [&](const std::filesystem::path& from, const std::filesystem::path& to,
                        bool exchange) {
        if (exchange) return EINVAL;  // a file system without an atomic exchange
        if (++plain_renames == 2) return EIO;
        return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    };
    auto status = install(new_bundle());
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().kind, UpdateErrorKind::Io);
    EXPECT_EQ(status.error().message,
              "Failed to move the new app into place: Input/output error (os error 5)");
    expect_untouched();

    // Without the fault the two moves install the new bundle.
    plain_renames = -10;
    ASSERT_TRUE(install(new_bundle()));
    expect_replaced();
}

TEST_F(InstallBundle, TemporaryFolderOnAnotherFileSystemChangesNothing) {
    struct stat here, shm;
    if (stat(apps.path().c_str(), &here) != 0 || stat("/dev/shm", &shm) != 0 ||
        here.st_dev == shm.st_dev) {
        GTEST_SKIP() << "needs /dev/shm on another file system than " << apps.path();
    }
    testing::TempDir other("/dev/shm");
    system.temp_root = other.path();
    auto status = install(new_bundle());
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().message, "Invalid cross-device link (os error 18)");
    EXPECT_EQ(testing::snapshot_tree(bundle), before);
    EXPECT_TRUE(testing::names_with_prefix(other.path(), "brelo_").empty());
}

// Tests run as root here, so a refused move is simulated; the elevated command itself runs for
// real, without the password prompt.
TEST_F(InstallBundle, MoveRefusedForPermissionIsMadeWithAdministratorRights) {
    bundle = apps / "Or'v\"a\\ne app.app";
    testing::make_bundle(bundle, "orvane", "2.6.0");
    std::filesystem::remove_all(apps / "Orvane.app");
    system.rename = [](const std::filesystem::path&, const std::filesystem::path&, bool) {
        return EACCES;
    };
    int prompts = 0;
    system.run_elevated = [&](const std::string& command) {
        ++prompts;
        return testing::run_command({"/bin/sh", "-c", command}) == 0;
    };
    auto status = install(new_bundle());
    ASSERT_TRUE(status) << status.error().message;
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(testing::read_file(bundle / "Contents/Resources/version.txt"), "2.7.0");
    EXPECT_EQ(testing::names_with_prefix(apps.path(), ""),
              std::vector<std::string>{bundle.filename().string()});
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(InstallBundle, CancelledAdministratorPromptChangesNothing) {
    system.rename = [](const std::filesystem::path&, const std::filesystem::path&, bool) {
        return EPERM;
    };
    int prompts = 0;
    system.run_elevated = [&](const std::string&) {
        ++prompts;
        return false;
    };
    auto status = install(new_bundle());
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().message, "Failed to move the new app into place");
    EXPECT_EQ(prompts, 1);
    expect_untouched();
}

TEST(ElevatedMoveCommand, PutsTheOldBundleBackWhenTheNewOneCannotBeMoved) {
    testing::TempDir dir;
    const auto bundle = dir / "A b'c.app";
    testing::make_bundle(bundle, "orvane", "2.6.0");
    const auto before = testing::snapshot_tree(bundle);
    const auto command =
        elevated_move_command(bundle, dir / "missing extraction", dir / ".A b'c.app.brelo_old_x");
    EXPECT_NE(testing::run_command({"/bin/sh", "-c", command}), 0);
    EXPECT_EQ(testing::snapshot_tree(bundle), before);
    EXPECT_EQ(testing::names_with_prefix(dir.path(), ""), std::vector<std::string>{"A b'c.app"});
}

TEST(ShellQuote, EveryCharacterStandsForItself) {
    for (std::string text :
         {"plain", "with blank", "it's", "\"quoted\"", "back\\slash", "$HOME", "`cmd`", "'", ""}) {
        SCOPED_TRACE(text);
        std::string output;
        ASSERT_EQ(
            testing::run_command({"/bin/sh", "-c", "printf %s " + shell_quote(text)}, &output), 0);
        EXPECT_EQ(output, text);
    }
}

}  // namespace
}  // namespace orvane::update
