/*
 * Encodes bytes as Z85 text, five alphabet characters per four-byte group.
 */
#include "base/z85.hpp"

namespace orvane {

std::string z85_encode(std::span<const uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size() / 4 * 5);
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        uint32_t value = (uint32_t{bytes[i]} << 24) | (uint32_t{bytes[i + 1]} << 16) |
                         (uint32_t{bytes[i + 2]} << 8) | uint32_t{bytes[i + 3]};
        char digits[5];
        // Digits are filled from the last place so that the most significant ends up first; four
        // zero bytes give "00000".
        for (int d = 4; d >= 0; --d) {
            digits[d] = kZ85Alphabet[value % 85];
            value /= 85;
        }
        out.append(digits, 5);
    }
    return out;
}

}  // namespace orvane
