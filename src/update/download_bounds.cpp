/*
 * Works out the byte and time bounds of an archive download: how much space the file system under
 * an open file has, whether more archive bytes still fit below the fixed ceiling and the
 * free-space reserve, and how long the whole transfer may run. The space is measured once and then
 * passed to archive_room for each check. The deadline depends only on the transfer limits and the
 * announced length.
 */
#include "update/download_bounds.hpp"

#include <sys/statvfs.h>

#include <cerrno>
#include <limits>
#include <string>

#include "base/os_error.hpp"

namespace orvane::update {

Result<FileSystemSpace> file_system_space(int fd) {
    struct statvfs fs;
    if (fstatvfs(fd, &fs) != 0) return Error{os_error_text(errno)};
    // Both sizes are block counts times the fragment size; f_bavail counts only the blocks an
    // unprivileged process may use, so available can be below the plain free count.
    return FileSystemSpace{static_cast<uint64_t>(fs.f_blocks) * fs.f_frsize,
                           static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize};
}

Status archive_room(uint64_t written, uint64_t more, const FileSystemSpace& space) {
    // The sum is never formed, so it cannot wrap: `more` is tested first, which keeps the
    // subtraction from going below zero.
    if (more > kArchiveCeiling || written > kArchiveCeiling - more) {
        return Error{"the update archive is larger than " + std::to_string(kArchiveCeiling) +
                     " bytes"};
    }
    // Dividing before multiplying keeps the product small and rounds down: a 1050-byte file system
    // reserves 1050 / 100 * 5 = 50 bytes.
    const uint64_t reserve = space.size / 100 * kReservePercent;
    if (space.available < reserve || space.available - reserve < more) {
        return Error{"the update archive does not fit: " + std::to_string(written + more) +
                     " bytes would leave less than " + std::to_string(kReservePercent) +
                     "% of the temporary folder's file system free (" +
                     std::to_string(space.available) + " of " + std::to_string(space.size) +
                     " bytes available)"};
    }
    return {};
}

std::chrono::milliseconds download_deadline(const TransferLimits& limits,
                                            std::optional<uint64_t> announced) {
    if (!announced) return limits.download_ceiling;
    // A zero rate is taken as one byte a second so that the division is defined.
    const uint64_t rate = std::max<uint64_t>(limits.download_rate, 1);
    const uint64_t most = std::numeric_limits<std::chrono::milliseconds::rep>::max() / 2;
    const uint64_t seconds = *announced / rate;
    // Whole seconds and the remainder are converted apart so nothing overflows: 100000 bytes at
    // 32768 a second gives 3000 ms plus 1696 * 1000 / 32768 = 51 ms, 3051 ms in all. `most` is
    // half the largest count, so base plus a capped transfer cannot wrap.
    const uint64_t transfer =
        seconds > most / 1000 ? most : seconds * 1000 + *announced % rate * 1000 / rate;
    const uint64_t base = static_cast<uint64_t>(limits.download_base.count());
    return std::chrono::milliseconds(static_cast<std::chrono::milliseconds::rep>(
        std::min(most, base + std::min(transfer, most))));
}

}  // namespace orvane::update
