#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "base/result.hpp"
#include "host/app.hpp"
#include "host/service.hpp"
#include "shell/window_state/state_flags.hpp"
#include "shell/window_state/window_state_cache.hpp"

namespace orvane::shell::window_state {

inline constexpr const char* kServiceName = "window-state";
inline constexpr const char* kStateFileName = ".window-state.json";

// Keeps every window's size, position and state between runs: reads the file at set-up,
// restores each window as it is created, tracks it while the program runs and writes the file
// at the exit event.
class WindowStateService : public host::Service {
  public:
    // `folder` is where the file lives, or why it cannot be located.
    explicit WindowStateService(Result<std::filesystem::path> folder,
                                std::string file_name = kStateFileName, StateFlags flags = {});

    std::string_view name() const override { return kServiceName; }
    // Reads the file into the cache; a file that does not read leaves the cache empty. Always
    // succeeds.
    Status setup(host::App& app, std::string_view settings_json) override;
    void on_window_created(host::App& app, host::Window& window) override;
    void on_run_event(host::App& app, host::RunEvent& event) override;
    // "filename", "restore_state", "save_window_state".
    bool handle_command(host::App& app, host::CommandCall& call) override;

    // Saves every window with the given flags, as the exit event does.
    Status save(host::App& app, StateFlags flags);

  private:
    Result<std::filesystem::path> folder_;
    std::string file_name_;
    StateFlags flags_;
    std::shared_ptr<WindowStateCache> cache_ = std::make_shared<WindowStateCache>();
    std::shared_ptr<RestoringWindowState> restoring_ = std::make_shared<RestoringWindowState>();
};

}  // namespace orvane::shell::window_state
