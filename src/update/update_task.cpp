#include "update/update_task.hpp"

#include "update/check_for_update.hpp"
#include "update/download_update.hpp"
#include "update/install_update.hpp"
#include "update/restart.hpp"
#include "update/signature_check.hpp"
#include "update/update_checker.hpp"
#include "update/update_state.hpp"

namespace orvane::update {

void update_task(host::ShellHandle app) {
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

    // Nothing reaches the disk before the signature has been checked.
    auto archive = download_update(update);
    if (!archive) return;
    if (!verify_update_signature(*archive, update.signature, update.settings.pubkey, update.version,
                                 update.settings.require_signed_version)) {
        return;
    }
    if (!install_update(update, std::move(*archive))) return;
    restart_app(app);
}

}  // namespace orvane::update
