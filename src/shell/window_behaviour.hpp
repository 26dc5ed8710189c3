#pragma once

#include <functional>

#include "base/result.hpp"
#include "host/app.hpp"

namespace orvane::shell {

// The background work the start-up hook starts once per launch.
using UpdateTask = std::function<void(host::ShellHandle)>;

// The start-up hook: switches off over-scroll on the web view of "main" and starts
// `update_task` detached on a blocking worker of its own. Always succeeds.
Status startup_hook(const host::ShellHandle& app);
// The same with the task it starts.
Status run_startup(const host::ShellHandle& app, const UpdateTask& task);

// Turns the web view's elastic over-scroll off where the engine has a switch for it.
void disable_rubber_banding(host::Webview& webview);

// Every window: a close request hides the window and keeps it.
void close_request_handler(host::Window& window, host::WindowEvent& event);

// The run callback: a reopen (a second launch) shows and focuses "main".
void reopen_handler(const host::ShellHandle& app, host::RunEvent& event);

}  // namespace orvane::shell
