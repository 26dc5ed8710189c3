#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "update/archive_file.hpp"
#include "update/elevated_install.hpp"
#include "update/installed_bundle.hpp"
#include "update/update_error.hpp"
#include "update/update_offer.hpp"

namespace orvane::update {

// The moments of an installation that an observer hears of.
enum class InstallStep {
    Unpacked,    // the new bundle is on disk, flushed and checked; the installed one untouched
    MovedAside,  // without an atomic exchange: the old bundle moved aside, the new one not yet in
    Swapped,     // the new bundle is in place; the old one is still kept
};
using InstallObserver = std::function<void(InstallStep)>;

// What the installation asks of the system; tests replace parts of it.
struct InstallSystem {
    std::filesystem::path temp_root;
    RenameCall rename;
    // Runs a command with administrator rights, `input` as its standard input, and waits for
    // it; true when it succeeded.
    std::function<bool(const std::vector<std::string>& command, int input)> run_elevated;
    InstallObserver observe;  // none: nobody listens
};

// The system's own: the temporary folder, renameat2 and pkexec.
InstallSystem default_install_system();

// The system's rename, and whether its error says that the file system has no exchange.
int system_rename(const std::filesystem::path& from, const std::filesystem::path& to,
                  bool exchange);
bool exchange_unsupported(int code);

// After a new bundle took its place: the folder's new entry is flushed to disk (nothing is
// left to undo if that fails) and the bundle is touched.
void mark_installed(const std::filesystem::path& bundle);

// Moves `bundle` to `aside` and then `fresh` into its place; when `fresh` cannot follow,
// `bundle` goes back. 0 when both moves were made; the errno of the first move when it was
// refused (nothing changed); otherwise the error of the second.
Result<int, UpdateError> move_in_two_steps(const std::filesystem::path& fresh,
                                           const std::filesystem::path& bundle,
                                           const std::filesystem::path& aside,
                                           const RenameCall& rename,
                                           const InstallObserver& observe);

// Replaces the bundle at `bundle_location` by the archive's bundle, under the bundle's own
// name. The archive is unpacked into a fresh "brelo_updated_app??????" folder, flushed to disk
// and checked to be a bundle the program can start from (`check_new_bundle`); only then does
// the installed bundle change. The new bundle takes the old one's place in one atomic
// exchange where the file system allows it, else the old one is moved into a fresh
// "brelo_current_app??????" folder beside it (on its own file system) first and moved back if
// the new one cannot follow. Either way the old bundle is kept until the caller is done with
// it. A move refused for lack of permission is left to the administrator's step: the helper of
// the installed bundle, run with administrator rights, takes the archive, checks its
// signature again and installs it from a folder only root can write. Any other refused move (a
// temporary folder on another file system, say) fails with nothing changed. The temporary
// folders go in every case. Every failure is `Io`.
UpdateResult<InstalledBundle> install_bundle(const std::filesystem::path& archive,
                                             const ArchiveSignature& signature,
                                             const std::filesystem::path& bundle_location,
                                             const InstallSystem& system);

UpdateResult<InstalledBundle> install_update(const UpdateOffer& offer, const ArchiveFile& archive,
                                             const InstallSystem& system);

}  // namespace orvane::update
