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
// disk as it arrives (never whole in memory) and hashing it on the way: `Client` when no
// response arrives or the body breaks off or stalls, `Network` for a status outside 200 to 299
// (the body is then not read), `Io` when the folder cannot be made or the archive does not fit
// (an announced length beyond the free space, or the disk filling up). On failure nothing of
// the download remains.
UpdateResult<DownloadedArchive> download_update(const UpdateOffer& offer,
                                                const std::filesystem::path& temp_root);

}  // namespace orvane::update
