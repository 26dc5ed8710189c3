#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "base/result.hpp"
#include "update/archive_file.hpp"
#include "update/lazy_libraries.hpp"

namespace orvane::update {

// The file name of an archive in the folder it is written to.
inline constexpr const char* kArchiveName = "archive.tar.gz";

// Writes an archive to a new file of its own as its bytes come, and hashes them (BLAKE2b-512)
// on the way. No write passes the archive ceiling or leaves the file system less than its
// reserve (download_bounds.hpp).
class ArchiveWriter {
  public:
    explicit ArchiveWriter(const SodiumLibrary& sodium);
    ~ArchiveWriter();
    ArchiveWriter(const ArchiveWriter&) = delete;
    ArchiveWriter& operator=(const ArchiveWriter&) = delete;

    // Makes the file, private to this user; it must not exist yet.
    Status create(const std::filesystem::path& path);
    // Whether `more` bytes could still be written.
    Status room(uint64_t more) const;
    Status write(std::span<const uint8_t> bytes);
    // Closes the file: its path, size and digest.
    Result<ArchiveFile> finish();

  private:
    const SodiumLibrary& sodium_;
    std::filesystem::path path_;
    int fd_ = -1;
    uint64_t size_ = 0;
    crypto_generichash_state hash_;
};

}  // namespace orvane::update
