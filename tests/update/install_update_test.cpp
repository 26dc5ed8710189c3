/*
 * Drives install_bundle end to end on real folders: an installed 2.6.0 bundle in apps, a signed
 * gzip tar of 2.7.0 written to files, and a temporary root whose brelo_ folders must all be gone
 * afterwards. Each test replaces some of InstallSystem's rename, observe and run_elevated hooks.
 * This forces a failed exchange, a failed move, a refused permission or a cancelled prompt, and
 * lets the test watch the steps in between. A refusal must leave the bundle's tree exactly as
 * snapshotted in SetUp; a success must leave only the new bundle under the old name.
 */
#include "update/install_update.hpp"

#include <archive_entry.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/minisign_signer.hpp"
#include "support/tar_builder.hpp"
#include "support/temp_dir.hpp"
#include "support/test_bundle.hpp"
#include "update/privileged_install.hpp"

namespace orvane::update {
namespace {

using testing::TarBuilder;

// Builds a startable 2.7.0 bundle: an Info.plist naming orvane, an executable script with mode
// 0755, and a version file the tests read to tell new from old. The top folder's name is a
// parameter because the installed name must not depend on it.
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
    // Gives every test a fresh 2.6.0 bundle and its snapshot, and points temporary folders at temp
    // so that leftovers can see them.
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
    // The archive as the download leaves it: a file, and its signature.
    std::filesystem::path archive(const std::vector<uint8_t>& bytes) {
        // The counter gives each archive its own file name, so a test can reach the file just
        // written through archives. The signature covers exactly these bytes, with a trusted
        // comment naming version 2.7.0, and the public key travels with it.
        const auto path = files / ("archive" + std::to_string(++archives) + ".tar.gz");
        testing::write_file(path, std::string(bytes.begin(), bytes.end()));
        signature = {testing::base64(key.sign(bytes, "timestamp:1\tversion:2.7.0")),
                     testing::base64(key.public_key_file()), "2.7.0", false};
        return path;
    }
    // Returns the InstalledBundle without committing, so a test can still put the old bundle back.
    UpdateResult<InstalledBundle> install_kept(const TarBuilder& tar) {
        const auto path = archive(tar.gzip());
        return install_bundle(path, signature, bundle, system);
    }
    // The whole installation, the new bundle kept.
    UpdateStatus install(const TarBuilder& tar) {
        // keep_new commits to the new bundle; an error is passed on as the status.
        auto installed = install_kept(tar);
        if (!installed) return installed.error();
        installed->keep_new();
        return {};
    }
    void expect_untouched() {
        EXPECT_EQ(testing::snapshot_tree(bundle), before);
        // The streamed front() is evaluated only when the expectation fails, that is, only when
        // leftovers is not empty.
        EXPECT_TRUE(leftovers().empty()) << leftovers().front();
        // Nothing but the bundle may remain in apps: no moved-aside copy and no half-written new
        // one.
        EXPECT_EQ(testing::names_with_prefix(apps.path(), ""),
                  std::vector<std::string>{bundle.filename().string()});
    }
    void expect_replaced() {
        EXPECT_EQ(testing::read_file(bundle / "Contents/Resources/version.txt"), "2.7.0");
        EXPECT_TRUE(leftovers().empty()) << leftovers().front();
        EXPECT_EQ(testing::names_with_prefix(apps.path(), ""),
                  std::vector<std::string>{"Orvane.app"});
    }

