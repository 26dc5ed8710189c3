#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.hpp"

namespace orvane::shell::window_state {

// Replaces a file's content in one step, so that a reader, or the next start after a crash or
// a kill, finds either the old text or the new one. The new text is written to a file of its
// own in the file's folder (nameless until it is complete where the file system allows, else
// with a name no other save uses), with the mode of the file it replaces (0600 for a new one),
// flushed to disk and renamed over the file; then the folder is flushed, so that the rename
// itself is on disk. A file that is a symbolic link keeps its link: its target is replaced, by
// the rename from the link's folder, or in place when the target lies on another file system.
// Only a regular file is ever replaced: a link that ends at anything else (a FIFO, a device, a
// folder) is an error that writes nothing. Any failure leaves the old file as it was and no
// temporary file.
//
// A save killed in the moment between naming its finished temporary file and renaming it
// leaves that file behind (the system has no call that replaces a file by a nameless one); the
// next save removes it, and so does `remove_temporary_files`.
Status replace_file_atomically(const std::filesystem::path& file, std::string_view content);

// Removes the temporary files that saves of `file` left behind in its folder.
void remove_temporary_files(const std::filesystem::path& file);

// The prefix of the temporary files that replacing `file` uses.
std::string temporary_prefix(const std::filesystem::path& file);

}  // namespace orvane::shell::window_state
