#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace orvane::testing {

// A minisign key pair made for one test (libsodium), and the files minisign writes with it.
class MinisignKey {
  public:
    MinisignKey();

    // The public-key file text: comment line, key line, line feed after each.
    std::string public_key_file() const;
    // A signature file over `data`: prehashed ("ED") or legacy ("Ed").
    std::string sign(std::span<const uint8_t> data, std::string_view trusted_comment,
                     bool prehashed = true) const;
    std::string sign(std::string_view data, std::string_view trusted_comment,
                     bool prehashed = true) const;

    std::array<uint8_t, 8> key_id;

  private:
    std::array<uint8_t, 32> public_key_;
    std::array<uint8_t, 64> secret_key_;
};

std::string base64(std::string_view bytes);

}  // namespace orvane::testing
