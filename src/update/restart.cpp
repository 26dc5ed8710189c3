/*
 * Restarts the application after an update. restart_app either relaunches at once or asks the
 * event loop to exit and parks the calling thread. relaunch_after_exit then starts the program
 * detached. If that fails, it puts the old bundle back through InstalledBundle and tries once
 * more. relaunch_program picks the executable, preferring the name in a macOS bundle's Info.plist.
 */
#include "update/restart.hpp"

#include <spawn.h>
#include <unistd.h>

#include <iostream>

#include "base/os_error.hpp"
#include "host/process.hpp"
#include "update/bundle_info.hpp"
#include "update/installed_bundle.hpp"
#include "update/update_error.hpp"

extern char** environ;

namespace orvane::update {

namespace {

[[noreturn]] void relaunch_now(const host::ShellHandle& app) {
    // The claim is given up before the new process starts, which relaunch_after_exit leaves to its
    // caller.
    app->backend().release_single_instance();
    host::end_process(relaunch_after_exit(*app));
}

}  // namespace

std::filesystem::path relaunch_program(const std::filesystem::path& executable) {
    const auto macos = executable.parent_path();
    // Only a path shaped like Something.app/Contents/MacOS/exe triggers the plist lookup; if the
    // plist gives no name, the starting executable is used.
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
    // The loop starts at 1 because the program path takes the place of element 0, so {old, -a}
    // becomes {path, -a}.
    for (size_t i = 1; i < arguments.size(); ++i)
        argv.push_back(const_cast<char*>(arguments[i].c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    // glibc reports a program that cannot be executed here, not in the child.
    if (int code = posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ);
        code != 0) {
        return Error{os_error_text(code)};
    }
    return {};
}

int relaunch_after_exit(host::App& app) {
    return relaunch_after_exit(app, host::starting_executable());
}

int relaunch_after_exit(host::App& app, const Result<std::filesystem::path>& executable) {
    auto installed = app.state<InstalledBundle>();
    // Without a known executable nothing is started, yet the new bundle is still kept and the
    // status is 0.
    if (!executable) {
        if (installed) installed->keep_new();
        return 0;
    }
    const auto& arguments = app.launch_arguments();
    auto started = start_detached(relaunch_program(*executable), arguments);
    if (started) {
        if (installed) installed->keep_new();
        return 0;
    }
    std::string report = "Failed to start the new app: " + started.error().message;
    // Recovery is tried only when the update kept the old bundle, and the report records how far
    // the recovery got.
    if (installed && installed->keeps_old()) {
        if (auto back = installed->put_back(); !back) {
            report += "; the old app could not be put back: " + back.error().message;
        } else if (auto again = start_detached(relaunch_program(*executable), arguments); !again) {
            report += "; the old app is back in place but did not start: " + again.error().message;
        } else {
            report += "; the old app is back in place and started again";
        }
    }
    std::cerr << UpdateError{UpdateErrorKind::Io, report}.message << std::endl;
    return 1;
}

void restart_app(const host::ShellHandle& app) {
    // Parking the main thread would stall the event loop that is meant to do the relaunch, so it
    // relaunches here.
    if (app->is_main_thread()) relaunch_now(app);
    app->set_restart_requested();
    // When the exit request cannot be delivered, no loop will run the relaunch, so it is done
    // here.
    if (!app->request_exit(kRestartExitCode)) relaunch_now(app);
    // The main thread ends the process on its way out of the event loop.
    for (;;)
        pause();
}

}  // namespace orvane::update
