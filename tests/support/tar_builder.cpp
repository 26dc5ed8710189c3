/*
 * Records archive entries in order and writes them with libarchive into a memory buffer as a
 * restricted pax tar, gzip-filtered or not. The adders only append to entries_ and return the
 * builder, so calls chain. Nothing is checked until write, which passes each entry's path, type,
 * mode and time unchanged, so tests can produce odd names, links and special files. gzip and tar
 * write the same entries.
 */
#include "support/tar_builder.hpp"

#include <archive.h>
#include <archive_entry.h>

namespace orvane::testing {

TarBuilder& TarBuilder::dir(std::string_view path, unsigned mode) {
    // Directories, symlinks, hard links and special entries all get the same time as file's
    // default.
    entries_.push_back({std::string(path), AE_IFDIR, mode, "", 1700000000});
    return *this;
}

TarBuilder& TarBuilder::file(std::string_view path, std::string_view content, unsigned mode,
                             int64_t mtime) {
    entries_.push_back({std::string(path), AE_IFREG, mode, std::string(content), mtime});
    return *this;
}

TarBuilder& TarBuilder::symlink(std::string_view path, std::string_view target) {
    // Symlinks always get mode 0777, and content holds the target.
    entries_.push_back({std::string(path), AE_IFLNK, 0777, std::string(target), 1700000000});
    return *this;
}

TarBuilder& TarBuilder::hardlink(std::string_view path, std::string_view target) {
    // A hard link is a regular-file entry flagged hardlink, with the path it names in content and
    // no data of its own.
    entries_.push_back({std::string(path), AE_IFREG, 0644, std::string(target), 1700000000, true});
    return *this;
}

TarBuilder& TarBuilder::special(std::string_view path, unsigned type) {
    entries_.push_back({std::string(path), type, 0644, "", 1700000000});
    return *this;
}

std::vector<uint8_t> TarBuilder::gzip() const {
    return write(true);
}

std::vector<uint8_t> TarBuilder::tar() const {
    return write(false);
}

std::vector<uint8_t> TarBuilder::write(bool compressed) const {
    // The buffer starts at 1 MiB and grows fourfold after each failed close, to 4 MiB, then 16
    // MiB, with every entry written again each time.
    std::vector<uint8_t> out(1 << 20);
    size_t used = 0;
    for (;;) {
        archive* a = archive_write_new();
        if (compressed) archive_write_add_filter_gzip(a);
        archive_write_set_format_pax_restricted(a);
        archive_write_open_memory(a, out.data(), out.size(), &used);
        for (const auto& e : entries_) {
            archive_entry* entry = archive_entry_new();
            archive_entry_set_pathname(entry, e.path.c_str());
            archive_entry_set_filetype(entry, e.type);
            archive_entry_set_perm(entry, e.mode);
            archive_entry_set_mtime(entry, e.mtime, 0);
            if (e.hardlink) {
                // Hard links are checked first because their type is AE_IFREG too, so they get no
                // size here and no data below.
                archive_entry_set_hardlink(entry, e.content.c_str());
            } else if (e.type == AE_IFLNK) {
                archive_entry_set_symlink(entry, e.content.c_str());
            } else if (e.type == AE_IFREG) {
                // Only regular files get a size, and it equals the number of content bytes written
                // after the header.
                archive_entry_set_size(entry, static_cast<la_int64_t>(e.content.size()));
            }
            archive_write_header(a, entry);
            if (e.type == AE_IFREG && !e.hardlink) {
                archive_write_data(a, e.content.data(), e.content.size());
            }
            archive_entry_free(entry);
        }
        int closed = archive_write_close(a);
        archive_write_free(a);
        if (closed == ARCHIVE_OK) break;
        out.resize(out.size() * 4);  // the buffer was too small
    }
    // used holds the count libarchive wrote, so the buffer is cut to the archive's length.
    out.resize(used);
    return out;
}

}  // namespace orvane::testing
