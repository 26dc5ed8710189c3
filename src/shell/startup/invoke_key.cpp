/*
 * Takes sixteen bytes from the entropy source and returns them Z85-encoded, passing an entropy
 * failure back as is.
 */
#include "shell/startup/invoke_key.hpp"

#include <array>

#include "base/entropy.hpp"
#include "base/z85.hpp"

namespace orvane::shell {

Result<std::string> make_invoke_key() {
    std::array<uint8_t, 16> bytes{};
    if (auto filled = fill_random(bytes); !filled) return filled.error();
    return z85_encode(bytes);
}

}  // namespace orvane::shell
