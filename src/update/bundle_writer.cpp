/*
 * Unpacks archive entries below a root folder. open_parent resolves each entry one component at a
 * time with O_NOFOLLOW, starting from a duplicate of the root descriptor. Files are created with
 * O_EXCL at 0600, and symlinks and hard links also fail on an existing name, so an entry never
 * overwrites what is there; taken then explains the collision. Folders are made 0700 and recorded
 * in folders_. finish must run last: it applies the recorded modes and times deepest first, then
 * syncs the file system.
 */
#include "update/bundle_writer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "base/file_descriptor.hpp"
#include "base/os_error.hpp"

namespace orvane::update {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

Error refused(std::string_view name, std::string_view reason) {
    return Error{"refused archive entry `" + std::string(name) + "`: " + std::string(reason)};
}

Error write_failure(std::string_view name, int code) {
    return Error{"cannot unpack `" + std::string(name) + "`: " + os_error_text(code)};
}

// What stands in the way of an entry at a name that is taken already.
Error taken(std::string_view name, int folder, const std::string& last) {
    struct stat st;
    if (fstatat(folder, last.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(st.st_mode)) return refused(name, "it would replace a link");
        if (S_ISDIR(st.st_mode)) return refused(name, "it would replace a folder");
    }
    return refused(name, "it is given twice");
}

// Opens the folder that holds the entry's last component, one component at a time and never
// through a link; missing folders are made on the way (mode 0777 less the umask) when `make`.
Result<FileDescriptor> open_parent(int root, std::string_view name, const InnerPath& path,
                                   bool make) {
    // Starts from a duplicate so the loop can replace `folder` without closing the caller's root
    // descriptor.
    FileDescriptor folder(fcntl(root, F_DUPFD_CLOEXEC, 0));
    if (folder.get() < 0) return write_failure(name, errno);
    // Stops before the last component, which the caller creates; a one-part path yields the root
    // itself.
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        const char* part = path[i].c_str();
        int next = openat(folder.get(), part, kFolderFlags);
        if (next < 0 && errno == ENOENT && make) {
            // EEXIST means the folder appeared meanwhile. The open that follows still refuses a
            // link or a non-folder.
            if (mkdirat(folder.get(), part, 0777) != 0 && errno != EEXIST) {
                return write_failure(name, errno);
            }
            next = openat(folder.get(), part, kFolderFlags);
        }
        if (next < 0) {
            // With O_NOFOLLOW, opening a component that is a link fails with ELOOP.
            if (errno == ELOOP) return refused(name, "it would be written through a link");
            if (errno == ENOTDIR) return refused(name, "a folder on its path is a file");
            return write_failure(name, errno);
        }
        folder = FileDescriptor(next);
    }
    return folder;
}

// pwrite at explicit offsets lets a sparse file's blocks skip its holes. A short write resumes at
// offset + done.
Status write_all(int fd, std::span<const uint8_t> block, int64_t offset, std::string_view name) {
    size_t done = 0;
    while (done < block.size()) {
        const ssize_t n = pwrite(fd, block.data() + done, block.size() - done,
                                 static_cast<off_t>(offset + static_cast<int64_t>(done)));
        if (n < 0) {
            if (errno == EINTR) continue;
            return write_failure(name, errno);
        }
        // A write that takes nothing is as good as a full disk.
        if (n == 0) return write_failure(name, ENOSPC);
        done += static_cast<size_t>(n);
    }
    return {};
}

}  // namespace

BundleWriter::BundleWriter(int root) : root_(root) {}

void BundleWriter::root_folder(mode_t mode, timespec mtime) {
    folders_[InnerPath{}] = {mode, mtime};
}

