#include "update/update_task.hpp"

#include <memory>
#include <optional>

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
std::optional<InstalledBundle> download_and_install(const UpdateOffer& offer,
                                                    const InstallSystem& system) {
    // Nothing is unpacked before the signature has been checked.
    auto download = download_update(offer, system.temp_root);
    if (!download) return std::nullopt;
    if (!verify_update_signature(download->archive, offer.signature, offer.settings.pubkey,
                                 offer.version, offer.settings.require_signed_version)) {
        return std::nullopt;
    }
    auto installed = install_update(offer, download->archive, system);
    if (!installed) return std::nullopt;
    return std::move(*installed);
}

}  // namespace

void update_task(host::ShellHandle app) {
    InstallSystem system = default_install_system();
    // An update cut off in an earlier run leaves its folders behind; they go first, here
    // rather than on the way to the window.
    remove_update_leftovers(system.temp_root);

    // Every failure ends the task quietly; the next launch tries again.
    auto state = app->state<UpdateServiceState>();
    if (!state) return;
    if (state->install_overrides) state->install_overrides(system);
    auto checker = make_update_checker(*state);
    if (!checker) return;
    if (checker->bundle_location) {
        settle_bundle_backups(*checker->bundle_location, BackupsLeft::Removed);
    }
    auto offer = check_for_update(*checker);
    if (!offer || !*offer) return;
    // A program outside a bundle (one a package manager installed, say) is never replaced.
    if (!(*offer)->bundle_location) return;

    auto installed = download_and_install(**offer, system);
    if (!installed) return;
    // The old bundle is kept until the way out has started the new one.
    app->manage(std::make_shared<InstalledBundle>(std::move(*installed)));
    restart_app(app);
}

}  // namespace orvane::update
