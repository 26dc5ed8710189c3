#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace orvane::update {

// A path below the bundle's root, as its components.
using InnerPath = std::vector<std::string>;

// Writes a bundle's tree below a root folder, entry by entry, through file descriptors that
// never follow a symbolic link: nothing can land outside the root, and nothing already written
// is replaced. Every write, close and flush is checked.
class BundleWriter {
  public:
    // Data of a regular file, block by block: (bytes, offset in the file), none at its end.
    using ReadBlock = std::function<Result<bool>(std::span<const uint8_t>& block, int64_t& offset)>;

    // `root` is an existing folder; `name` in errors is the entry's path in the archive.
    explicit BundleWriter(int root);

    Status folder(std::string_view name, const InnerPath& path, mode_t mode, timespec mtime);
    Status file(std::string_view name, const InnerPath& path, mode_t mode, timespec mtime,
                int64_t size, const ReadBlock& read);
    Status symlink(std::string_view name, const InnerPath& path, const std::string& target,
                   timespec mtime);
    Status hardlink(std::string_view name, const InnerPath& path, const InnerPath& target);
    // The root folder's own entry.
    void root_folder(mode_t mode, timespec mtime);

    // Gives every folder its mode and time (deepest first, after its contents were written),
    // then flushes the whole tree to disk.
    Status finish(mode_t default_root_mode);

  private:
    struct FolderAttributes {
        mode_t mode;
        timespec mtime;
    };

    int root_;
    // Folders with an entry of their own, by path; the root's under the empty path.
    std::map<InnerPath, FolderAttributes> folders_;
};

}  // namespace orvane::update