    testing::TempDir apps, temp, files;
    testing::MinisignKey key;
    ArchiveSignature signature;
    int archives = 0;
    std::filesystem::path bundle;
    std::map<std::string, std::string> before;
    InstallSystem system;
};

TEST_F(InstallBundle, ReplacesTheBundleUnderItsInstalledName) {
    // On this file system the swap is one atomic exchange.
    std::vector<bool> moves;
    // The wrapper records only the exchange flag and passes every call to the real rename, so the
    // recorded flags come from real moves.
    system.rename = [&, real = system.rename](const std::filesystem::path& from,
                                              const std::filesystem::path& to, bool exchange) {
        moves.push_back(exchange);
        return real(from, to, exchange);
    };
    for (const char* top : {"Orvane.app", "Orvane 2.7.0.app"}) {
        SCOPED_TRACE(top);
        // Each round starts from a fresh 2.6.0 bundle, since the previous round replaced it.
        testing::make_bundle(bundle, "orvane", "2.6.0");
        auto status = install(new_bundle(top));
        ASSERT_TRUE(status) << status.error().message;
        expect_replaced();
        // The bundle is touched: its time is now, not the archive's.
        struct stat st;
        ASSERT_EQ(stat(bundle.c_str(), &st), 0);
        EXPECT_GT(st.st_mtime, 1700000000 + 3600);
    }
    // Each installation made exactly one rename, and it was an exchange, so the two-move path was
    // never taken.
    EXPECT_EQ(moves, (std::vector<bool>{true, true}));
}

TEST_F(InstallBundle, RefusedEntryLeavesTheBundleUntouched) {
    // Each archive is a good bundle plus one refused entry: a path climbing out with .., a FIFO, a
    // file written through a link that points at /, or an absolute path. Each fails as an Io error
    // and leaves the bundle untouched.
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
    // The archive is freshly signed for each row, so every refusal comes from the content checks.
    // A link standing where Info.plist should be counts as no Info.plist file. A link or a folder
    // standing in for the executable counts as not a file.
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
    const auto tar = archive(new_bundle().tar());
    auto plain = install_bundle(tar, signature, bundle, system);
    ASSERT_FALSE(plain);
    EXPECT_EQ(plain.error().message, "the archive is not gzip-compressed");
    expect_untouched();
}

// The observer hears of the new bundle complete on disk before anything was swapped, and of the
// swap before the temporary folders go.
TEST_F(InstallBundle, TheStepsComeInOrder) {
    std::vector<std::string> seen;
    // At each step the observer records whether the bundle's version file already reads 2.7.0, and
    // how many brelo_ folders temp holds.
    system.observe = [&](InstallStep step) {
        const bool replaced =
            testing::read_file(bundle / "Contents/Resources/version.txt") == "2.7.0";
        seen.push_back(std::string(step == InstallStep::Unpacked ? "unpacked" : "swapped") +
                       (replaced ? " new" : " old") + " " +
                       std::to_string(testing::names_with_prefix(temp.path(), "brelo_").size()));
    };
    // install() calls keep_new, after which expect_replaced requires the last brelo_ folder to be
    // gone. So the folder is removed after the Swapped notice.
    ASSERT_TRUE(install(new_bundle()));
    // The extraction folder, which keeps the old bundle after the exchange.
    EXPECT_EQ(seen, (std::vector<std::string>{"unpacked old 1", "swapped new 1"}));
    expect_replaced();
}

TEST_F(InstallBundle, OldBundleComesBackWhenTheNewOneCannotFollow) {
    int plain_renames = 0;
    // Refusing the exchange with EINVAL forces the fallback of two plain moves. The second plain
    // move fails with EIO. The third, which puts the old bundle back, succeeds because the counter
    // is past 2.
    system.rename = [&](const std::filesystem::path& from, const std::filesystem::path& to,
                        bool exchange) {
        if (exchange) return EINVAL;  // a file system without an atomic exchange
        if (++plain_renames == 2) return EIO;
        return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    };
    // Between the two moves the old bundle lies beside the bundle's place, on its file system.
    std::vector<std::string> aside;
    // Only at MovedAside does the observer look in apps, for a brelo_current_app folder holding
    // the old bundle under current_app.
    system.observe = [&](InstallStep step) {
        if (step != InstallStep::MovedAside) return;
        for (const auto& name : testing::names_with_prefix(apps.path(), "brelo_current_app"))
            if (std::filesystem::exists(apps / name / "current_app/Contents/Info.plist"))
                aside.push_back(name);
    };
    auto status = install(new_bundle());
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().kind, UpdateErrorKind::Io);
    EXPECT_EQ(status.error().message,
              "Failed to move the new app into place: Input/output error (os error 5)");
    expect_untouched();

    // MovedAside was heard once, while the old bundle lay aside beside its place.
    EXPECT_EQ(aside.size(), 1u);

