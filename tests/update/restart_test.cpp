/*
 * Tests the restart path after an update. relaunch_program picks the executable that a bundle's
 * Info.plist names, and start_detached runs a program apart from this process. restart_app ends
 * the app with the restart code from a worker thread, or relaunches at once from the main thread.
 * relaunch_after_exit starts the new bundle, or puts the old one back and starts it. Child
 * processes write their results to a file that is renamed into place, and wait_for_file polls for
 * it.
 */
#include "update/restart.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "support/headless_app.hpp"
#include "support/subprocess.hpp"
#include "support/temp_dir.hpp"
#include "support/test_bundle.hpp"
#include "update/install_update.hpp"
#include "update/installed_bundle.hpp"

namespace orvane::update {
namespace {

using namespace std::chrono_literals;

// Waits for a file that another process writes.
std::optional<std::string> wait_for_file(const std::filesystem::path& path) {
    // Polls 200 times at 50 ms, about 10 seconds, before giving up with nullopt.
    for (int i = 0; i < 200; ++i) {
        if (std::filesystem::exists(path)) {
            std::this_thread::sleep_for(50ms);  // let the writer finish
            return testing::read_file(path);
        }
        std::this_thread::sleep_for(50ms);
    }
    return std::nullopt;
}

TEST(RelaunchProgram, TheBundlesInfoPlistNamesTheExecutable) {
    testing::TempDir dir;
    const auto macos = dir / "Orvane.app/Contents/MacOS";
    const auto plist = dir / "Orvane.app/Contents/Info.plist";
    struct Case {
        const char* what;
        std::optional<std::string> plist;
        std::filesystem::path expected;
    };
    // Any Info.plist that cannot supply a CFBundleExecutable text falls back to the executable
    // path passed in.
    const Case cases[] = {
        {"names another executable", testing::info_plist("orvane-next"), macos / "orvane-next"},
        {"no Info.plist", std::nullopt, macos / "orvane"},
        {"not a property list", "not a plist", macos / "orvane"},
        {"no CFBundleExecutable",
         "<plist version=\"1.0\"><dict><key>CFBundleName</key><string>x</string></dict></plist>",
         macos / "orvane"},
        {"CFBundleExecutable not a text",
         "<plist version=\"1.0\"><dict><key>CFBundleExecutable</key><integer>5</integer></dict>"
         "</plist>",
         macos / "orvane"},
        {"the top is no dictionary", "<plist version=\"1.0\"><array/></plist>", macos / "orvane"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(plist);
        if (c.plist) testing::write_file(plist, *c.plist);
        EXPECT_EQ(relaunch_program(macos / "orvane"), c.expected);
    }
    // An executable that is not in a bundle's MacOS folder is returned as is, and the
    // Contents/Info.plist under its own folder is not used.
    testing::write_file(dir / "bin/Contents/Info.plist", testing::info_plist("other"));
    EXPECT_EQ(relaunch_program(dir / "bin/orvane"), dir / "bin/orvane");
}

TEST(StartDetached, RunsTheProgramWithTheArgumentsLessTheFirst) {
    testing::TempDir dir;
    const auto script = dir / "record.sh";
    // The script writes each argument on its own line to a temporary file and then renames it, so
    // the waiting test never reads a partial file.
    testing::write_file(script, "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > " +
                                    (dir / "args.tmp").string() + " && mv " +
                                    (dir / "args.tmp").string() + " " + (dir / "args").string() +
                                    "\n");
    std::filesystem::permissions(script, std::filesystem::perms(0755));
    // The first argument stands for the old program path and is not passed on; "with blank" must
    // arrive as a single argument.
    ASSERT_TRUE(start_detached(script, {"/old/orvane", "--flag", "with blank"}));
    EXPECT_EQ(wait_for_file(dir / "args"), "--flag\nwith blank\n");

    // A program that does not exist makes start_detached report failure.
    auto missing = start_detached(dir / "missing", {"x"});
    EXPECT_FALSE(missing);
}

TEST(RestartApp, FromAWorkerRequestsTheExitWithTheRestartCode) {
    testing::HeadlessApp h;
    h.app->run(nullptr);
    // From a worker thread restart_app only asks the loop to end, and the loop is then pumped for
    // up to 100 rounds of 50 ms until the backend records the end.
    ASSERT_TRUE(h.app->runtime().spawn_blocking([app = h.app] { restart_app(app); }));
    for (int i = 0; i < 100 && !h.backend->ended(); ++i)
        h.backend->pump_for(50ms);
    ASSERT_TRUE(h.backend->ended());
    EXPECT_EQ(h.backend->exit_status(), kRestartExitCode);
    EXPECT_TRUE(h.app->restart_requested());
    // The exit path gave up the single-instance claim while the loop still held it.
    EXPECT_TRUE(h.backend->single_instance_released());
}

// The relaunch ends the process, so it runs in a child: this test program started again with
// a filter for the case below, which restarts on the main thread. The relaunched program is the
// test program once more, which records its arguments.
TEST(RestartApp, OnTheMainThreadRelaunchesAtOnceAndExitsWithZero) {
    // Two roles are chosen by the environment. With ORVANE_RELAUNCH_CHILD set, this run restarts
    // the app. Without it, this run is the relaunched program and records its NUL-separated
    // /proc/self/cmdline through a temporary file and a rename.
    if (const char* record = std::getenv("ORVANE_RELAUNCH_RECORD")) {
        if (std::getenv("ORVANE_RELAUNCH_CHILD")) {
            testing::HeadlessApp h;
            h.app->run(nullptr);
            h.app->set_launch_arguments(
                {"first is dropped", "--gtest_filter=RestartApp.OnTheMainThread*", "with blank"});
            // The relaunched program inherits the environment: it records instead.
            ::unsetenv("ORVANE_RELAUNCH_CHILD");
            // The relaunch ends this process, and the parent checks that its status is 0.
            restart_app(h.app);
        }
        std::ifstream cmdline("/proc/self/cmdline");
        std::string all((std::istreambuf_iterator<char>(cmdline)), {});
        testing::write_file(std::string(record) + ".tmp", all);
        std::filesystem::rename(std::string(record) + ".tmp", record);
        return;
    }
    testing::TempDir dir;
    const auto record = dir / "relaunched";
    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    int status = testing::run_command({"/usr/bin/env", "ORVANE_RELAUNCH_RECORD=" + record.string(),
                                       "ORVANE_RELAUNCH_CHILD=1", self,
                                       "--gtest_filter=RestartApp.OnTheMainThread*"});
    EXPECT_EQ(status, 0);
    auto arguments = wait_for_file(record);
    ASSERT_TRUE(arguments);
    // The first launch argument is replaced by the executable path, and the other arguments pass
    // through unchanged.
    EXPECT_EQ(*arguments, self + '\0' + "--gtest_filter=RestartApp.OnTheMainThread*" + '\0' +
                              "with blank" + '\0');
}

// After an update, the old bundle waits beside the new one for the relaunch: it goes once the
// new program has started, and comes back, started again, when the new one cannot start.
TEST(RelaunchAfterExit, ANewProgramThatCannotStartPutsTheOldOneBackAndStartsIt) {
    struct Case {
        const char* what;
        unsigned new_mode;
        int status;
        std::string written;
        const char* started;
    };
    // Mode 0644 removes the execute bit so the new executable cannot start; that must give status
    // 1, the message on stderr, and the old bundle restored and started.
    const Case cases[] = {
        {"the new program starts", 0755, 0, "", "new"},
        {"the new program may not be run", 0644, 1,
         "Failed to start the new app: Permission denied (os error 13); the old app is back in "
         "place and started again\n",
         "old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempDir apps, fresh;
        const auto bundle = apps / "Orvane.app";
        const auto record = fresh / "started";
        testing::make_bundle(bundle, "orvane", "2.6.0",
                             "echo old \"$@\" > " + record.string() + ".tmp && mv " +
                                 record.string() + ".tmp " + record.string() + "\n");
        // Snapshot of the old bundle, compared after a failed start to show that it came back
        // unchanged.
        const auto old = testing::snapshot_tree(bundle);
        testing::make_bundle(fresh / "Orvane.app", "orvane-next", "2.7.0",
                             "echo new \"$@\" > " + record.string() + ".tmp && mv " +
                                 record.string() + ".tmp " + record.string() + "\n");
        std::filesystem::permissions(fresh / "Orvane.app/Contents/MacOS/orvane-next",
                                     std::filesystem::perms(c.new_mode));
        // Sets up what an install leaves behind: the old bundle moved into a backup folder inside
        // apps, and the new bundle renamed into its place.
        auto keeper = UpdateFolder::make(apps.path(), kBackupFolderPrefix);
        ASSERT_TRUE(keeper);
        const auto aside = keeper->path() / kBackupBundleName;
        ASSERT_EQ(system_rename(bundle, aside, false), 0);
        ASSERT_EQ(system_rename(fresh / "Orvane.app", bundle, false), 0);

        testing::HeadlessApp h;
        h.app->manage(std::make_shared<InstalledBundle>(bundle, std::move(*keeper), aside, false,
                                                        system_rename));
        h.app->set_launch_arguments({"dropped", "--flag"});
        ::testing::internal::CaptureStderr();
        // Only the old executable path is passed, yet the "new" record shows that the new bundle's
        // orvane-next is what runs.
        const int status = relaunch_after_exit(*h.app, bundle / "Contents/MacOS/orvane");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.written);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(wait_for_file(record), std::string(c.started) + " --flag\n");
        if (c.status != 0) {
            EXPECT_EQ(testing::snapshot_tree(bundle), old);
        }
        // In both cases the backup folder is gone afterwards, leaving only Orvane.app in apps.
        EXPECT_EQ(testing::names_with_prefix(apps.path(), ""),
                  std::vector<std::string>{"Orvane.app"});
    }
}

}  // namespace
}  // namespace orvane::update
