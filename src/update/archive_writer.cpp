/*
 * Streams a download into a new file private to this user while hashing it with BLAKE2b-512. Each
 * write first checks, against the bytes written so far and the file system's free space, that it
 * fits. create must come first, then any number of writes, and finish closes the file and produces
 * the digest.
 */
#include "update/archive_writer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "base/os_error.hpp"
#include "update/download_bounds.hpp"

namespace orvane::update {

ArchiveWriter::ArchiveWriter(const SodiumLibrary& sodium) : sodium_(sodium) {
    // The hash is unkeyed and produces the full 64-byte digest.
    sodium_.generichash_init(&hash_, nullptr, 0, crypto_generichash_BYTES_MAX);
}

ArchiveWriter::~ArchiveWriter() {
    if (fd_ >= 0) close(fd_);
}

Status ArchiveWriter::create(const std::filesystem::path& path) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) return Error{os_error_text(errno)};
    path_ = path;
    return {};
}

Status ArchiveWriter::room(uint64_t more) const {
    auto space = file_system_space(fd_);
    if (!space) return space.error();
    return archive_room(size_, more, *space);
}

Status ArchiveWriter::write(std::span<const uint8_t> bytes) {
    if (auto s = room(bytes.size()); !s) return s;
    sodium_.generichash_update(&hash_, bytes.data(), bytes.size());
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            // An interrupted write is retried, and a short write continues from where it stopped.
            if (errno == EINTR) continue;
            return Error{os_error_text(errno)};
        }
        done += static_cast<size_t>(n);
    }
    size_ += bytes.size();
    return {};
}

Result<ArchiveFile> ArchiveWriter::finish() {
    const int fd = fd_;
    // The descriptor is cleared before closing, so the destructor never closes it again, even when
    // close fails.
    fd_ = -1;
    if (::close(fd) != 0) return Error{os_error_text(errno)};
    ArchiveFile file{path_, size_, {}};
    sodium_.generichash_final(&hash_, file.blake2b.data(), file.blake2b.size());
    return file;
}

}  // namespace orvane::update
