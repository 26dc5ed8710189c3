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

namespace orvane::shell::window_state {

namespace {

namespace fs = std::filesystem;

constexpr mode_t kNewFileMode = 0600;  // it describes the user's desktop
constexpr int kMaxLinks = 40;          // as the kernel's own limit on a path's symbolic links

Error system_error(const char* what, const fs::path& path, int error) {
    return Error{std::string(what) + " " + path.string() + ": " + std::strerror(error)};
}

// Closes a descriptor on scope exit.
class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
    Descriptor& operator=(Descriptor&&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

// The file a path finally names, through every symbolic link on the way; it may not exist yet.
Result<fs::path> final_target(fs::path path) {
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) {
            if (errno == ENOENT) return path;
            return system_error("failed to look at", path, errno);
        }
        if (!S_ISLNK(info.st_mode)) return path;
        std::array<char, 4096> buffer{};
        ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size() - 1);
        if (length < 0) return system_error("failed to read the link", path, errno);
        fs::path next(std::string(buffer.data(), static_cast<size_t>(length)));
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return system_error("failed to follow", path, ELOOP);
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
    Descriptor fd;
    std::optional<fs::path> name;  // absent while the file has no name yet
};

// A file for the new text: nameless (O_TMPFILE) where the file system has that, so that a kill
// before the rename leaves nothing behind; else created under a name of its own.
Result<Temporary> create_temporary(const fs::path& folder, const std::string& prefix) {
    int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, kNewFileMode);
    if (fd >= 0) return Temporary{Descriptor(fd), std::nullopt};
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return system_error("failed to create a file in", folder, errno);
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path name = folder / (prefix + random_suffix());
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
        if (fd >= 0) return Temporary{Descriptor(fd), name};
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
    Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) return system_error("failed to open", folder, errno);
    // Some file systems cannot flush a folder; the rename is then as safe as they make it.
    if (::fsync(dir.get()) != 0 && errno != EINVAL)
        return system_error("failed to flush", folder, errno);
    return {};
}

}  // namespace

std::string temporary_prefix(const fs::path& file) {
    return file.filename().string() + ".tmp-";
}

void remove_temporary_files(const fs::path& file) {
    auto target = final_target(file);
    if (!target) return;
    remove_leftovers(target->parent_path().empty() ? fs::path(".") : target->parent_path(),
                     temporary_prefix(*target));
}

Status replace_file_atomically(const fs::path& file, std::string_view content) {
    auto target = final_target(file);
    if (!target) return target.error();
    const fs::path folder = target->parent_path().empty() ? fs::path(".") : target->parent_path();
    const std::string prefix = temporary_prefix(*target);

    mode_t mode = kNewFileMode;
    struct stat existing {};
    if (::stat(target->c_str(), &existing) == 0) mode = existing.st_mode & 07777;

    remove_leftovers(folder, prefix);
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
    if (status && std::rename(name->c_str(), target->c_str()) != 0)
        status = system_error("failed to replace", *target, errno);
    if (!status) {
        if (name) ::unlink(name->c_str());
        return status;
    }
    return flush_folder(folder);
}

}  // namespace orvane::shell::window_state
