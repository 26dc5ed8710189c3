#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "base/result.hpp"
#include "update/http_client.hpp"

namespace orvane::update {

// An archive is never larger than this, announced or not: far above any real bundle.
inline constexpr uint64_t kArchiveCeiling = uint64_t{2} << 30;
// The share of its file system's size (in percent) that a download leaves free, for the
// other programs that write there.
inline constexpr uint64_t kReservePercent = 5;

// The size of a file system and what of it this process may still write.
struct FileSystemSpace {
    uint64_t size = 0;
    uint64_t available = 0;
};
// The space of the file system that holds the open file `fd`.
Result<FileSystemSpace> file_system_space(int fd);

// Whether `more` bytes of an archive may follow the `written` ones: never beyond the ceiling,
// and never so far that less than the reserve of the file system stays free. Asked before the
// first byte, with the announced length as `more` (0 without one), and before each write.
Status archive_room(uint64_t written, uint64_t more, const FileSystemSpace& space);

// How long the whole archive download may take: the base time and the announced length at
// the minimum rate, or the fixed ceiling without an announced length.
std::chrono::milliseconds download_deadline(const TransferLimits& limits,
                                            std::optional<uint64_t> announced);

}  // namespace orvane::update
