/*
 * Downloads an offered update archive into a new download folder, streaming the response body
 * through an ArchiveSink into an ArchiveWriter that writes and hashes it. The library, the folder
 * and the archive file are all prepared before the request, so a setup failure costs no network
 * traffic. After the exchange the transport failure is checked first, then the status. Only then
 * is the writer finished and the folder and file handed back together.
 */
#include "update/download_update.hpp"

#include "update/archive_writer.hpp"
#include "update/lazy_libraries.hpp"
#include "update/status_reason.hpp"

namespace orvane::update {

namespace {

// The body goes to the archive file as it comes.
class ArchiveSink : public BodySink {
  public:
    explicit ArchiveSink(ArchiveWriter& writer) : writer_(writer) {}
    Status expect(std::optional<uint64_t> length) override {
        // A missing announced length is passed on as 0 bytes to come.
        return writer_.room(length.value_or(0));
    }
    Status write(std::span<const uint8_t> chunk) override { return writer_.write(chunk); }

  private:
    ArchiveWriter& writer_;
};

UpdateError io_error(std::string message) {
    return {UpdateErrorKind::Io, std::move(message)};
}

}  // namespace

UpdateResult<DownloadedArchive> download_update(const UpdateOffer& offer,
                                                const std::filesystem::path& temp_root) {
    host::Headers headers = offer.headers;
    // An Accept header already in the offer is kept; only a missing one gets the octet-stream
    // default.
    if (!headers.get("Accept")) headers.add("Accept", "application/octet-stream");

    // The archive is hashed as it arrives.
    auto sodium = sodium_library();
    if (!sodium) return io_error(sodium.error().message);
    auto folder = UpdateFolder::make(temp_root, kDownloadFolderPrefix);
    if (!folder) return io_error(folder.error().message);
    ArchiveWriter writer(**sodium);
    if (auto s = writer.create(folder->path() / kArchiveName); !s) {
        return io_error(s.error().message);
    }
    ArchiveSink sink(writer);

    // No overall deadline is set; the last field asks for the length-based download deadline
    // instead.
    HttpClientSettings settings{offer.client, offer.settings.dangerous_insecure_transport_protocol,
                                std::nullopt, true};
    HttpExchange answer = http_get(offer.download_url, headers, settings, sink);
    // A body that does not fit ends like one that broke off: the download failed.
    if (answer.failure != HttpExchange::Failure::None) {
        return UpdateError{UpdateErrorKind::Client, answer.message};
    }
    if (answer.status < 200 || answer.status > 299) {
        return network_error(
            "Download request failed with status: " + std::to_string(answer.status) + " " +
            std::string(status_reason(answer.status)));
    }
    // Reached only after a 2xx status with a complete body; the early returns leave the writer
    // unfinished.
    auto file = writer.finish();
    if (!file) return io_error(file.error().message);
    return DownloadedArchive{std::move(*folder), std::move(*file)};
}

}  // namespace orvane::update
