/*
 * Resolves the executable of an installed bundle. Backups are settled first, then
 * Contents/Info.plist must name a plain file name under CFBundleExecutable, which is joined onto
 * Contents/MacOS.
 */
#include "update/bundle_launch.hpp"

#include "update/bundle_info.hpp"
#include "update/update_folder.hpp"

namespace orvane::update {

Result<std::filesystem::path> launch_target(const std::filesystem::path& bundle) {
    settle_bundle_backups(bundle, BackupsLeft::Left);
    const auto plist = bundle / "Contents" / "Info.plist";
    auto name = bundle_executable_name(plist);
    if (!name || !is_file_name(*name)) {
        return Error{plist.string() + " names no executable under CFBundleExecutable"};
    }
    return bundle / "Contents" / "MacOS" / *name;
}

}  // namespace orvane::update
