#pragma once

#include <filesystem>

#include "base/result.hpp"
#include "update/elevated_install.hpp"

namespace orvane::update {

// The administrator's side of an installation into a folder the user may not change, run by
// the update helper with administrator rights. Nothing the user may change is trusted: the
// archive is read from `input` into a folder only root can write, made beside the bundle; its
// signature is checked there; it is unpacked there and checked to be a bundle that every user
// can start; only then does it replace `bundle` (one atomic exchange, or two moves with the
// old bundle put back when the new one cannot follow). The bundle must be an application
// bundle that only root may change, in folders that only root may change. The private folder
// goes in every case.
Status install_as_administrator(const std::filesystem::path& bundle,
                                const ArchiveSignature& signature, int input);

}  // namespace orvane::update
