/*
 * Refreshes the cache from the app's live windows and writes it to the state file. Windows are
 * matched to cache entries by label. The refresh and the write run under a single `cache.with`
 * call, so the written text is exactly the refreshed cache.
 */
#include "shell/window_state/save.hpp"

#include <map>
#include <system_error>

#include "shell/window_state/atomic_file.hpp"
#include "shell/window_state/refresh.hpp"
#include "shell/window_state/state_file.hpp"

namespace orvane::shell::window_state {

Status save_window_states(host::App& app, WindowStateCache& cache,
                          const Result<std::filesystem::path>& folder, const std::string& file_name,
                          StateFlags flags) {
    // A folder that could not be found ends the save before the cache is touched.
    if (!folder) return folder.error();
    std::map<std::string, std::shared_ptr<host::Window>> live;
    // A window whose web view has another label is left out, so its entry is written unrefreshed.
    for (const auto& pair : app.webview_windows()) {
        // Only windows made of one web view of their own label count.
        if (pair.window->label() == pair.webview->label()) live[pair.window->label()] = pair.window;
    }
    return cache.with([&](WindowStates& states) -> Status {
        // Entries with no live window are written as they were. Live windows with no entry are not
        // added.
        for (auto& [label, entry] : states) {
            auto window = live.find(label);
            if (window == live.end()) continue;
            if (auto s = refresh_window_state(entry, *window->second, flags); !s) return s;
        }
        std::error_code error;
        // An existing folder is no error here.
        std::filesystem::create_directories(*folder, error);
        if (error) {
            return Error{"failed to create " + folder->string() + ": " + error.message()};
        }
        return replace_file_atomically(*folder / file_name, serialize_state_file(states));
    });
}

}  // namespace orvane::shell::window_state