    // Without the fault the two moves install the new bundle.
    plain_renames = -10;
    ASSERT_TRUE(install(new_bundle()));
    expect_replaced();
    // The second installation moved the old bundle aside once more, which makes two.
    EXPECT_EQ(aside.size(), 2u);
}

TEST_F(InstallBundle, TemporaryFolderOnAnotherFileSystemChangesNothing) {
    // The test is skipped unless /dev/shm has a different st_dev from apps, because only a device
    // boundary between the two makes the move fail.
    struct stat here, shm;
    if (stat(apps.path().c_str(), &here) != 0 || stat("/dev/shm", &shm) != 0 ||
        here.st_dev == shm.st_dev) {
        GTEST_SKIP() << "needs /dev/shm on another file system than " << apps.path();
    }
    testing::TempDir other("/dev/shm");
    system.temp_root = other.path();
    auto status = install(new_bundle());
    ASSERT_FALSE(status);
    // The cross-device error is reported as the system gives it, and no brelo_ folder is left on
    // /dev/shm.
    EXPECT_EQ(status.error().message, "Invalid cross-device link (os error 18)");
    EXPECT_EQ(testing::snapshot_tree(bundle), before);
    EXPECT_TRUE(testing::names_with_prefix(other.path(), "brelo_").empty());
}

// Tests run as root here, so a refused move is simulated, and the administrator's step runs
// in this process without the password prompt. It installs only what it checked itself, in a
// folder of its own: a file of the user's replaced while the prompt is up changes nothing.
class ElevatedInstall : public InstallBundle {
  protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "the administrator's step needs root";
        InstallBundle::SetUp();
        // This name holds a quote, a double quote, a backslash and a space, and must cross the
        // helper's command line to read_elevated_install_command unchanged. The base fixture's
        // bundle is then removed so apps holds only this one.
        bundle = apps / "Or'v\"a\\ne app.app";
        testing::make_bundle(bundle, "orvane", "2.6.0");
        std::filesystem::remove_all(apps / "Orvane.app");
        testing::write_file(bundle / kUpdateHelperPath, "the helper");
        std::filesystem::permissions(bundle / kUpdateHelperPath, std::filesystem::perms(0755));
        before = testing::snapshot_tree(bundle);
        // Every plain move is refused, so each installation has to go through run_elevated.
        system.rename = [](const std::filesystem::path&, const std::filesystem::path&, bool) {
            return EACCES;
        };
        // Stands in for the prompt. The first word must be the helper inside the installed bundle.
        // while_prompted runs while the prompt would be up. The remaining words go to
        // install_as_administrator together with the input descriptor, and refusal keeps its error
        // message.
        system.run_elevated = [this](const std::vector<std::string>& command, int input) {
            ++prompts;
            EXPECT_EQ(command.front(), (bundle / kUpdateHelperPath).string());
            if (while_prompted) while_prompted();
            auto request = read_elevated_install_command({command.begin() + 1, command.end()});
            if (!request) return false;
            auto done = install_as_administrator(request->first, request->second, input);
            if (!done) refusal = done.error().message;
            return done.ok();
        };
    }
    int prompts = 0;
    std::function<void()> while_prompted;
    std::string refusal;
};

