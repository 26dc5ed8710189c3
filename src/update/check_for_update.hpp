#pragma once

#include <optional>

#include "update/update_checker.hpp"
#include "update/update_error.hpp"
#include "update/update_offer.hpp"

namespace orvane::update {

// The manifest is read whole into memory; a server that sends more than this is refused.
inline constexpr size_t kManifestLimit = 4 * 1024 * 1024;

// Asks each endpoint in turn for the release manifest until one gives a usable one, picks this
// platform's entry and applies the version test. Nothing when there is nothing to install.
UpdateResult<std::optional<UpdateOffer>> check_for_update(const UpdateChecker& checker);

}  // namespace orvane::update
