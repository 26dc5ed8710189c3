#pragma once

#include <filesystem>
#include <string>

#include "base/result.hpp"
#include "host/app.hpp"
#include "shell/window_state/state_flags.hpp"
#include "shell/window_state/window_state_cache.hpp"

namespace orvane::shell::window_state {

// Refreshes the entry of every window that still exists, then writes the whole cache to
// `<folder>/<file_name>`, creating the folder. Holds the cache lock throughout. A failing
// refresh writes nothing; a failing write leaves the previous file whole.
Status save_window_states(host::App& app, WindowStateCache& cache,
                          const Result<std::filesystem::path>& folder, const std::string& file_name,
                          StateFlags flags);

}  // namespace orvane::shell::window_state
