#pragma once

#include <filesystem>

#include "update/archive_file.hpp"
#include "update/update_error.hpp"
#include "update/update_folder.hpp"
#include "update/update_offer.hpp"

namespace orvane::update {

// The archive as the download left it: a file in a download folder of its own, which goes
// with this value.
struct DownloadedArchive {
    UpdateFolder folder;
    ArchiveFile archive;
};

// Fetches the offered archive into a fresh download folder under `temp_root`, writing it to
// disk as it arrives (never whole in memory) and hashing it on the way: `Network` for a status
// outside 200 to 299 (the body is then not read); `Client` when no response arrives, the body
// breaks off, stalls or passes the download's deadline, or the archive does not fit (beyond the
// archive ceiling, or so large that less than the reserve of the temporary folder's file system
// would stay free, announced or as it arrives); `Io` when the folder cannot be made. On failure
// nothing of the download remains.
UpdateResult<DownloadedArchive> download_update(const UpdateOffer& offer,
                                                const std::filesystem::path& temp_root);

}  // namespace orvane::update
