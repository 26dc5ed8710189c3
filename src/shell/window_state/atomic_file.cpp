#include "shell/window_state/atomic_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace orvane::shell::window_state {

namespace {

Error system_error(const char* what, const std::filesystem::path& path, int error) {
    return Error{std::string(what) + " " + path.string() + ": " + std::strerror(error)};
}

Status write_all(int fd, std::string_view content, const std::filesystem::path& path) {
    while (!content.empty()) {
        ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return system_error("failed to write", path, errno);
        }
        content.remove_prefix(static_cast<size_t>(written));
    }
    return {};
}

}  // namespace

Status replace_file_atomically(const std::filesystem::path& file, std::string_view content) {
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    // Default permissions for a new file: the umask applies to 0666.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return system_error("failed to create", temporary, errno);

    Status status = write_all(fd, content, temporary);
    if (status && ::fsync(fd) != 0) status = system_error("failed to flush", temporary, errno);
    if (::close(fd) != 0 && status) status = system_error("failed to close", temporary, errno);
    if (status && std::rename(temporary.c_str(), file.c_str()) != 0) {
        status = system_error("failed to replace", file, errno);
    }
    if (!status) ::unlink(temporary.c_str());
    return status;
}

}  // namespace orvane::shell::window_state
