#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.hpp"

namespace orvane::update {

// The update's folders in the temporary folder, each named by its prefix and six random
// characters from A-Z, a-z and 0-9.
inline constexpr std::string_view kBackupFolderPrefix = "brelo_current_app";
inline constexpr std::string_view kExtractionFolderPrefix = "brelo_updated_app";
inline constexpr std::string_view kDownloadFolderPrefix = "brelo_download_app";
// The old bundle's name inside a backup folder.
inline constexpr const char* kBackupBundleName = "current_app";

// Six random characters of that set.
Result<std::string> random_folder_suffix();

// The folder that TMPDIR names, else "/tmp".
std::filesystem::path system_temp_folder();

// One folder of a running update: made private and fresh (a name in use is drawn again),
// locked for as long as it lives so that no other start takes it for a leftover, and removed
// with everything it still holds when it goes.
class UpdateFolder {
  public:
    static Result<UpdateFolder> make(const std::filesystem::path& root, std::string_view prefix);

    UpdateFolder(UpdateFolder&& other) noexcept;
    UpdateFolder& operator=(UpdateFolder&&) = delete;
    UpdateFolder(const UpdateFolder&) = delete;
    ~UpdateFolder();

    const std::filesystem::path& path() const { return path_; }
    // After an exchange has given the folder's path another folder, holds that one instead.
    void hold_again();

  private:
    UpdateFolder(std::filesystem::path path, int lock) : path_(std::move(path)), lock_(lock) {}
    std::filesystem::path path_;
    int lock_ = -1;
};

// Removes the folders that an update of this program left in `root` when it was cut off (the
// process killed, the machine stopped): a folder named by one of the prefixes above and six
// characters of the set, owned by this user and not held by a running update. Nothing else is
// touched; errors are ignored.
void remove_update_leftovers(const std::filesystem::path& root);

// What a start does with the backup folders that a move without an atomic exchange leaves
// beside the bundle (the old bundle in it as "current_app") when it is cut off between its two
// renames. A folder that no running update holds puts its old bundle back when the bundle is
// missing, and goes; with the bundle in place, it is removed (`Removed`) or left for later
// (`Left`: the launcher, which must not hold up the start). Errors are ignored.
enum class BackupsLeft { Removed, Left };
void settle_bundle_backups(const std::filesystem::path& bundle, BackupsLeft left);

// Removes a tree without following links, making its folders writable on the way where they
// are this user's. Errors are ignored.
void remove_tree(const std::filesystem::path& path);

}  // namespace orvane::update
