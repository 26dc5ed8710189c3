#include "update/download_update.hpp"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "base/os_error.hpp"
#include "update/lazy_libraries.hpp"
#include "update/status_reason.hpp"

namespace orvane::update {

namespace {

constexpr const char* kArchiveName = "archive.tar.gz";

// Writes the body to the archive file as it comes, and hashes it.
class ArchiveSink : public BodySink {
  public:
    ArchiveSink(std::filesystem::path path, const SodiumLibrary& sodium)
        : path_(std::move(path)), sodium_(sodium) {
        sodium_.generichash_init(&hash_, nullptr, 0, crypto_generichash_BYTES_MAX);
    }
    ~ArchiveSink() override {
        if (fd_ >= 0) close(fd_);
    }

    Status open_file() {
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd_ < 0) return Error{os_error_text(errno)};
        return {};
    }

    Status expect(std::optional<uint64_t> length) override {
        if (!length) return {};
        struct statvfs fs;
        if (fstatvfs(fd_, &fs) != 0) return Error{os_error_text(errno)};
        const uint64_t free = static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
        if (*length > free) {
            return Error{"the update archive does not fit: " + std::to_string(*length) +
                         " bytes announced, " + std::to_string(free) + " bytes free"};
        }
        return {};
    }

    Status write(std::span<const uint8_t> chunk) override {
        sodium_.generichash_update(&hash_, chunk.data(), chunk.size());
        size_t done = 0;
        while (done < chunk.size()) {
            const ssize_t n = ::write(fd_, chunk.data() + done, chunk.size() - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                return Error{os_error_text(errno)};
            }
            done += static_cast<size_t>(n);
        }
        size_ += chunk.size();
        return {};
    }

    Result<ArchiveFile> finish() {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) return Error{os_error_text(errno)};
        ArchiveFile file{path_, size_, {}};
        sodium_.generichash_final(&hash_, file.blake2b.data(), file.blake2b.size());
        return file;
    }

  private:
    std::filesystem::path path_;
    const SodiumLibrary& sodium_;
    int fd_ = -1;
    uint64_t size_ = 0;
    crypto_generichash_state hash_;
};

UpdateError io_error(std::string message) {
    return {UpdateErrorKind::Io, std::move(message)};
}

}  // namespace

UpdateResult<DownloadedArchive> download_update(const UpdateOffer& offer,
                                                const std::filesystem::path& temp_root) {
    host::Headers headers = offer.headers;
    if (!headers.get("Accept")) headers.add("Accept", "application/octet-stream");

    // The archive is hashed as it arrives.
    auto sodium = sodium_library();
    if (!sodium) return io_error(sodium.error().message);
    auto folder = UpdateFolder::make(temp_root, kDownloadFolderPrefix);
    if (!folder) return io_error(folder.error().message);
    ArchiveSink sink(folder->path() / kArchiveName, **sodium);
    if (auto s = sink.open_file(); !s) return io_error(s.error().message);

    HttpClientSettings settings{offer.client, offer.settings.dangerous_insecure_transport_protocol,
                                std::nullopt};
    HttpExchange answer = http_get(offer.download_url, headers, settings, sink);
    switch (answer.failure) {
        case HttpExchange::Failure::None:
            break;
        case HttpExchange::Failure::Sink:
            return io_error(answer.message);
        default:
            return UpdateError{UpdateErrorKind::Client, answer.message};
    }
    if (answer.status < 200 || answer.status > 299) {
        return network_error(
            "Download request failed with status: " + std::to_string(answer.status) + " " +
            std::string(status_reason(answer.status)));
    }
    auto file = sink.finish();
    if (!file) return io_error(file.error().message);
    return DownloadedArchive{std::move(*folder), std::move(*file)};
}

}  // namespace orvane::update
