#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.hpp"

namespace orvane::shell::window_state {

// Replaces a file's content in one step: the text goes to "<file>.tmp" in the same folder, is
// flushed to disk and then renamed over the file. Any failure before the rename leaves the old
// file as it was and removes the temporary one.
Status replace_file_atomically(const std::filesystem::path& file, std::string_view content);

}  // namespace orvane::shell::window_state
