#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "base/file_descriptor.hpp"
#include "base/result.hpp"

namespace orvane::shell::window_state {

// The error of a system call on `path`, as "<what> <path>: <reason>".
Error system_error(const char* what, const std::filesystem::path& path, int error);

// "<path> is not a regular file".
Error not_a_regular_file(const std::filesystem::path& path);

// Opens `path` with `flags` (O_RDONLY, or O_WRONLY with O_CREAT...) only when it is a regular
// file. A FIFO, a device, a socket or a folder there is refused without blocking and, unless
// it is put there while this runs, without being opened at all; what decides is the opened
// descriptor, so that a file swapped for something else after the look at the path is refused
// all the same.
Result<FileDescriptor> open_regular_file(const std::filesystem::path& path, int flags,
                                         mode_t mode = 0);

}  // namespace orvane::shell::window_state
