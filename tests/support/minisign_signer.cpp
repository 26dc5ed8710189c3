/*
 * Generates a one-off Ed25519 key pair and a random key id with libsodium, and writes
 * minisign-format public-key and signature files from them. A signature signs the data, or its
 * BLAKE2b hash when prehashed. A global signature then covers that signature plus the trusted
 * comment, so both base64 lines of the file depend on the same secret key. The string overload
 * only views its bytes as a span and forwards.
 */
#include "support/minisign_signer.hpp"

#include <sodium.h>

#include <vector>

namespace orvane::testing {

std::string base64(std::string_view bytes) {
    std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    // sodium_base64_encoded_len counts the NUL that sodium_bin2base64 writes, so the string is cut
    // by one: 3 bytes give length 5 and a text of 4 characters.
    out.resize(out.size() - 1);  // the terminating NUL
    return out;
}

namespace {
std::string bytes_of(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}
}  // namespace

MinisignKey::MinisignKey() {
    // sodium_init must succeed before any key or random call; for later keys it just returns 1.
    if (sodium_init() < 0) abort();
    crypto_sign_keypair(public_key_.data(), secret_key_.data());
    randombytes_buf(key_id.data(), key_id.size());
}

std::string MinisignKey::public_key_file() const {
    // The key line is the two-byte algorithm tag, the 8-byte id and the 32-byte public key, 42
    // bytes before base64.
    std::string line = "Ed" + bytes_of(key_id.data(), key_id.size()) +
                       bytes_of(public_key_.data(), public_key_.size());
    return "untrusted comment: minisign public key\n" + base64(line) + "\n";
}

std::string MinisignKey::sign(std::span<const uint8_t> data, std::string_view trusted_comment,
                              bool prehashed) const {
    std::vector<uint8_t> message(data.begin(), data.end());
    if (prehashed) {
        // Prehashing replaces the copied message with its 64-byte generic hash, so the signed
        // message no longer grows with the data.
        message.resize(crypto_generichash_BYTES_MAX);
        crypto_generichash(message.data(), message.size(), data.data(), data.size(), nullptr, 0);
    }
    uint8_t signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, message.data(), message.size(), secret_key_.data());

    // The global signature covers the first signature followed by the trusted comment text, which
    // binds that comment to this signature.
    std::string global_message =
        bytes_of(signature, sizeof signature) + std::string(trusted_comment);
    uint8_t global[crypto_sign_BYTES];
    crypto_sign_detached(global, nullptr, reinterpret_cast<const uint8_t*>(global_message.data()),
                         global_message.size(), secret_key_.data());

    // The tag tells a verifier whether the data itself or its hash was signed.
    std::string line = std::string(prehashed ? "ED" : "Ed") +
                       bytes_of(key_id.data(), key_id.size()) +
                       bytes_of(signature, sizeof signature);
    return "untrusted comment: signature from orvane test key\n" + base64(line) +
           "\ntrusted comment: " + std::string(trusted_comment) + "\n" +
           base64(bytes_of(global, sizeof global)) + "\n";
}

std::string MinisignKey::sign(std::string_view data, std::string_view trusted_comment,
                              bool prehashed) const {
    return sign(std::span(reinterpret_cast<const uint8_t*>(data.data()), data.size()),
                trusted_comment, prehashed);
}

}  // namespace orvane::testing
