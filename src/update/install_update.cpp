#include "update/install_update.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "base/entropy.hpp"
#include "base/os_error.hpp"
#include "update/archive_unpack.hpp"
#include "update/elevated_move.hpp"

namespace orvane::update {

namespace {

UpdateError io_error(std::string message) {
    return {UpdateErrorKind::Io, std::move(message)};
}

Result<std::string> random_suffix() {
    static constexpr std::string_view chars =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    uint8_t bytes[6];
    if (auto s = fill_random(bytes); !s) return s.error();
    std::string out;
    for (uint8_t b : bytes)
        out += chars[b % chars.size()];
    return out;
}

// A new folder named the prefix and six random characters; a name in use is drawn again.
Result<std::filesystem::path> make_temp_folder(const std::filesystem::path& root,
                                               std::string_view prefix) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto suffix = random_suffix();
        if (!suffix) return suffix.error();
        auto path = root / (std::string(prefix) + *suffix);
        if (mkdir(path.c_str(), 0700) == 0) return path;
        if (errno != EEXIST) return Error{os_error_text(errno)};
    }
    return Error{os_error_text(EEXIST)};
}

// Removes the temporary folders, with whatever they still hold, however the installation ends.
class TempFolders {
  public:
    ~TempFolders() {
        for (const auto& path : paths_) {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    }
    void add(std::filesystem::path path) { paths_.push_back(std::move(path)); }

  private:
    std::vector<std::filesystem::path> paths_;
};

bool exists_no_follow(const std::filesystem::path& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

bool permission_refused(int code) {
    return code == EACCES || code == EPERM;
}

bool exchange_unsupported(int code) {
    return code == EINVAL || code == ENOSYS || code == ENOTSUP || code == EOPNOTSUPP;
}

UpdateStatus elevated_move(const std::filesystem::path& bundle,
                           const std::filesystem::path& extracted, const InstallSystem& system) {
    const UpdateError failed = io_error("Failed to move the new app into place");
    auto suffix = random_suffix();
    if (!suffix) return failed;
    auto aside = bundle;
    aside.replace_filename("." + bundle.filename().string() + ".brelo_old_" + *suffix);
    if (!system.run_elevated(elevated_move_command(bundle, extracted, aside))) return failed;
    return {};
}

// The old bundle moved aside into the backup folder, then the new one moved in; if the new
// one cannot follow, the old one goes back.
UpdateStatus two_step_move(const std::filesystem::path& bundle,
                           const std::filesystem::path& extracted,
                           const std::filesystem::path& backup, const InstallSystem& system) {
    const auto aside = backup / "current_app";
    if (int code = system.rename(bundle, aside, false); code != 0) {
        if (permission_refused(code)) return elevated_move(bundle, extracted, system);
        return io_error(os_error_text(code));
    }
    std::error_code ignored;
    if (exists_no_follow(bundle)) std::filesystem::remove_all(bundle, ignored);
    if (int code = system.rename(extracted, bundle, false); code != 0) {
        if (exists_no_follow(bundle)) std::filesystem::remove_all(bundle, ignored);
        if (int back = system.rename(aside, bundle, false); back != 0) {
            return io_error("Failed to move the new app into place: " + os_error_text(code) +
                            "; the old app is kept at " + aside.string() + ": " +
                            os_error_text(back));
        }
        return io_error("Failed to move the new app into place: " + os_error_text(code));
    }
    return {};
}

int system_rename(const std::filesystem::path& from, const std::filesystem::path& to,
                  bool exchange) {
    int r = exchange ? renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE)
                     : ::rename(from.c_str(), to.c_str());
    return r == 0 ? 0 : errno;
}

}  // namespace

std::filesystem::path system_temp_folder() {
    const char* tmpdir = std::getenv("TMPDIR");
    return tmpdir && *tmpdir ? std::filesystem::path(tmpdir) : std::filesystem::path("/tmp");
}

InstallSystem default_install_system() {
    return {system_temp_folder(), system_rename, run_with_pkexec};
}

UpdateStatus install_bundle(std::span<const uint8_t> archive, const std::filesystem::path& bundle,
                            const InstallSystem& system) {
    TempFolders folders;
    auto backup = make_temp_folder(system.temp_root, "brelo_current_app");
    if (!backup) return io_error(backup.error().message);
    folders.add(*backup);
    auto extracted = make_temp_folder(system.temp_root, "brelo_updated_app");
    if (!extracted) return io_error(extracted.error().message);
    folders.add(*extracted);

    if (auto s = unpack_bundle_archive(archive, *extracted); !s) return io_error(s.error().message);

    // One exchange leaves no moment without a complete bundle at the bundle's path; the old
    // bundle ends up in the extraction folder and goes with it.
    const int code = system.rename(*extracted, bundle, true);
    if (code != 0) {
        if (permission_refused(code)) {
            if (auto s = elevated_move(bundle, *extracted, system); !s) return s;
        } else if (exchange_unsupported(code)) {
            if (auto s = two_step_move(bundle, *extracted, *backup, system); !s) return s;
        } else {
            return io_error(os_error_text(code));
        }
    }
    utimensat(AT_FDCWD, bundle.c_str(), nullptr, 0);
    return {};
}

UpdateStatus install_update(const UpdateOffer& offer, std::vector<uint8_t> archive) {
    if (!offer.bundle_location) return no_extract_path_error();
    return install_bundle(archive, *offer.bundle_location, default_install_system());
}

}  // namespace orvane::update
