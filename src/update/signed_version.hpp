#pragma once

#include <string_view>

#include "update/update_error.hpp"

namespace orvane::update {

// The "version:" field of a trusted comment against the announced version.
UpdateStatus check_signed_version(std::string_view trusted_comment,
                                  std::string_view announced_version, bool require_signed_version);

}  // namespace orvane::update
