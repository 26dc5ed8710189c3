/*
 * Undoes an installation by putting the kept old bundle back. The keeper is released only on
 * success, so after a failure keeps_old stays true and the kept bundle remains.
 */
#include "update/installed_bundle.hpp"

#include "base/os_error.hpp"

namespace orvane::update {

InstalledBundle::InstalledBundle(std::filesystem::path bundle, UpdateFolder keeper,
                                 std::filesystem::path old, bool exchanged, RenameCall rename)
    : bundle_(std::move(bundle)),
      keeper_(std::move(keeper)),
      old_(std::move(old)),
      exchanged_(exchanged),
      rename_(std::move(rename)) {}

Status InstalledBundle::put_back() {
    if (!keeper_) return Error{"the old app was not kept"};
    if (exchanged_) {
        // The new bundle takes the old one's place in the keeper and goes with it.
        if (int code = rename_(old_, bundle_, true); code != 0) return Error{os_error_text(code)};
    } else {
        // Two moves: the new bundle goes into the keeper first. If the old one then cannot return,
        // the new one is moved back.
        const auto failed = keeper_->path() / "failed_app";
        if (int code = rename_(bundle_, failed, false); code != 0) {
            return Error{os_error_text(code)};
        }
        if (int code = rename_(old_, bundle_, false); code != 0) {
            rename_(failed, bundle_, false);
            return Error{os_error_text(code)};
        }
    }
    keeper_.reset();
    return {};
}

}  // namespace orvane::update
