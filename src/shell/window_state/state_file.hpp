#pragma once

#include <cstddef>
#include <filesystem>
#include <istream>
#include <string>

#include "base/result.hpp"
#include "shell/window_state/window_state.hpp"

namespace orvane::shell::window_state {

// Reads a state file's text. The whole document is refused when any entry breaks a rule: the
// document is one object of entries; an entry is an object with all ten members, none twice
// (other members are skipped), or an array of the ten values in member order; every value fits
// its field exactly. A label given twice keeps its later entry.
Result<WindowStates> parse_state_file(std::istream& text);

// The largest state file read: thousands of entries, far more than windows are ever made.
inline constexpr size_t kMaxStateFileSize = 1 << 20;

// Reads the state file at `file`. Anything there but a regular file (or a link to one) is an
// error found without blocking, and so is a file above the size bound, read no further.
Result<WindowStates> read_state_file(const std::filesystem::path& file);

// The file's text: two-space indent, members in field order, no line break at the end; "{}"
// when there are no entries.
std::string serialize_state_file(const WindowStates& states);

}  // namespace orvane::shell::window_state
