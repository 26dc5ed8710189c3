/*
 * Unpacks a gzip tar of one bundle through libarchive, which is loaded on first use. Each entry's
 * path is checked and split into its top folder and inner components. The entry is then passed to
 * a BundleWriter that writes relative to an open descriptor of the destination. Both public entry
 * points load the library, set up a reader for gzip and tar only, and open their source, a file or
 * memory. They then share the same walk over headers, which ends with the writer's finish.
 */
#include "update/archive_unpack.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>

#include "base/os_error.hpp"
#include "update/bundle_writer.hpp"
#include "update/lazy_libraries.hpp"

namespace orvane::update {

namespace {

constexpr size_t kMaxDepth = 128;
constexpr size_t kReadBlock = 64 * 1024;

// libarchive, once an entry point has made sure it is loaded.
const ArchiveLibrary& lib() {
    // The load result is dereferenced unchecked; callers reach this only after archive_library
    // succeeded in an entry point.
    return **archive_library();
}

struct ReadFree {
    void operator()(archive* a) const { lib().read_free(a); }
};
using Reader = std::unique_ptr<archive, ReadFree>;

Error refused(std::string_view path, std::string_view reason) {
    return Error{"refused archive entry `" + std::string(path) + "`: " + std::string(reason)};
}

Error archive_failure(archive* a, const char* what) {
    const char* text = lib().error_string(a);
    return Error{std::string(what) + ": " + (text ? text : "unknown archive error")};
}

// An entry's path: its top folder, and the components below it.
struct EntryPath {
    std::string top;  // empty for the archive's own root ("." or "./")
    InnerPath inner;
};

// Splits on '/', skipping empty and "." components and refusing "..". For example,
// "./app/bin//tool" gives top "app" and inner ["bin", "tool"], while "./" gives an empty top.
Result<EntryPath> read_entry_path(std::string_view path) {
    if (path.empty()) return refused(path, "it has no name");
    if (path.front() == '/') return refused(path, "its path is absolute");
    EntryPath out;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string_view part = path.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part == "..") return refused(path, "its path has a \"..\" component");
        if (!part.empty() && part != ".") {
            if (out.top.empty()) {
                out.top = part;
            } else {
                out.inner.emplace_back(part);
            }
        }
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    // Depth counts inner components only: "app" plus 128 components passes, and 129 is refused.
    if (out.inner.size() > kMaxDepth) return refused(path, "its path is too deep");
    return out;
}

timespec mtime_of(archive_entry* entry) {
    // UTIME_OMIT in the nanoseconds field is the utimensat marker for leaving a time unchanged.
    if (!lib().entry_mtime_is_set(entry)) return {0, UTIME_OMIT};
    return {lib().entry_mtime(entry), lib().entry_mtime_nsec(entry)};
}

// Every result of the reader other than a clean one fails the unpacking.
Status next_header(archive* in, archive_entry** entry, bool& end) {
    const int r = lib().read_next_header(in, entry);
    // Any other code, warnings included, is a failure.
    end = r == ARCHIVE_EOF;
    if (r == ARCHIVE_OK || end) return {};
    return archive_failure(in, "cannot read the archive");
}

Status unpack_entry(archive* in, archive_entry* entry, const std::string& name,
                    const EntryPath& path, BundleWriter& writer) {
    const auto type = lib().entry_filetype(entry);
    // Only the nine permission bits are kept, so 04755 becomes 0755.
    const mode_t mode = lib().entry_perm(entry) & 0777;
    const timespec mtime = mtime_of(entry);
    const char* link = lib().entry_hardlink(entry);
    // An entry that is the top folder itself gives the destination its mode and time; as a link or
    // non-folder it is refused.
    if (path.inner.empty()) {
        if (link || type != AE_IFDIR) return refused(name, "it is not inside the top folder");
        writer.root_folder(mode, mtime);
        return {};
    }
    if (link) {
        // The link target passes the same path rules and must stay in the same top folder without
        // being the folder itself.
        auto target = read_entry_path(link);
        if (!target || target->top != path.top) {
            return refused(name, "its link target leaves the top folder");
        }
        if (target->inner.empty()) return refused(name, "it links to the top folder");
        return writer.hardlink(name, path.inner, target->inner);
    }
    switch (type) {
        case AE_IFDIR:
            return writer.folder(name, path.inner, mode, mtime);
        case AE_IFLNK: {
            const char* target = lib().entry_symlink(entry);
            // A missing link target is passed on as an empty string.
            return writer.symlink(name, path.inner, target ? target : "", mtime);
        }
        case AE_IFREG:
            return writer.file(
                name, path.inner, mode, mtime, lib().entry_size(entry),
                [in](std::span<const uint8_t>& block, int64_t& offset) -> Result<bool> {
                    const void* data;
                    size_t size;
                    la_int64_t at;
                    const int r = lib().read_data_block(in, &data, &size, &at);
                    if (r == ARCHIVE_EOF) return false;
                    if (r != ARCHIVE_OK) {
                        return archive_failure(in, "cannot read the archive");
                    }
                    block = {static_cast<const uint8_t*>(data), size};
                    offset = at;
                    return true;
                });
        default:
            return refused(name, "it is not a file, folder or link");
    }
}

Status unpack(archive* in, const std::filesystem::path& destination) {
    // The filters were chosen when the archive was opened: the outermost must be gzip.
    if (lib().filter_count(in) < 2 || lib().filter_code(in, 0) != ARCHIVE_FILTER_GZIP) {
        return Error{"the archive is not gzip-compressed"};
    }
    // O_NOFOLLOW and O_DIRECTORY refuse a destination that is a symlink or not a folder. The guard
    // closes the descriptor on every return below.
    const int root = open(destination.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (root < 0) return Error{os_error_text(errno)};
    struct Close {
        int fd;
        ~Close() { close(fd); }
    } close_root{root};

    BundleWriter writer(root);
    std::optional<std::string> top;
    for (;;) {
        archive_entry* entry;
        bool end = false;
        if (auto s = next_header(in, &entry, end); !s) return s;
        if (end) break;
        const char* raw_name = lib().entry_pathname(entry);
        const std::string name = raw_name ? raw_name : "";
        auto path = read_entry_path(name);
        if (!path) return path.error();
        // The archive's own root ("./") is no part of the bundle.
        if (path->top.empty()) continue;
        // The first named top folder fixes the bundle; "app/a" followed by "lib/b" fails at the
        // second entry.
        if (!top) top = path->top;
        if (path->top != *top) return refused(name, "the archive has more than one top folder");
        if (auto s = unpack_entry(in, entry, name, *path, writer); !s) return s;
    }
    // An empty archive, or one holding only root entries, fails here.
    if (!top) return Error{"the archive holds no bundle"};
    // 0755 is the destination's mode when no entry for the top folder set one.
    return writer.finish(0755);
}

Status open_result(archive* in, int r) {
    // Warnings fail the open too.
    if (r != ARCHIVE_OK) return archive_failure(in, "cannot read the archive");
    return {};
}

Reader new_reader() {
    Reader in(lib().read_new());
    if (in) {
        lib().read_support_filter_gzip(in.get());
        lib().read_support_format_tar(in.get());
    }
    return in;
}

}  // namespace

Status unpack_bundle_archive(const std::filesystem::path& archive_path,
                             const std::filesystem::path& destination) {
    // The library must load before any lib() call, and its load error is returned as it is.
    if (auto library = archive_library(); !library) return library.error();
    Reader in = new_reader();
    if (!in) return Error{"cannot set up the archive reader"};
    if (auto s = open_result(in.get(),
                             lib().read_open_filename(in.get(), archive_path.c_str(), kReadBlock));
        !s) {
        return s;
    }
    return unpack(in.get(), destination);
}

Status unpack_bundle_archive(std::span<const uint8_t> bytes,
                             const std::filesystem::path& destination) {
    if (auto library = archive_library(); !library) return library.error();
    Reader in = new_reader();
    if (!in) return Error{"cannot set up the archive reader"};
    if (auto s =
            open_result(in.get(), lib().read_open_memory(in.get(), bytes.data(), bytes.size()));
        !s) {
        return s;
    }
    return unpack(in.get(), destination);
}

}  // namespace orvane::update
