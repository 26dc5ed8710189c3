#pragma once

#include <filesystem>

#include "base/result.hpp"

namespace orvane::host {

// The starting executable: the path the process was started through, in canonical form,
// recorded once for the whole process. It is an error when that path or a folder above it is
// a symbolic link (an installation reached through a link is not ours to replace), or when it
// cannot be resolved.
//
// Call `record_starting_executable` first thing in `main`, before the working folder can change;
// `starting_executable` records it on first use otherwise.
void record_starting_executable();
const Result<std::filesystem::path>& starting_executable();

// Ends the process with `status` once the standard streams are flushed, without the exit
// handlers (threads of the toolkit and the runtime may still use what they would destroy):
// the one way the program ends once its event loop has run.
[[noreturn]] void end_process(int status);

// The rule itself, for a path as the system reported it (relative paths against the working
// folder).
Result<std::filesystem::path> resolve_starting_executable(const std::filesystem::path& reported);

}  // namespace orvane::host
