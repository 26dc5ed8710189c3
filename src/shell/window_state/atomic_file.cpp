#include "shell/window_state/atomic_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <utility>

#include "base/entropy.hpp"
#include "shell/window_state/regular_file.hpp"

namespace orvane::shell::window_state {

namespace {

namespace fs = std::filesystem;

constexpr mode_t kNewFileMode = 0600;  // it describes the user's desktop
constexpr int kMaxLinks = 40;          // as the kernel's own limit on a path's symbolic links

// The file a path finally names, through every symbolic link on the way, and what is there
// (nothing when it does not exist yet).
struct Target {
    fs::path path;
    std::optional<struct stat> info;
};

Result<Target> final_target(fs::path path) {
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) {
            if (errno == ENOENT) return Target{path, std::nullopt};
            return system_error("failed to look at", path, errno);
        }
        if (!S_ISLNK(info.st_mode)) return Target{path, info};
        std::array<char, 4096> buffer{};
        ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size() - 1);
        if (length < 0) return system_error("failed to read the link", path, errno);
        fs::path next(std::string(buffer.data(), static_cast<size_t>(length)));
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return system_error("failed to follow", path, ELOOP);
}

fs::path folder_of(const fs::path& file) {
    return file.parent_path().empty() ? fs::path(".") : file.parent_path();
}

Status write_all(int fd, std::string_view content, const fs::path& path) {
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

std::string random_suffix() {
    constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::array<uint8_t, 8> bytes{};
    if (!fill_random(bytes)) {
        // Names need only be unlikely to meet; a clash is retried.
        auto seed = static_cast<unsigned>(::getpid()) ^ static_cast<unsigned>(::clock());
        for (auto& b : bytes)
            b = static_cast<uint8_t>(seed = seed * 1103515245u + 12345u);
    }
    std::string out;
    for (auto b : bytes)
        out += kLetters[b % (sizeof kLetters - 1)];
    return out;
}

// Removes what earlier saves of this file left behind when they were killed between naming
// their temporary file and renaming it.
void remove_leftovers(const fs::path& folder, const std::string& prefix) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (dirent* entry = ::readdir(dir)) {
        if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

struct Temporary {
    FileDescriptor fd;
    std::optional<fs::path> name;  // absent while the file has no name yet
};

// A file for the new text: nameless (O_TMPFILE) where the file system has that, so that a kill
// before the rename leaves nothing behind; else created under a name of its own.
Result<Temporary> create_temporary(const fs::path& folder, const std::string& prefix) {
    int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, kNewFileMode);
    if (fd >= 0) return Temporary{FileDescriptor(fd), std::nullopt};
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return system_error("failed to create a file in", folder, errno);
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path name = folder / (prefix + random_suffix());
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
        if (fd >= 0) return Temporary{FileDescriptor(fd), name};
        if (errno != EEXIST) return system_error("failed to create", name, errno);
    }
    return system_error("failed to create a file in", folder, EEXIST);
}

// Gives a nameless temporary file a name of its own, so that it can be renamed over the file.
Result<fs::path> name_temporary(int fd, const fs::path& folder, const std::string& prefix) {
    const std::string descriptor = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path name = folder / (prefix + random_suffix());
        if (::linkat(AT_FDCWD, descriptor.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return name;
        if (errno != EEXIST) return system_error("failed to name", name, errno);
    }
    return system_error("failed to name a file in", folder, EEXIST);
}

Status flush_folder(const fs::path& folder) {
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) return system_error("failed to open", folder, errno);
    // Some file systems cannot flush a folder; the rename is then as safe as they make it.
    if (::fsync(dir.get()) != 0 && errno != EINVAL)
        return system_error("failed to flush", folder, errno);
    return {};
}

// Writes the whole text, flushed, to a new file in `folder` with `mode`, and gives its name.
Result<fs::path> write_temporary(const fs::path& folder, const std::string& prefix, mode_t mode,
                                 std::string_view content) {
    auto temporary = create_temporary(folder, prefix);
    if (!temporary) return temporary.error();
    int fd = temporary->fd.get();
    const fs::path& shown = temporary->name ? *temporary->name : folder;

    Status status;
    if (::fchmod(fd, mode) != 0) status = system_error("failed to set the mode of", shown, errno);
    if (status) status = write_all(fd, content, shown);
    if (status && ::fsync(fd) != 0) status = system_error("failed to flush", shown, errno);
    std::optional<fs::path> name = temporary->name;
    if (status && !name) {
        auto named = name_temporary(fd, folder, prefix);
        if (named)
            name = *named;
        else
            status = named.error();
    }
    if (::close(temporary->fd.release()) != 0 && status)
        status = system_error("failed to close", shown, errno);
    if (!status) {
        if (name) ::unlink(name->c_str());
        return status.error();
    }
    return *name;
}

// A link's target on another file system than the link's folder, which no rename from there
// reaches: its content is replaced in place, through a descriptor that is a regular file's.
Status overwrite(const Target& target, std::string_view content) {
    const int flags = O_WRONLY | O_NOFOLLOW | (target.info ? 0 : O_CREAT | O_EXCL);
    auto fd = open_regular_file(target.path, flags, kNewFileMode);
    if (!fd) return fd.error();
    if (!target.info && ::fchmod(fd->get(), kNewFileMode) != 0)
        return system_error("failed to set the mode of", target.path, errno);
    if (::ftruncate(fd->get(), 0) != 0) return system_error("failed to write", target.path, errno);
    if (auto written = write_all(fd->get(), content, target.path); !written) return written;
    if (::fsync(fd->get()) != 0) return system_error("failed to flush", target.path, errno);
    if (::close(fd->release()) != 0) return system_error("failed to close", target.path, errno);
    return {};
}

}  // namespace

std::string temporary_prefix(const fs::path& file) {
    return file.filename().string() + ".tmp-";
}

void remove_temporary_files(const fs::path& file) {
    remove_leftovers(folder_of(file), temporary_prefix(file));
}

Status replace_file_atomically(const fs::path& file, std::string_view content) {
    auto target = final_target(file);
    if (!target) return target.error();
    // Whatever else the links end at (a FIFO, a device, a folder) stays as it is. Only who may
    // write in the target's folder could put such a thing there before the rename below, and
    // the rename would then replace that name, never write to what it names.
    if (target->info && !S_ISREG(target->info->st_mode)) return not_a_regular_file(target->path);
    const mode_t mode = target->info ? target->info->st_mode & 07777 : kNewFileMode;

    // The temporary file, and the clean-up after a killed save, stay in the file's own folder,
    // wherever its link points.
    const fs::path folder = folder_of(file);
    const std::string prefix = temporary_prefix(file);
    remove_leftovers(folder, prefix);
    auto name = write_temporary(folder, prefix, mode, content);
    if (!name) return name.error();
    if (::rename(name->c_str(), target->path.c_str()) != 0) {
        const int error = errno;
        ::unlink(name->c_str());
        if (error != EXDEV) return system_error("failed to replace", target->path, error);
        if (auto written = overwrite(*target, content); !written) return written;
    }
    return flush_folder(folder_of(target->path));
}

}  // namespace orvane::shell::window_state