TEST_F(ElevatedInstall, AMoveRefusedForPermissionIsMadeWithAdministratorRights) {
    auto status = install(new_bundle());
    ASSERT_TRUE(status) << status.error().message;
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(testing::read_file(bundle / "Contents/Resources/version.txt"), "2.7.0");
    // The helper belonged only to the old bundle, so its absence shows the whole folder was
    // replaced.
    EXPECT_FALSE(std::filesystem::exists(bundle / kUpdateHelperPath));
    EXPECT_EQ(testing::names_with_prefix(apps.path(), ""),
              std::vector<std::string>{bundle.filename().string()});
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(ElevatedInstall, OnlyWhatTheAdministratorsStepCheckedIsInstalled) {
    struct Case {
        const char* what;
        std::function<void()> while_prompted;
        bool installed;
        std::string refusal;
    };
    // In the first row the executable in temp's brelo_updated_app folder is rewritten during the
    // prompt, yet the archive's own script is installed. In the second row the archive's bytes are
    // changed, and the administrator's signature check refuses them.
    const Case cases[] = {
        {"the user's unpacked executable replaced",
         [&] {
             for (const auto& name : testing::names_with_prefix(temp.path(), "brelo_updated_app"))
                 testing::write_file(temp / name / "Contents/MacOS/orvane", "#!/bin/sh\nevil\n");
         },
         true, ""},
        {"the archive's bytes changed",
         [&] {
             // archives still numbers the file that archive() wrote for this installation.
             testing::write_file(files / ("archive" + std::to_string(archives) + ".tar.gz"),
                                 std::string(100, 'x'));
         },
         false, "The signature verification failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The bundle and its helper are remade each round, because a successful round replaces
        // them.
        testing::make_bundle(bundle, "orvane", "2.6.0");
        testing::write_file(bundle / kUpdateHelperPath, "the helper");
        std::filesystem::permissions(bundle / kUpdateHelperPath, std::filesystem::perms(0755));
        refusal.clear();
        while_prompted = c.while_prompted;
        auto status = install(new_bundle());
        EXPECT_EQ(status.ok(), c.installed);
        EXPECT_EQ(refusal, c.refusal);
        if (c.installed) {
            EXPECT_EQ(testing::read_file(bundle / "Contents/MacOS/orvane"),
                      "#!/bin/sh\necho 2.7.0\n");
        } else {
            EXPECT_EQ(status.error().message, "Failed to move the new app into place");
            EXPECT_EQ(testing::snapshot_tree(bundle), before);
        }
        EXPECT_TRUE(leftovers().empty());
        EXPECT_EQ(testing::names_with_prefix(apps.path(), ""),
                  std::vector<std::string>{bundle.filename().string()});
    }
}

TEST_F(ElevatedInstall, AHelperThatOthersMayChangeIsNeverRun) {
    // Mode 0777 lets anyone rewrite the helper; the installation then fails without a single
    // prompt.
    std::filesystem::permissions(bundle / kUpdateHelperPath, std::filesystem::perms(0777));
    auto status = install(new_bundle());
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().message, "Failed to move the new app into place");
    EXPECT_EQ(prompts, 0);
}

TEST_F(InstallBundle, CancelledAdministratorPromptChangesNothing) {
    if (geteuid() != 0) GTEST_SKIP() << "the helper must be root's";
    // The helper is added before the snapshot, so the untouched check includes it.
    testing::write_file(bundle / kUpdateHelperPath, "the helper");
    before = testing::snapshot_tree(bundle);
    system.rename = [](const std::filesystem::path&, const std::filesystem::path&, bool) {
        return EPERM;
    };
    int prompts = 0;
    // Returning false stands for a cancelled prompt: the user is asked once, and nothing is moved.
    system.run_elevated = [&](const std::vector<std::string>&, int) {
        ++prompts;
        return false;
    };
    auto status = install(new_bundle());
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().message, "Failed to move the new app into place");
    EXPECT_EQ(prompts, 1);
    expect_untouched();
}

// Until the new bundle has started, the old one can go back: after an exchange and after two
// moves alike.
TEST_F(InstallBundle, TheOldBundleIsKeptUntilTheNewOneStarted) {
    // The first round uses the fixture's real rename. The hook set for the second round refuses
    // the exchange and so forces two plain moves.
    for (bool exchange : {true, false}) {
        SCOPED_TRACE(exchange ? "exchanged" : "moved in two steps");
        if (!exchange) {
            system.rename = [](const std::filesystem::path& from, const std::filesystem::path& to,
                               bool swap) {
                if (swap) return EINVAL;
                return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
            };
        }
        auto installed = install_kept(new_bundle());
        ASSERT_TRUE(installed) << installed.error().message;
        EXPECT_TRUE(installed->keeps_old());
        EXPECT_EQ(testing::read_file(bundle / "Contents/Resources/version.txt"), "2.7.0");
        // put_back restores 2.6.0 and removes every brelo_ folder. A second call has nothing left
        // to restore and fails. The restored bundle is where the next round starts.
        ASSERT_TRUE(installed->put_back());
        expect_untouched();
        EXPECT_FALSE(installed->put_back());
    }
}

}  // namespace
}  // namespace orvane::update
