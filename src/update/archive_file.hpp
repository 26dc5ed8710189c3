#pragma once

#include <array>
#include <cstdint>
#include <filesystem>

namespace orvane::update {

// A downloaded archive on disk, with the BLAKE2b-512 digest of its bytes taken as they arrived.
struct ArchiveFile {
    std::filesystem::path path;
    uint64_t size = 0;
    std::array<uint8_t, 64> blake2b{};
};

}  // namespace orvane::update
