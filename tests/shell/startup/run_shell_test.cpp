/*
 * Runs `run_shell` in death tests on a headless backend and checks the exit code and everything
 * written to standard error. Each failure ends the process with 101 and its own message: a context
 * that cannot be built, a menu bar failure, update settings that do not read, or a window the host
 * refuses. A clean start writes nothing. Each test gets a temporary config directory.
 */
#include "shell/startup/run_shell.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "host/headless/headless_backend.hpp"
#include "support/temp_dir.hpp"

namespace orvane::shell {
namespace {

using ::testing::ExitedWithCode;

class RunShell : public ::testing::Test {
  protected:
    // The threadsafe style re-runs the test binary to make the child process, which suits code
    // that starts threads of its own.
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // The child must not read or write the user's own window-state file.
        setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
    }

    // `make_backend` captures the headless options by value, so every call builds a fresh backend
    // with them.
    StartupOptions options(host::headless::HeadlessOptions headless = {}) {
        StartupOptions o;
        o.make_backend = [headless](const config::ShellConfig&) {
            return std::make_unique<host::headless::HeadlessBackend>(headless);
        };
        return o;
    }

    testing::TempDir folder;
};

// An invalid content address fails the context build on its own named thread. The report names
// that thread, a source location and the failing result, then a note and the closing line.
TEST_F(RunShell, AFailedContextBuildReportsOnItsThreadAndEndsWith101) {
    auto o = options();
    o.values.content_address = "not an address";
    EXPECT_EXIT(run_shell(o), ExitedWithCode(101),
                "thread 'generated brelo context creation' \\([0-9]+\\) failed at "
                "src/shell/startup/[a-z_]+\\.cpp:[0-9]+:[0-9]+:\n"
                "a result that had to succeed held an error: invalid URL[^\n]*\n"
                "note: [^\n]*\n"
                "the generated Brelo `Context` panicked during creation\n$");
}

TEST_F(RunShell, AFailedBuildEndsWith101AndTheHostsError) {
    host::headless::HeadlessOptions headless;
    headless.menu_bar_failure = "no menu bar";
    EXPECT_EXIT(run_shell(options(headless)), ExitedWithCode(101),
                "^Orvane 실행 실패: no menu bar\n$");
}

// An update endpoint that is not an address fails the start during the build.
TEST_F(RunShell, UpdateSettingsThatDoNotReadFailTheBuild) {
    auto o = options();
    o.values.update_endpoints = std::vector<std::string>{"no address"};
    EXPECT_EXIT(run_shell(o), ExitedWithCode(101), "^Orvane 실행 실패: [^\n]+\n$");
}

TEST_F(RunShell, AWindowThatCannotBeCreatedEndsWith101) {
    host::headless::HeadlessOptions headless;
    headless.window_failure = "no display";
    EXPECT_EXIT(run_shell(options(headless)), ExitedWithCode(101),
                "^Failed to setup app: no display\n$");
}

TEST_F(RunShell, AStartThatSucceedsWritesNothingToStandardError) {
    // The headless backend hands control back after the ready event instead of looping.
    EXPECT_EXIT(run_shell(options()), ExitedWithCode(255), "^$");
}

}  // namespace
}  // namespace orvane::shell
