#include "update/restart.hpp"

#include <spawn.h>
#include <unistd.h>

#include <cstdlib>

#include "base/os_error.hpp"
#include "host/process.hpp"
#include "update/bundle_info.hpp"

extern char** environ;

namespace orvane::update {

namespace {

[[noreturn]] void relaunch_now(const host::ShellHandle& app) {
    app->backend().release_single_instance();
    relaunch_process(app->launch_arguments());
}

}  // namespace

std::filesystem::path relaunch_program(const std::filesystem::path& executable) {
    const auto macos = executable.parent_path();
    if (macos.filename() == "MacOS" && macos.parent_path().filename() == "Contents") {
        // After an update the new bundle may name another executable.
        if (auto name = bundle_executable_name(macos.parent_path() / "Info.plist")) {
            return macos / *name;
        }
    }
    return executable;
}

Status start_detached(const std::filesystem::path& program,
                      const std::vector<std::string>& arguments) {
    const std::string path = program.string();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (size_t i = 1; i < arguments.size(); ++i)
        argv.push_back(const_cast<char*>(arguments[i].c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    if (int code = posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ);
        code != 0) {
        return Error{os_error_text(code)};
    }
    return {};
}

void relaunch_process(const std::vector<std::string>& arguments) {
    const auto& executable = host::starting_executable();
    if (executable) (void)start_detached(relaunch_program(*executable), arguments);
    std::exit(0);
}

void restart_app(const host::ShellHandle& app) {
    if (app->is_main_thread()) relaunch_now(app);
    app->set_restart_requested();
    if (!app->request_exit(kRestartExitCode)) relaunch_now(app);
    // The main thread ends the process on its way out of the event loop.
    for (;;)
        pause();
}

}  // namespace orvane::update
