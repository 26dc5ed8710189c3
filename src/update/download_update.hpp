#pragma once

#include <cstdint>
#include <vector>

#include "update/update_error.hpp"
#include "update/update_offer.hpp"

namespace orvane::update {

// Fetches the offered archive into memory: `Client` when no response arrives or the body
// breaks off, `Network` for a status outside 200 to 299 (the body is then not read).
UpdateResult<std::vector<uint8_t>> download_update(const UpdateOffer& offer);

}  // namespace orvane::update
