#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "base/result.hpp"

namespace orvane::update {

// Unpacks a gzip-compressed tar archive of one bundle into `destination`, an existing empty
// folder that takes the place of the archive's top folder (whatever that is named). Folders,
// regular files, symbolic links and hard links are made with their permission bits (the lowest
// nine) and modification times, then the whole tree is flushed to disk.
//
// It fails closed: every warning of the archive reader, every failed or short write and every
// failed close or flush fails the whole unpacking. So does an archive that is not gzip, that
// holds no top folder or more than one, or an entry with an absolute path or a ".." component,
// a device, fifo or socket, a file at the top level, an entry deeper than 128 folders, and an
// entry that would be written through a symbolic link or over anything already unpacked (a
// folder given again is the one exception). What was unpacked stays for the caller to remove.
// Without an entry for the top folder itself, `destination` is given the mode 0755.
Status unpack_bundle_archive(const std::filesystem::path& archive,
                             const std::filesystem::path& destination);
Status unpack_bundle_archive(std::span<const uint8_t> archive,
                             const std::filesystem::path& destination);

}  // namespace orvane::update
