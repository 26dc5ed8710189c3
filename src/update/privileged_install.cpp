/*
 * Runs an update installation as administrator, from an archive read on a descriptor.
 * install_as_administrator checks where the bundle lives, then copies the archive with
 * copy_archive into a private folder beside the bundle. It verifies the archive's signature,
 * unpacks it and checks it. Finally it moves the new bundle into place with the same exchange, or
 * the same two moves, as the user's side.
 */
#include "update/privileged_install.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "base/os_error.hpp"
#include "update/archive_unpack.hpp"
#include "update/archive_writer.hpp"
#include "update/bundle_check.hpp"
#include "update/install_update.hpp"
#include "update/signature_check.hpp"
#include "update/update_folder.hpp"

namespace orvane::update {

namespace {

constexpr size_t kReadBlock = 64 * 1024;

// The archive from `input`, whole, into the private folder.
Result<ArchiveFile> copy_archive(int input, const std::filesystem::path& folder) {
    auto sodium = sodium_library();
    if (!sodium) return sodium.error();
    ArchiveWriter writer(**sodium);
    if (auto s = writer.create(folder / kArchiveName); !s) return s.error();
    std::vector<uint8_t> block(kReadBlock);
    for (;;) {
        const ssize_t n = read(input, block.data(), block.size());
        // A read interrupted by a signal is retried; zero bytes means the input is at its end.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Error{"cannot read the archive: " + os_error_text(errno)};
        if (n == 0) break;
        if (auto s = writer.write({block.data(), static_cast<size_t>(n)}); !s) return s.error();
    }
    return writer.finish();
}

}  // namespace

Status install_as_administrator(const std::filesystem::path& bundle,
                                const ArchiveSignature& signature, int input) {
    if (auto s = only_root_may_change(bundle.parent_path()); !s) return s;
    struct stat st;
    // lstat does not follow a final symbolic link, so Info.plist must itself be a regular file.
    if (lstat((bundle / "Contents" / "Info.plist").c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return Error{bundle.string() + " is not an application bundle"};
    }
    // Made beside the bundle, so the exchange or the moves never cross file systems.
    auto folder = UpdateFolder::make(bundle.parent_path(), kExtractionFolderPrefix);
    if (!folder) return folder.error();

    auto archive = copy_archive(input, folder->path());
    if (!archive) return archive.error();
    if (auto s = verify_update_signature(*archive, signature.signature, signature.pubkey,
                                         signature.version, signature.require_signed_version);
        !s) {
        return s.error().to_error();
    }
    const auto fresh = folder->path() / "bundle";
    // With mode 0700, only the owner, root here, may enter the folder of the unpacked bundle.
    if (mkdir(fresh.c_str(), 0700) != 0) return Error{os_error_text(errno)};
    if (auto s = unpack_bundle_archive(archive->path, fresh); !s) return s;
    if (auto s = check_new_bundle(fresh, RunBy::Everyone); !s) return s;

    // The old bundle ends up in the private folder and goes with it.
    const int code = system_rename(fresh, bundle, true);
    if (code != 0) {
        // Unlike the user's side, no refusal leads any further: only a missing exchange tries the
        // two moves.
        if (!exchange_unsupported(code)) return Error{os_error_text(code)};
        auto moved =
            move_in_two_steps(fresh, bundle, folder->path() / kBackupBundleName, system_rename, {});
        if (!moved) return moved.error().to_error();
        if (*moved != 0) return Error{os_error_text(*moved)};
    }
    mark_installed(bundle);
    return {};
}

}  // namespace orvane::update
