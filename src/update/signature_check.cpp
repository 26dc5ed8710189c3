/*
 * Verifies minisign signatures over update archives, with libsodium loaded on demand. Both base64
 * inputs are decoded to text, parsed into fixed-size PublicKey and Signature records and matched
 * by key id. verify_signed_message then checks the detached signature over the archive or its
 * BLAKE2b digest, the global signature over signature plus trusted comment, and finally the signed
 * version. The two public entry points differ only in where the bytes come from. One takes an
 * in-memory span and hashes it here; the other takes an ArchiveFile whose digest was taken on
 * arrival and whose file is mapped for the legacy case.
 */
#include "update/signature_check.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "base/base64.hpp"
#include "base/os_error.hpp"
#include "base/utf8.hpp"
#include "update/lazy_libraries.hpp"
#include "update/signed_version.hpp"

namespace orvane::update {

namespace {

// Length of the key id that follows the two algorithm bytes in both the key blob and the signature
// blob.
constexpr size_t kKeyIdBytes = 8;
// The third signature line must begin with this; the rest of that line is the trusted comment.
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

UpdateError minisign_error(const char* message) {
    return {UpdateErrorKind::Minisign, message};
}
UpdateError invalid_encoding() {
    return minisign_error("Invalid encoding in minisign data");
}
UpdateError unsupported_algorithm() {
    return minisign_error("This signature algorithm is not supported by this implementation");
}

// Lines split at line feeds; a carriage return before a line feed belongs to the line break.
std::vector<std::string_view> split_lines(std::string_view text, size_t wanted) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    // Stops once wanted lines are collected, so later text is never scanned. Empty text gives no
    // lines, a trailing line feed adds no empty line, and a last line without a line feed keeps
    // any carriage return.
    while (lines.size() < wanted && start < text.size()) {
        size_t lf = text.find('\n', start);
        if (lf == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        std::string_view line = text.substr(start, lf - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        start = lf + 1;
    }
    return lines;
}

std::optional<std::string> decode_exact(std::string_view line, size_t size) {
    auto bytes = decode_base64(line);
    // A wrong length is rejected like bad base64, which keeps the fixed offsets copy_out uses
    // inside the blob.
    if (!bytes || bytes->size() != size) return std::nullopt;
    return std::move(*bytes);
}

bool known_algorithm(std::string_view bytes) {
    // Reads two bytes unchecked, so it runs only on blobs whose length decode_exact has confirmed.
    // E then d is the legacy algorithm and E then D the prehashed one.
    return bytes[0] == 'E' && (bytes[1] == 'd' || bytes[1] == 'D');
}

struct PublicKey {
    std::array<uint8_t, kKeyIdBytes> key_id;
    std::array<uint8_t, crypto_sign_PUBLICKEYBYTES> key;
};

struct Signature {
    bool prehashed;
    std::array<uint8_t, kKeyIdBytes> key_id;
    std::array<uint8_t, crypto_sign_BYTES> signature;
    std::string trusted_comment;
    std::array<uint8_t, crypto_sign_BYTES> global_signature;
};

template <size_t N>
void copy_out(std::array<uint8_t, N>& out, std::string_view bytes, size_t offset) {
    // Copies exactly N bytes starting at offset; callers pass offsets that fit a blob of checked
    // length.
    std::memcpy(out.data(), bytes.data() + offset, N);
}

UpdateResult<PublicKey> read_public_key(std::string_view text) {
    auto lines = split_lines(text, 2);
    if (lines.size() < 2) return invalid_encoding();
    auto bytes = decode_exact(lines[1], 2 + kKeyIdBytes + crypto_sign_PUBLICKEYBYTES);
    if (!bytes) return invalid_encoding();
    if (!known_algorithm(*bytes)) return unsupported_algorithm();
    PublicKey key;
    copy_out(key.key_id, *bytes, 2);
    copy_out(key.key, *bytes, 2 + kKeyIdBytes);
    return key;
}

UpdateResult<Signature> read_signature(std::string_view text) {
    auto lines = split_lines(text, 4);
    if (lines.size() < 2) return invalid_encoding();
    auto bytes = decode_exact(lines[1], 2 + kKeyIdBytes + crypto_sign_BYTES);
    if (!bytes) return invalid_encoding();
    if (!known_algorithm(*bytes)) return unsupported_algorithm();
    if (lines.size() < 4 || !lines[2].starts_with(kTrustedPrefix)) return invalid_encoding();
    auto global = decode_exact(lines[3], crypto_sign_BYTES);
    if (!global) return invalid_encoding();
    Signature sig;
    // known_algorithm already limited the second byte to d or D, so D alone marks prehashed mode.
    sig.prehashed = (*bytes)[1] == 'D';
    copy_out(sig.key_id, *bytes, 2);
    copy_out(sig.signature, *bytes, 2 + kKeyIdBytes);
    sig.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
    copy_out(sig.global_signature, *global, 0);
    return sig;
}

}  // namespace

UpdateResult<std::string> decode_base64_text(std::string_view text) {
    auto bytes = decode_base64(text);
    if (!bytes) return UpdateError{UpdateErrorKind::Base64, bytes.error().message};
    // The UTF-8 failure quotes the base64 text that was given, not the decoded bytes.
    if (!is_valid_utf8(*bytes)) return signature_text_error(text);
    return std::move(*bytes);
}

namespace {

struct Checked {
    PublicKey key;
    Signature signature;
};

// Both texts read, and the key ids matched: what remains depends on the archive.
UpdateResult<Checked> read_signature_and_key(std::string_view signature, std::string_view pubkey) {
    auto key_text = decode_base64_text(pubkey);
    if (!key_text) return key_text.error();
    auto key = read_public_key(*key_text);
    if (!key) return key.error();

    auto sig_text = decode_base64_text(signature);
    if (!sig_text) return sig_text.error();
    auto sig = read_signature(*sig_text);
    if (!sig) return sig.error();

    // Key ids are compared before any cryptographic work, so a mismatch gets its own message.
    if (sig->key_id != key->key_id) {
        return minisign_error(
            "The signature was created with a different key than the one "
            "provided");
    }
    return Checked{*key, std::move(*sig)};
}

// The signature over `message` (the archive, or its digest in prehashed mode), then the global
// signature over the trusted comment, then the signed version.
UpdateStatus verify_signed_message(const Checked& checked, std::span<const uint8_t> message,
                                   std::string_view announced_version,
                                   bool require_signed_version) {
    // Every failure here, including libsodium failing to load, gives this same message.
    const UpdateError failed = minisign_error("The signature verification failed");
    auto sodium = sodium_library();
    if (!sodium) return failed;
    const Signature& sig = checked.signature;
    if ((*sodium)->sign_verify_detached(sig.signature.data(), message.data(), message.size(),
                                        checked.key.key.data()) != 0) {
        return failed;
    }
    // The global message is the 64-byte signature followed by the comment bytes, so changing the
    // trusted comment makes this second check fail.
    std::vector<uint8_t> global_message(sig.signature.begin(), sig.signature.end());
    global_message.insert(global_message.end(), sig.trusted_comment.begin(),
                          sig.trusted_comment.end());
    if ((*sodium)->sign_verify_detached(sig.global_signature.data(), global_message.data(),
                                        global_message.size(), checked.key.key.data()) != 0) {
        return failed;
    }
    // The version test runs only after both signatures have verified, so the comment it reads is
    // the signed one.
    return check_signed_version(sig.trusted_comment, announced_version, require_signed_version);
}

// A read-only mapping of a whole file; legacy signatures cover the bytes themselves.
class MappedFile {
  public:
    static Result<MappedFile> open(const std::filesystem::path& path) {
        // O_CLOEXEC keeps the descriptor out of any child processes spawned later.
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return Error{os_error_text(errno)};
        struct stat st;
        if (fstat(fd, &st) != 0) {
            const int code = errno;
            close(fd);
            return Error{os_error_text(code)};
        }
        MappedFile file;
        file.size_ = static_cast<size_t>(st.st_size);
        // mmap rejects a zero length, so an empty file keeps a null pointer and yields an empty
        // span.
        if (file.size_ > 0) {
            void* data = mmap(nullptr, file.size_, PROT_READ, MAP_PRIVATE, fd, 0);
            if (data == MAP_FAILED) {
                const int code = errno;
                close(fd);
                return Error{os_error_text(code)};
            }
            // The sequential-access hint is advisory, and its result is ignored.
            madvise(data, file.size_, MADV_SEQUENTIAL);
            file.data_ = static_cast<const uint8_t*>(data);
        }
        // The mapping stays valid after the descriptor is closed.
        close(fd);
        return file;
    }
    // Only move construction is allowed; it leaves the source empty so that the source's
    // destructor unmaps nothing.
    MappedFile(MappedFile&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
    MappedFile& operator=(MappedFile&&) = delete;
    ~MappedFile() {
        if (data_) munmap(const_cast<uint8_t*>(data_), size_);
    }
    std::span<const uint8_t> bytes() const { return {data_, size_}; }

  private:
    MappedFile() = default;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace

UpdateStatus verify_update_signature(std::span<const uint8_t> archive, std::string_view signature,
                                     std::string_view pubkey, std::string_view announced_version,
                                     bool require_signed_version) {
    auto checked = read_signature_and_key(signature, pubkey);
    if (!checked) return checked.error();
    // Legacy signatures cover the archive bytes directly.
    if (!checked->signature.prehashed) {
        return verify_signed_message(*checked, archive, announced_version, require_signed_version);
    }
    auto sodium = sodium_library();
    if (!sodium) return minisign_error("The signature verification failed");
    // crypto_generichash_BYTES_MAX is 64 bytes, the BLAKE2b-512 length that prehashed mode signs.
    std::array<uint8_t, crypto_generichash_BYTES_MAX> digest;
    (*sodium)->generichash(digest.data(), digest.size(), archive.data(), archive.size(), nullptr,
                           0);
    return verify_signed_message(*checked, digest, announced_version, require_signed_version);
}

UpdateStatus verify_update_signature(const ArchiveFile& archive, std::string_view signature,
                                     std::string_view pubkey, std::string_view announced_version,
                                     bool require_signed_version) {
    auto checked = read_signature_and_key(signature, pubkey);
    if (!checked) return checked.error();
    if (checked->signature.prehashed) {
        // The file is not read again: the digest stored in the ArchiveFile is what gets verified.
        return verify_signed_message(*checked, archive.blake2b, announced_version,
                                     require_signed_version);
    }
    auto mapped = MappedFile::open(archive.path);
    // A file that cannot be mapped is reported as Io, not Minisign.
    if (!mapped) return UpdateError{UpdateErrorKind::Io, mapped.error().message};
    return verify_signed_message(*checked, mapped->bytes(), announced_version,
                                 require_signed_version);
}

}  // namespace orvane::update
