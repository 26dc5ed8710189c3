#include "update/install_update.hpp"

#include <archive_entry.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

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

    testing::TempDir apps, temp;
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
        auto status = install_bundle(new_bundle(top).gzip(), bundle, system);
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
    for (const auto& archive : cases) {
        auto status = install_bundle(archive.gzip(), bundle, system);
        ASSERT_FALSE(status);
        EXPECT_EQ(status.error().kind, UpdateErrorKind::Io);
        expect_untouched();
    }
}

TEST_F(InstallBundle, OldBundleComesBackWhenTheNewOneCannotFollow) {
    int plain_renames = 0;
    system.rename = [&](const std::filesystem::path& from, const std::filesystem::path& to,
                        bool exchange) {
        if (exchange) return EINVAL;  // a file system without an atomic exchange
        if (++plain_renames == 2) return EIO;
        return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    };
    auto status = install_bundle(new_bundle().gzip(), bundle, system);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().kind, UpdateErrorKind::Io);
    EXPECT_EQ(status.error().message,
              "Failed to move the new app into place: Input/output error (os error 5)");
    expect_untouched();

    // Without the fault the two moves install the new bundle.
    plain_renames = -10;
    ASSERT_TRUE(install_bundle(new_bundle().gzip(), bundle, system));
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
    auto status = install_bundle(new_bundle().gzip(), bundle, system);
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
    auto status = install_bundle(new_bundle().gzip(), bundle, system);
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
    auto status = install_bundle(new_bundle().gzip(), bundle, system);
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
