/*
 * Opens files for the state code only when they are regular files, and builds the error texts the
 * state code returns.
 */
#include "shell/window_state/regular_file.hpp"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

namespace orvane::shell::window_state {

// The reason is the text std::strerror gives for `error`.
Error system_error(const char* what, const std::filesystem::path& path, int error) {
    return Error{std::string(what) + " " + path.string() + ": " + std::strerror(error)};
}

Error not_a_regular_file(const std::filesystem::path& path) {
    return Error{path.string() + " is not a regular file"};
}

Result<FileDescriptor> open_regular_file(const std::filesystem::path& path, int flags,
                                         mode_t mode) {
    // Opening a device can act on it (a tape rewinds when closed): look before opening.
    struct stat info {};
    // A failing stat, as for a file that does not exist yet, does not refuse; the open below then
    // creates the file or fails.
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return not_a_regular_file(path);
    // O_NONBLOCK keeps a FIFO with no writer from blocking the open. O_NOCTTY keeps a terminal
    // from becoming the controlling one.
    FileDescriptor fd(::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode));
    if (fd.get() < 0) return system_error("failed to open", path, errno);
    if (::fstat(fd.get(), &info) != 0) return system_error("failed to look at", path, errno);
    if (!S_ISREG(info.st_mode)) return not_a_regular_file(path);
    return fd;
}

}  // namespace orvane::shell::window_state
