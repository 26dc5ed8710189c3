/*
 * Finds, once per process, the canonical path of the running executable from the name it was
 * executed under, refusing any path that passes through a symbolic link, and ends the process
 * without running exit handlers.
 */
#include "host/process.hpp"

#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "base/os_error.hpp"

namespace orvane::host {

namespace {

// The name the program was executed under, as given to execve (links not yet followed); the
// kernel's own record of the image when that name is unknown.
std::filesystem::path reported_executable() {
    // `getauxval` gives 0 when the entry is absent, and an empty name also falls through to the
    // kernel's link.
    if (auto name = reinterpret_cast<const char*>(getauxval(AT_EXECFN)); name && *name) {
        return name;
    }
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    // An unreadable link yields an empty path, which `resolve_starting_executable` turns into an
    // ENOENT error.
    return ec ? std::filesystem::path() : path;
}

std::once_flag recorded_once;
std::optional<Result<std::filesystem::path>> recorded;

}  // namespace

Result<std::filesystem::path> resolve_starting_executable(const std::filesystem::path& reported) {
    if (reported.empty()) return Error{os_error_text(ENOENT)};
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(reported, ec);
    if (ec) return Error{os_error_text(ec.value())};

    std::filesystem::path prefix;
    // Each growing prefix is checked with lstat, so a link anywhere, the executable itself
    // included, is refused: /opt/app/bin/x checks /opt, /opt/app, /opt/app/bin and /opt/app/bin/x.
    // The root, "." and the empty part after a trailing slash are skipped.
    for (const auto& part : absolute) {
        prefix /= part;
        if (part == prefix.root_path() || part == "." || part.empty()) continue;
        struct stat st;
        if (lstat(prefix.c_str(), &st) != 0) return Error{os_error_text(errno)};
        if (S_ISLNK(st.st_mode)) {
            return Error{"the path of the running executable contains a symbolic link: " +
                         prefix.string()};
        }
    }
    auto canonical = std::filesystem::canonical(absolute, ec);
    if (ec) return Error{os_error_text(ec.value())};
    return canonical;
}

void record_starting_executable() {
    std::call_once(recorded_once,
                   [] { recorded = resolve_starting_executable(reported_executable()); });
}

void end_process(int status) {
    // Flushes every open output stream first, since `_Exit` runs no atexit handlers or static
    // destructors.
    std::fflush(nullptr);
    std::_Exit(status);
}

const Result<std::filesystem::path>& starting_executable() {
    // The reference stays valid for the whole process: `recorded` is set once and never
    // reassigned.
    record_starting_executable();
    return *recorded;
}

}  // namespace orvane::host
