#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "update/archive_file.hpp"
#include "update/update_error.hpp"
#include "update/update_offer.hpp"

namespace orvane::update {

// The moments of an installation that an observer hears of.
enum class InstallStep {
    Unpacked,  // the new bundle is on disk, flushed and checked; the installed one untouched
    Swapped,   // the new bundle is in place; the temporary folders are still there
};
using InstallObserver = std::function<void(InstallStep)>;

// What the installation asks of the system; tests replace parts of it.
struct InstallSystem {
    std::filesystem::path temp_root;
    // rename(2), or an atomic exchange of the two paths when `exchange`; 0 or the errno.
    std::function<int(const std::filesystem::path& from, const std::filesystem::path& to,
                      bool exchange)>
        rename;
    // Runs a shell command with administrator rights; true when it succeeded.
    std::function<bool(const std::string& command)> run_elevated;
    InstallObserver observe;  // none: nobody listens
};

// The system's own: the temporary folder, renameat2 and pkexec.
InstallSystem default_install_system();

// Replaces the bundle at `bundle_location` by the archive's bundle, under the bundle's own
// name. The archive is unpacked into a fresh "brelo_updated_app??????" folder, flushed to disk
// and checked to be a bundle the program can start from (`check_new_bundle`); only then does
// the installed bundle change. The new bundle takes the old one's place in one atomic
// exchange where the file system allows it, else the old one is moved into a fresh
// "brelo_current_app??????" folder first and moved back if the new one cannot follow. A move
// refused for lack of permission is done with administrator rights; any other refused move (a
// temporary folder on another file system, say) fails with nothing changed. Both temporary folders
// are removed in every case. Every failure is `Io`.
UpdateStatus install_bundle(const std::filesystem::path& archive,
                            const std::filesystem::path& bundle_location,
                            const InstallSystem& system);

UpdateStatus install_update(const UpdateOffer& offer, const ArchiveFile& archive,
                            InstallObserver observe = {});

}  // namespace orvane::update
