#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::testing {

// Builds a gzip-compressed (or plain) tar archive in memory, entry by entry, with whatever names
// and kinds a test needs (libarchive's writer).
class TarBuilder {
  public:
    TarBuilder& dir(std::string_view path, unsigned mode = 0755);
    TarBuilder& file(std::string_view path, std::string_view content, unsigned mode = 0644,
                     int64_t mtime = 1700000000);
    TarBuilder& symlink(std::string_view path, std::string_view target);
    TarBuilder& hardlink(std::string_view path, std::string_view target);
    // A fifo (or another special kind, as an AE_IF* type).
    TarBuilder& special(std::string_view path, unsigned type);

    std::vector<uint8_t> gzip() const;
    // The same archive without compression.
    std::vector<uint8_t> tar() const;

  private:
    std::vector<uint8_t> write(bool compressed) const;
    struct Entry {
        std::string path;
        unsigned type;
        unsigned mode;
        std::string content;  // file data or link target
        int64_t mtime;
        bool hardlink = false;
    };
    std::vector<Entry> entries_;
};

}  // namespace orvane::testing
