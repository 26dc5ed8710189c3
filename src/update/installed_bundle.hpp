#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "base/result.hpp"
#include "update/update_folder.hpp"

namespace orvane::update {

// rename(2) or, when `exchange`, an atomic exchange of the two paths: 0 or the errno.
using RenameCall = std::function<int(const std::filesystem::path& from,
                                     const std::filesystem::path& to, bool exchange)>;

// A bundle just put in place, with the one it replaced kept on the same file system until the
// new one has started: put back when it cannot start, removed once it has (or when this goes).
class InstalledBundle {
  public:
    // Nothing kept: the administrator's step removed the old bundle itself.
    explicit InstalledBundle(std::filesystem::path bundle) : bundle_(std::move(bundle)) {}
    // The old bundle at `old` inside `keeper`; `exchanged` when an exchange put it there.
    InstalledBundle(std::filesystem::path bundle, UpdateFolder keeper, std::filesystem::path old,
                    bool exchanged, RenameCall rename);
    InstalledBundle(InstalledBundle&&) = default;

    const std::filesystem::path& bundle() const { return bundle_; }
    bool keeps_old() const { return keeper_.has_value(); }

    // The old bundle back in its place; the new one goes.
    Status put_back();
    // The new bundle stays; the old one goes now.
    void keep_new() { keeper_.reset(); }

  private:
    std::filesystem::path bundle_;
    std::optional<UpdateFolder> keeper_;
    std::filesystem::path old_;
    bool exchanged_ = false;
    RenameCall rename_;
};

}  // namespace orvane::update
