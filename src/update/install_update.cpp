/*
 * Replaces an installed bundle with the one in an update archive. install_update takes the
 * signature data from the offer and calls install_bundle. install_bundle unpacks and checks the
 * archive in a temporary folder, then tries one atomic exchange. A refusal for permission goes to
 * elevated_install, a file system without exchange goes to two_step_install, and any other error
 * ends with the old bundle in place. move_in_two_steps, system_rename, exchange_unsupported and
 * mark_installed also serve the administrator's side.
 */
#include "update/install_update.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/os_error.hpp"
#include "update/archive_unpack.hpp"
#include "update/bundle_check.hpp"
#include "update/update_folder.hpp"

namespace orvane::update {

namespace {

// Every failure of the administrator's step gives this same text, without a cause.
constexpr const char* kFailedMove = "Failed to move the new app into place";

UpdateError io_error(std::string message) {
    return {UpdateErrorKind::Io, std::move(message)};
}

bool permission_refused(int code) {
    return code == EACCES || code == EPERM;
}

// The helper of the installed bundle does the whole installation again with administrator
// rights, from the archive itself: nothing this user may change after the password prompt is
// installed. The helper must be the administrator's too.
UpdateResult<InstalledBundle> elevated_install(const std::filesystem::path& bundle,
                                               const std::filesystem::path& archive,
                                               const ArchiveSignature& signature,
                                               const InstallSystem& system) {
    const UpdateError failed = io_error(kFailedMove);
    const auto command = elevated_install_command(bundle, signature);
    // The command's first word is the program run as root; if anyone but root could change it,
    // nothing runs.
    if (!only_root_may_change(command.front())) return failed;
    // O_NOFOLLOW makes the open fail when the archive path ends in a symbolic link; the helper
    // gets the open file as its standard input, not a path.
    const int input = open(archive.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (input < 0) return failed;
    const bool done = system.run_elevated(command, input);
    close(input);
    if (!done) return failed;
    // No keeper: this process moved nothing aside, so it has nothing to put back.
    return InstalledBundle(bundle);
}

// Without an atomic exchange: the old bundle into a backup folder beside it.
UpdateResult<InstalledBundle> two_step_install(const std::filesystem::path& bundle,
                                               UpdateFolder extracted,
                                               const std::filesystem::path& archive,
                                               const ArchiveSignature& signature,
                                               const InstallSystem& system) {
    const auto parent = bundle.parent_path();
    // AT_EACCESS checks write and search rights on the parent for the effective ids. Only a
    // permission refusal goes to the administrator; any other error is left for the steps below to
    // meet.
    if (faccessat(AT_FDCWD, parent.c_str(), W_OK | X_OK, AT_EACCESS) != 0 &&
        permission_refused(errno)) {
        return elevated_install(bundle, archive, signature, system);
    }
    // Made in the bundle's own parent, so the moves stay on the bundle's file system.
    auto backup = UpdateFolder::make(parent, kBackupFolderPrefix);
    if (!backup) return io_error(backup.error().message);
    const auto aside = backup->path() / kBackupBundleName;
    auto moved = move_in_two_steps(extracted.path(), bundle, aside, system.rename, system.observe);
    if (!moved) return moved.error();
    // Nonzero means the first move was refused and nothing changed; a permission refusal still
    // goes to the administrator's step.
    if (*moved != 0) {
        if (permission_refused(*moved)) return elevated_install(bundle, archive, signature, system);
        return io_error(os_error_text(*moved));
    }
    return InstalledBundle(bundle, std::move(*backup), aside, false, system.rename);
}

}  // namespace

int system_rename(const std::filesystem::path& from, const std::filesystem::path& to,
                  bool exchange) {
    // With RENAME_EXCHANGE both paths must exist and swap in one step; plain rename replaces `to`.
    int r = exchange ? renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE)
                     : ::rename(from.c_str(), to.c_str());
    return r == 0 ? 0 : errno;
}

// These codes are taken to mean that the kernel or file system offers no exchange.
bool exchange_unsupported(int code) {
    return code == EINVAL || code == ENOSYS || code == ENOTSUP || code == EOPNOTSUPP;
}

void mark_installed(const std::filesystem::path& bundle) {
    // fsync on the parent makes the renamed entry durable, and failures here are ignored. Null
    // times in utimensat set the bundle's times to now.
    if (int folder = open(bundle.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        folder >= 0) {
        fsync(folder);
        close(folder);
    }
    utimensat(AT_FDCWD, bundle.c_str(), nullptr, 0);
}

InstallSystem default_install_system() {
    return {system_temp_folder(), system_rename, run_with_pkexec, {}};
}

Result<int, UpdateError> move_in_two_steps(const std::filesystem::path& fresh,
                                           const std::filesystem::path& bundle,
                                           const std::filesystem::path& aside,
                                           const RenameCall& rename,
                                           const InstallObserver& observe) {
    // A refused first move comes back as its errno in the value, not as an error, so the caller
    // may still try the administrator's step.
    if (int code = rename(bundle, aside, false); code != 0) return code;
    if (observe) observe(InstallStep::MovedAside);
    if (int code = rename(fresh, bundle, false); code != 0) {
        struct stat st;
        // Whatever is at the bundle's path is removed first, since rename cannot put a folder onto
        // a non-empty one.
        if (lstat(bundle.c_str(), &st) == 0) remove_tree(bundle);
        if (int back = rename(aside, bundle, false); back != 0) {
            return io_error(std::string(kFailedMove) + ": " + os_error_text(code) +
                            "; the old app is kept at " + aside.string() + ": " +
                            os_error_text(back));
        }
        return io_error(std::string(kFailedMove) + ": " + os_error_text(code));
    }
    return 0;
}

UpdateResult<InstalledBundle> install_bundle(const std::filesystem::path& archive,
                                             const ArchiveSignature& signature,
                                             const std::filesystem::path& bundle,
                                             const InstallSystem& system) {
    auto notify = [&](InstallStep step) {
        if (system.observe) system.observe(step);
    };
    // Made under temp_root. When that is on another file system than the bundle, the exchange
    // gives EXDEV, which ends in an Io error.
    auto extracted = UpdateFolder::make(system.temp_root, kExtractionFolderPrefix);
    if (!extracted) return io_error(extracted.error().message);
    const auto extraction = extracted->path();

    // The installed bundle is not touched before the whole new one is on disk and checked.
    if (auto s = unpack_bundle_archive(archive, extraction); !s) return io_error(s.error().message);
    if (auto s = check_new_bundle(extraction); !s) return io_error(s.error().message);
    notify(InstallStep::Unpacked);

    // One exchange leaves no moment without a complete bundle at the bundle's path; the old
    // bundle ends up in the extraction folder, kept there.
    std::optional<InstalledBundle> installed;
    // On success the old bundle sits at `extraction`, so the folder becomes the keeper and
    // put_back undoes this with one more exchange.
    const int code = system.rename(extraction, bundle, true);
    if (code == 0) {
        extracted->hold_again();
        installed.emplace(bundle, std::move(*extracted), extraction, true, system.rename);
    } else if (permission_refused(code)) {
        // The administrator's step unpacks the archive again itself; this extraction is not used.
        auto done = elevated_install(bundle, archive, signature, system);
        if (!done) return done.error();
        installed.emplace(std::move(*done));
    } else if (exchange_unsupported(code)) {
        auto done = two_step_install(bundle, std::move(*extracted), archive, signature, system);
        if (!done) return done.error();
        installed.emplace(std::move(*done));
    } else {
        return io_error(os_error_text(code));
    }
    mark_installed(bundle);
    notify(InstallStep::Swapped);
    return std::move(*installed);
}

UpdateResult<InstalledBundle> install_update(const UpdateOffer& offer, const ArchiveFile& archive,
                                             const InstallSystem& system) {
    if (!offer.bundle_location) return no_extract_path_error();
    const ArchiveSignature signature{offer.signature, offer.settings.pubkey, offer.version,
                                     offer.settings.require_signed_version};
    return install_bundle(archive.path, signature, *offer.bundle_location, system);
}

}  // namespace orvane::update
