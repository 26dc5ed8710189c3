#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "host/app.hpp"

namespace orvane::update {

// The exit code of the restart request. The process never ends with it: the relaunch ends the
// old process with status 0.
inline constexpr int kRestartExitCode = 2147483647;

// From a worker: sets the restart flag, asks the event loop to exit with kRestartExitCode and
// parks the calling thread until the process ends (the way out relaunches). When the request
// cannot be delivered, or when called on the main thread, gives up the single-instance claim,
// relaunches at once and ends the process.
[[noreturn]] void restart_app(const host::ShellHandle& app);

// The relaunch, once the event loop has ended: starts the program again with the process's
// arguments less the first, and gives the status to end the process with. The program is the
// one the bundle's Contents/Info.plist names under "CFBundleExecutable" when the starting
// executable lies in a Contents/MacOS folder, else the starting executable itself; without a
// starting executable nothing is started. An update registered with the application (its
// `InstalledBundle`) keeps its new bundle once that program has started; when it cannot start,
// the old bundle is put back and started again, the failure goes to standard error and the
// status is 1. Giving up the single-instance claim first is the caller's part.
int relaunch_after_exit(host::App& app);
// The same from a given starting executable.
int relaunch_after_exit(host::App& app, const Result<std::filesystem::path>& executable);

// The program a relaunch starts for an executable (the Info.plist rule above).
std::filesystem::path relaunch_program(const std::filesystem::path& executable);

// Starts a program with `arguments` less the first, with this process's environment, working
// folder and standard streams, without waiting for it. Fails when the program cannot be
// executed.
Status start_detached(const std::filesystem::path& program,
                      const std::vector<std::string>& arguments);

}  // namespace orvane::update
