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
// parks the calling thread until the process ends (the exit path relaunches). When the request
// cannot be delivered, or when called on the main thread, gives up the single-instance claim
// and relaunches at once.
[[noreturn]] void restart_app(const host::ShellHandle& app);

// Starts the program again with `arguments` less the first and ends the process with status 0.
// The program is the one the bundle's Contents/Info.plist names under "CFBundleExecutable" when
// the starting executable lies in a Contents/MacOS folder, else the starting executable itself;
// without a starting executable nothing is started. Giving up the single-instance claim first
// is the caller's part.
[[noreturn]] void relaunch_process(const std::vector<std::string>& arguments);

// The program a relaunch starts for an executable (the Info.plist rule above).
std::filesystem::path relaunch_program(const std::filesystem::path& executable);

// Starts a program with `arguments` less the first, with this process's environment, working
// folder and standard streams, without waiting for it.
Status start_detached(const std::filesystem::path& program,
                      const std::vector<std::string>& arguments);

}  // namespace orvane::update