Status BundleWriter::folder(std::string_view name, const InnerPath& path, mode_t mode,
                            timespec mtime) {
    auto parent = open_parent(root_, name, path, true);
    if (!parent) return parent.error();
    const std::string& last = path.back();
    // Made 0700 until finish, so the writer can add entries inside whatever mode the archive gives
    // the folder.
    if (mkdirat(parent->get(), last.c_str(), 0700) != 0) {
        if (errno != EEXIST) return write_failure(name, errno);
        // A folder given again (or made already on the way to an earlier entry) is the same
        // folder; anything else there is not replaced.
        struct stat st;
        if (fstatat(parent->get(), last.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISDIR(st.st_mode)) {
            return taken(name, parent->get(), last);
        }
    }
    // A later entry for the same path replaces the recorded mode and time.
    folders_[path] = {mode, mtime};
    return {};
}

Status BundleWriter::file(std::string_view name, const InnerPath& path, mode_t mode, timespec mtime,
                          int64_t size, const ReadBlock& read) {
    auto parent = open_parent(root_, name, path, true);
    if (!parent) return parent.error();
    const std::string& last = path.back();
    // O_EXCL with O_NOFOLLOW fails on any existing name, a link included, so nothing already there
    // is written through or replaced.
    FileDescriptor out(openat(parent->get(), last.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.get() < 0) {
        if (errno == EEXIST) return taken(name, parent->get(), last);
        return write_failure(name, errno);
    }
    for (;;) {
        std::span<const uint8_t> block;
        int64_t offset = 0;
        // The callback fills block and offset. Returning true means a block to write, false means
        // end of data, and an error stops the unpack.
        auto more = read(block, offset);
        if (!more) return more.error();
        if (!*more) break;
        if (auto s = write_all(out.get(), block, offset, name); !s) return s;
    }
    // A sparse file may end in a hole.
    if (ftruncate(out.get(), static_cast<off_t>(size)) != 0) return write_failure(name, errno);
    // Only permission bits are applied: the 0777 mask drops setuid, setgid and sticky bits from
    // the archive mode.
    if (fchmod(out.get(), mode & 0777) != 0) return write_failure(name, errno);
    // Access time is left as is (UTIME_OMIT). The modification time is set after the writes, which
    // would otherwise change it.
    const timespec times[2] = {{0, UTIME_OMIT}, mtime};
    if (futimens(out.get(), times) != 0) return write_failure(name, errno);
    // close is checked too, since a deferred write error can surface there.
    if (int code = out.close(); code != 0) return write_failure(name, code);
    return {};
}

Status BundleWriter::symlink(std::string_view name, const InnerPath& path,
                             const std::string& target, timespec mtime) {
    if (target.empty()) return refused(name, "its link has no target");
    auto parent = open_parent(root_, name, path, true);
    if (!parent) return parent.error();
    const std::string& last = path.back();
    if (symlinkat(target.c_str(), parent->get(), last.c_str()) != 0) {
        if (errno == EEXIST) return taken(name, parent->get(), last);
        return write_failure(name, errno);
    }
    const timespec times[2] = {{0, UTIME_OMIT}, mtime};
    // AT_SYMLINK_NOFOLLOW sets the time of the link itself, not of its target.
    if (utimensat(parent->get(), last.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
        return write_failure(name, errno);
    }
    return {};
}

Status BundleWriter::hardlink(std::string_view name, const InnerPath& path,
                              const InnerPath& target) {
    // make is false, so a target whose folders were never made cannot be linked.
    auto source = open_parent(root_, name, target, false);
    if (!source) return source.error();
    struct stat st;
    if (fstatat(source->get(), target.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return refused(name, "its link target is not in the archive before it");
    }
    if (!S_ISREG(st.st_mode)) return refused(name, "its link target is not a file");
    auto parent = open_parent(root_, name, path, true);
    if (!parent) return parent.error();
    const std::string& last = path.back();
    // With flags 0, linkat does not follow a link at the source; the source was also checked above
    // to be a regular file.
    if (linkat(source->get(), target.back().c_str(), parent->get(), last.c_str(), 0) != 0) {
        if (errno == EEXIST) return taken(name, parent->get(), last);
        return write_failure(name, errno);
    }
    return {};
}

Status BundleWriter::finish(mode_t default_root_mode) {
    // A root with no entry of its own still gets a mode, and UTIME_OMIT leaves its time unchanged.
    if (!folders_.count(InnerPath{})) folders_[InnerPath{}] = {default_root_mode, {0, UTIME_OMIT}};
    // Deepest first: a folder's time is set after everything inside it was made, and a
    // read-only folder is made read-only after its contents.
    std::vector<std::pair<InnerPath, FolderAttributes>> order(folders_.begin(), folders_.end());
    // Sorted by component count, longest first; stable_sort keeps the map's order among equal
    // depths. For example, a/b/c (3) is set before a/b (2), then a (1), then the root (0).
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    for (const auto& [path, attributes] : order) {
        const std::string name = path.empty() ? "." : path.back();
        // The root is used through a duplicate of root_. Other folders are reopened by path
        // without making anything.
        FileDescriptor folder(path.empty() ? fcntl(root_, F_DUPFD_CLOEXEC, 0) : -1);
        if (!path.empty()) {
            auto parent = open_parent(root_, name, path, false);
            if (!parent) return parent.error();
            folder = FileDescriptor(openat(parent->get(), path.back().c_str(), kFolderFlags));
        }
        if (folder.get() < 0) return write_failure(name, errno);
        if (fchmod(folder.get(), attributes.mode & 0777) != 0) return write_failure(name, errno);
        const timespec times[2] = {{0, UTIME_OMIT}, attributes.mtime};
        if (futimens(folder.get(), times) != 0) return write_failure(name, errno);
    }
    // One flush of the file system for the whole tree, files, folders and all: cheaper than
    // one per file, and it reports a failed write-back like they would.
    if (syncfs(root_) != 0) return write_failure(".", errno);
    return {};
}

}  // namespace orvane::update
