#include "update/archive_unpack.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/os_error.hpp"

namespace orvane::update {

namespace {

struct ReadFree {
    void operator()(archive* a) const { archive_read_free(a); }
};
struct WriteFree {
    void operator()(archive* a) const { archive_write_free(a); }
};

Error refused(std::string_view path, std::string_view reason) {
    return Error{"refused archive entry `" + std::string(path) + "`: " + std::string(reason)};
}

Error archive_failure(archive* a, const char* what) {
    const char* text = archive_error_string(a);
    return Error{std::string(what) + ": " + (text ? text : "unknown archive error")};
}

// The path below the archive's top folder, as components; none for the top folder itself.
Result<std::vector<std::string>> inner_components(std::string_view path) {
    if (path.empty()) return refused(path, "it has no name");
    if (path.front() == '/') return refused(path, "its path is absolute");
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string_view part = path.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part == "..") return refused(path, "its path has a \"..\" component");
        if (!part.empty() && part != ".") parts.emplace_back(part);
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    if (!parts.empty()) parts.erase(parts.begin());
    return parts;
}

std::string join(const std::vector<std::string>& parts, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        if (i) out += '/';
        out += parts[i];
    }
    return out;
}

// Keeps every write below the destination: no folder on the way to an entry may be a symbolic
// link. Folders already seen to be real are remembered; a folder can only turn into something
// else through a later entry at its path, and those are refused.
class PathGuard {
  public:
    explicit PathGuard(std::filesystem::path root) : root_(std::move(root)) {}

    Status check_parents(std::string_view name, const std::vector<std::string>& parts) {
        for (size_t k = 1; k < parts.size(); ++k) {
            std::string prefix = join(parts, k);
            if (folders_.count(prefix)) continue;
            struct stat st;
            if (lstat((root_ / prefix).c_str(), &st) != 0) {
                if (errno != ENOENT) return Error{os_error_text(errno)};
                pending_.push_back(prefix);  // made as a folder by the write
                continue;
            }
            if (S_ISLNK(st.st_mode)) return refused(name, "it would be written through a link");
            if (!S_ISDIR(st.st_mode)) return refused(name, "a folder on its path is a file");
            folders_.insert(std::move(prefix));
        }
        return {};
    }

    Status check_target(std::string_view name, const std::vector<std::string>& parts,
                        bool is_folder) {
        struct stat st;
        if (lstat((root_ / join(parts, parts.size())).c_str(), &st) != 0) return {};
        if (S_ISLNK(st.st_mode)) return refused(name, "it would replace a link");
        if (S_ISDIR(st.st_mode) && !is_folder) return refused(name, "it would replace a folder");
        return {};
    }

    void written(const std::vector<std::string>& parts, bool is_folder) {
        for (auto& prefix : pending_)
            folders_.insert(std::move(prefix));
        pending_.clear();
        if (is_folder) folders_.insert(join(parts, parts.size()));
    }

    std::filesystem::path full(const std::vector<std::string>& parts) const {
        return parts.empty() ? root_ : root_ / join(parts, parts.size());
    }

  private:
    std::filesystem::path root_;
    std::set<std::string> folders_;
    std::vector<std::string> pending_;
};

Status copy_data(archive* in, archive* out) {
    for (;;) {
        const void* block;
        size_t size;
        la_int64_t offset;
        int r = archive_read_data_block(in, &block, &size, &offset);
        if (r == ARCHIVE_EOF) return {};
        if (r < ARCHIVE_WARN) return archive_failure(in, "cannot read the archive");
        if (archive_write_data_block(out, block, size, offset) < ARCHIVE_WARN) {
            return archive_failure(out, "cannot write a file");
        }
    }
}

}  // namespace

Status unpack_bundle_archive(std::span<const uint8_t> bytes,
                             const std::filesystem::path& destination) {
    std::unique_ptr<archive, ReadFree> in(archive_read_new());
    std::unique_ptr<archive, WriteFree> out(archive_write_disk_new());
    if (!in || !out) return Error{"cannot set up the archive reader"};
    archive_read_support_filter_gzip(in.get());
    archive_read_support_format_tar(in.get());
    archive_write_disk_set_options(
        out.get(), ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_NODOTDOT);
    if (archive_read_open_memory(in.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) {
        return archive_failure(in.get(), "cannot read the archive");
    }

    PathGuard guard(destination);
    bool top_folder_seen = false;
    for (;;) {
        archive_entry* entry;
        int r = archive_read_next_header(in.get(), &entry);
        if (r == ARCHIVE_EOF) break;
        if (r < ARCHIVE_WARN) return archive_failure(in.get(), "cannot read the archive");

        const char* raw_name = archive_entry_pathname(entry);
        const std::string name = raw_name ? raw_name : "";
        auto parts = inner_components(name);
        if (!parts) return parts.error();

        const char* link = archive_entry_hardlink(entry);
        const auto type = archive_entry_filetype(entry);
        const bool is_folder = type == AE_IFDIR;
        if (!link && type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK) {
            return refused(name, "it is not a file, folder or link");
        }
        if (parts->empty() && (!is_folder || link)) {
            return refused(name, "it is not inside the top folder");
        }
        if (auto s = guard.check_parents(name, *parts); !s) return s;
        if (!parts->empty()) {
            if (auto s = guard.check_target(name, *parts, is_folder); !s) return s;
        }
        if (link) {
            auto target = inner_components(link);
            if (!target) return refused(name, "its link target leaves the top folder");
            if (target->empty()) return refused(name, "it links to the top folder");
            if (auto s = guard.check_parents(name, *target); !s) return s;
            archive_entry_set_hardlink(entry, guard.full(*target).c_str());
        }

        archive_entry_set_pathname(entry, guard.full(*parts).c_str());
        archive_entry_set_perm(entry, archive_entry_perm(entry) & 0777);
        if (archive_write_header(out.get(), entry) < ARCHIVE_WARN) {
            return archive_failure(out.get(), ("cannot unpack `" + name + "`").c_str());
        }
        if (archive_entry_size(entry) > 0) {
            if (auto s = copy_data(in.get(), out.get()); !s) return s;
        }
        if (archive_write_finish_entry(out.get()) < ARCHIVE_WARN) {
            return archive_failure(out.get(), ("cannot unpack `" + name + "`").c_str());
        }
        guard.written(*parts, is_folder);
        top_folder_seen = top_folder_seen || parts->empty();
    }
    // Folder permissions and times are applied here, after everything inside them was written.
    if (archive_write_close(out.get()) < ARCHIVE_WARN) {
        return archive_failure(out.get(), "cannot finish unpacking");
    }
    // Without an entry of its own, the top folder gets an ordinary folder's mode rather than the
    // private one the destination was made with.
    if (!top_folder_seen && chmod(destination.c_str(), 0755) != 0) {
        return Error{os_error_text(errno)};
    }
    return {};
}

}  // namespace orvane::update
