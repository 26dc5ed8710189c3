#include "update/update_task.hpp"

#include "update/check_for_update.hpp"
#include "update/download_update.hpp"
#include "update/install_update.hpp"
#include "update/restart.hpp"
#include "update/signature_check.hpp"
#include "update/update_checker.hpp"
#include "update/update_folder.hpp"
#include "update/update_state.hpp"

namespace orvane::update {

namespace {

// The download, its check and the installation; the download folder is gone when it returns.
bool download_and_install(const UpdateOffer& offer, const std::filesystem::path& temp_root,
                          const InstallObserver& observe) {
    // Nothing is unpacked before the signature has been checked.
    auto download = download_update(offer, temp_root);
    if (!download) return false;
    if (!verify_update_signature(download->archive, offer.signature, offer.settings.pubkey,
                                 offer.version, offer.settings.require_signed_version)) {
        return false;
    }
    return install_update(offer, download->archive, observe).ok();
}

}  // namespace

void update_task(host::ShellHandle app) {
    const auto temp_root = system_temp_folder();
    // An update cut off in an earlier run leaves its folders behind; they go first, here
    // rather than on the way to the window.
    remove_update_leftovers(temp_root);

    // Every failure ends the task quietly; the next launch tries again.
    auto state = app->state<UpdateServiceState>();
    if (!state) return;
    auto checker = make_update_checker(*state);
    if (!checker) return;
    auto offer = check_for_update(*checker);
    if (!offer || !*offer) return;
    const UpdateOffer& update = **offer;
    // A program outside a bundle (one a package manager installed, say) is never replaced.
    if (!update.bundle_location) return;

    if (!download_and_install(update, temp_root, state->install_observer)) return;
    restart_app(app);
}

}  // namespace orvane::update
