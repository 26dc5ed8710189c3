#include "update/install_update.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "base/os_error.hpp"
#include "update/archive_unpack.hpp"
#include "update/bundle_check.hpp"
#include "update/elevated_move.hpp"
#include "update/update_folder.hpp"

namespace orvane::update {

namespace {

UpdateError io_error(std::string message) {
    return {UpdateErrorKind::Io, std::move(message)};
}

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
    auto suffix = random_folder_suffix();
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
    if (exists_no_follow(bundle)) remove_tree(bundle);
    if (int code = system.rename(extracted, bundle, false); code != 0) {
        if (exists_no_follow(bundle)) remove_tree(bundle);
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

InstallSystem default_install_system() {
    return {system_temp_folder(), system_rename, run_with_pkexec, {}};
}

UpdateStatus install_bundle(const std::filesystem::path& archive,
                            const std::filesystem::path& bundle, const InstallSystem& system) {
    auto notify = [&](InstallStep step) {
        if (system.observe) system.observe(step);
    };
    auto backup = UpdateFolder::make(system.temp_root, kBackupFolderPrefix);
    if (!backup) return io_error(backup.error().message);
    auto extracted = UpdateFolder::make(system.temp_root, kExtractionFolderPrefix);
    if (!extracted) return io_error(extracted.error().message);
    const auto& extraction = extracted->path();

    // The installed bundle is not touched before the whole new one is on disk and checked.
    if (auto s = unpack_bundle_archive(archive, extraction); !s) return io_error(s.error().message);
    if (auto s = check_new_bundle(extraction); !s) return io_error(s.error().message);
    notify(InstallStep::Unpacked);

    // One exchange leaves no moment without a complete bundle at the bundle's path; the old
    // bundle ends up in the extraction folder and goes with it.
    const int code = system.rename(extraction, bundle, true);
    if (code != 0) {
        if (permission_refused(code)) {
            if (auto s = elevated_move(bundle, extraction, system); !s) return s;
        } else if (exchange_unsupported(code)) {
            if (auto s = two_step_move(bundle, extraction, backup->path(), system); !s) return s;
        } else {
            return io_error(os_error_text(code));
        }
    }
    // The new entry in the bundle's folder reaches the disk too; nothing is left to undo if it
    // does not.
    if (int folder = open(bundle.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        folder >= 0) {
        fsync(folder);
        close(folder);
    }
    utimensat(AT_FDCWD, bundle.c_str(), nullptr, 0);
    notify(InstallStep::Swapped);
    return {};
}

UpdateStatus install_update(const UpdateOffer& offer, const ArchiveFile& archive,
                            InstallObserver observe) {
    if (!offer.bundle_location) return no_extract_path_error();
    InstallSystem system = default_install_system();
    system.observe = std::move(observe);
    return install_bundle(archive.path, *offer.bundle_location, system);
}

}  // namespace orvane::update
