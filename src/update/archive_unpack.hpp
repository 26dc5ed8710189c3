#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "base/result.hpp"

namespace orvane::update {

// Unpacks a gzip-compressed tar archive of a bundle into `destination`, an existing folder that
// takes the place of the archive's top folder (whatever that is named). Folders, regular files,
// symbolic links and hard links are made with their permission bits (the lowest nine) and
// modification times. An entry with an absolute path or a ".." component, a device, fifo or
// socket, a file at the top level, and an entry that would be written through a symbolic link
// (or over a link or a folder) are refused, and the whole unpacking fails. Without an entry for
// the top folder itself, `destination` is given the mode 0755.
Status unpack_bundle_archive(std::span<const uint8_t> archive,
                             const std::filesystem::path& destination);

}  // namespace orvane::update
