/*
 * Makes, holds and removes the update's temporary folders, and clears those that an interrupted
 * update left behind. `UpdateFolder::make` creates a private folder under a random name and keeps
 * it locked with `flock` for as long as the object lives. That lock is how `visit_leftovers` tells
 * a running update's folders from leftovers: a folder it can lock is held by no process. Removal
 * works through descriptors relative to each parent and does not follow links.
 * `settle_bundle_backups` uses the same scan to restore a missing bundle from its backup before
 * the backup goes.
 */
#include "update/update_folder.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/entropy.hpp"
#include "base/os_error.hpp"

namespace orvane::update {

namespace {

constexpr std::string_view kSuffixCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kSuffixLength = 6;

}  // namespace

Result<std::string> random_folder_suffix() {
    uint8_t bytes[kSuffixLength];
    if (auto s = fill_random(bytes); !s) return s.error();
    std::string out;
    // Each random byte picks one character by its remainder modulo the set's size.
    for (uint8_t b : bytes)
        out += kSuffixCharacters[b % kSuffixCharacters.size()];
    return out;
}

namespace {

bool is_leftover_name(std::string_view name, std::initializer_list<std::string_view> prefixes) {
    for (std::string_view prefix : prefixes) {
        // A name must be exactly the prefix plus six characters; the remainder is then accepted
        // only when all six are from the set.
        if (name.size() != prefix.size() + kSuffixLength || !name.starts_with(prefix)) continue;
        return name.substr(prefix.size()).find_first_not_of(kSuffixCharacters) ==
               std::string_view::npos;
    }
    return false;
}

void remove_entry(int parent, const std::string& name);

// Empties the folder open at `folder`, everything below it included.
void remove_contents(int folder) {
    // A duplicate is handed over because `closedir` closes the descriptor it is given, while
    // `folder` must stay open for the removals. The names are gathered first and removed only
    // after the listing is closed.
    DIR* listing = fdopendir(dup(folder));
    if (!listing) return;
    std::vector<std::string> names;
    while (dirent* entry = readdir(listing)) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    closedir(listing);
    for (const auto& name : names)
        remove_entry(folder, name);
}

// A folder of ours that does not let us in (an unpacked bundle may hold read-only ones) is
// opened up first.
void remove_entry(int parent, const std::string& name) {
    struct stat st;
    // Not following links, a link is unlinked as itself and its target is left alone.
    if (fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
    if (!S_ISDIR(st.st_mode)) {
        unlinkat(parent, name.c_str(), 0);
        return;
    }
    // Only folders owned by the effective user are opened up, to 0700, so that they can be listed
    // and emptied.
    if (st.st_uid == geteuid() && (st.st_mode & S_IRWXU) != S_IRWXU) {
        fchmodat(parent, name.c_str(), S_IRWXU, 0);
    }
    // O_NOFOLLOW keeps a folder that was replaced by a link since the stat from being entered.
    int folder = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return;
    remove_contents(folder);
    close(folder);
    unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

// The folder opened and locked for this process alone: its descriptor, or -1 with errno set.
int lock_folder(const std::filesystem::path& path) {
    const int lock = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // Returns the descriptor both on success and when `open` fails (negative, with open's errno).
    // A failed lock keeps its errno across the `close`.
    if (lock < 0 || flock(lock, LOCK_EX | LOCK_NB) == 0) return lock;
    const int code = errno;
    close(lock);
    errno = code;
    return -1;
}

}  // namespace

std::filesystem::path system_temp_folder() {
    const char* tmpdir = std::getenv("TMPDIR");
    return tmpdir && *tmpdir ? std::filesystem::path(tmpdir) : std::filesystem::path("/tmp");
}

Result<UpdateFolder> UpdateFolder::make(const std::filesystem::path& root,
                                        std::string_view prefix) {
    // A name is drawn at most 100 times; after that the error reports that the name exists.
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto suffix = random_folder_suffix();
        if (!suffix) return suffix.error();
        auto path = root / (std::string(prefix) + *suffix);
        // `mkdir` fails on an existing name, so the folder is always new and private to this user.
        // An existing name is drawn again.
        if (mkdir(path.c_str(), 0700) != 0) {
            if (errno == EEXIST) continue;
            return Error{os_error_text(errno)};
        }
        const int lock = lock_folder(path);
        if (lock < 0) {
            const int code = errno;
            // Removed so that an unlocked folder does not stay behind.
            remove_tree(path);
            return Error{os_error_text(code)};
        }
        return UpdateFolder(std::move(path), lock);
    }
    return Error{os_error_text(EEXIST)};
}

UpdateFolder::UpdateFolder(UpdateFolder&& other) noexcept
    : path_(std::move(other.path_)), lock_(other.lock_) {
    // Cleared so that the moved-from object's destructor removes and closes nothing.
    other.path_.clear();
    other.lock_ = -1;
}

void UpdateFolder::hold_again() {
    // The new folder is locked before the old lock is closed. If locking fails, `lock_` becomes -1
    // and nothing is held.
    const int lock = lock_folder(path_);
    if (lock_ >= 0) close(lock_);
    lock_ = lock;
}

UpdateFolder::~UpdateFolder() {
    if (!path_.empty()) remove_tree(path_);
    if (lock_ >= 0) close(lock_);
}

void remove_tree(const std::filesystem::path& path) {
    const auto parent = path.parent_path();
    // A bare name has no parent and is resolved in the current folder.
    int folder = open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    remove_entry(folder, path.filename().string());
    close(folder);
}

namespace {

// Each folder in `root` named by one of `prefixes` and six characters of the set, owned by
// this user and not held by a running update, while `visit` holds it locked.
template <class Visit>
void visit_leftovers(const std::filesystem::path& root,
                     std::initializer_list<std::string_view> prefixes, const Visit& visit) {
    int folder = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    std::vector<std::string> candidates;
    if (DIR* listing = fdopendir(dup(folder))) {
        while (dirent* entry = readdir(listing)) {
            if (is_leftover_name(entry->d_name, prefixes)) candidates.emplace_back(entry->d_name);
        }
        closedir(listing);
    }
    for (const auto& name : candidates) {
        struct stat st;
        if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        // Links, files and folders of other users are skipped.
        if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid()) continue;
        int held = openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (held < 0) continue;
        // A running update holds its folders locked; one that is free was left behind.
        if (flock(held, LOCK_EX | LOCK_NB) == 0) visit(folder, held, name);
        close(held);
    }
    close(folder);
}

}  // namespace

void remove_update_leftovers(const std::filesystem::path& root) {
    visit_leftovers(root, {kBackupFolderPrefix, kExtractionFolderPrefix, kDownloadFolderPrefix},
                    [](int folder, int, const std::string& name) { remove_entry(folder, name); });
}

void settle_bundle_backups(const std::filesystem::path& bundle, BackupsLeft left) {
    visit_leftovers(bundle.parent_path(), {kBackupFolderPrefix},
                    [&](int folder, int backup, const std::string& name) {
                        struct stat st;
                        // The bundle counts as missing only when `lstat` fails with ENOENT. Any
                        // other failure treats it as present.
                        const bool missing = lstat(bundle.c_str(), &st) != 0 && errno == ENOENT;
                        if (missing && renameat(backup, kBackupBundleName, folder,
                                                bundle.filename().c_str()) == 0) {
                            unlinkat(folder, name.c_str(), AT_REMOVEDIR);
                        } else if (left == BackupsLeft::Removed) {
                            remove_entry(folder, name);
                        }
                    });
}

}  // namespace orvane::update
