#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "update/archive_file.hpp"
#include "update/update_error.hpp"

namespace orvane::update {

// Standard base64 decoding followed by a UTF-8 check: `Base64` with the decoder's text, or
// `SignatureText` quoting the given text.
UpdateResult<std::string> decode_base64_text(std::string_view text);

// Checks a minisign signature of the archive: `signature` and `pubkey` are the base64 of a
// minisign signature file and public-key file. Both the prehashed ("ED", BLAKE2b-512) and the
// legacy ("Ed") algorithm are accepted. Ends with the signed-version test.
UpdateStatus verify_update_signature(std::span<const uint8_t> archive, std::string_view signature,
                                     std::string_view pubkey, std::string_view announced_version,
                                     bool require_signed_version);
// The same for an archive on disk: a prehashed signature is checked against the digest taken
// as the archive arrived, a legacy one against a mapping of the file (`Io` when it cannot be
// read).
UpdateStatus verify_update_signature(const ArchiveFile& archive, std::string_view signature,
                                     std::string_view pubkey, std::string_view announced_version,
                                     bool require_signed_version);

}  // namespace orvane::update
