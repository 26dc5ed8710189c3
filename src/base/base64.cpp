/*
 * Decodes strict base64 in two passes. First, each complete four-symbol group before the last
 * becomes three bytes through a lookup table. Then the final group, complete or short, is checked
 * for padding placement, length and stray low bits before its one to three bytes are appended.
 * Each error names the offset where reading stopped.
 */
#include "base/base64.hpp"

#include <array>
#include <cstdint>

namespace orvane {

namespace {

constexpr uint8_t kInvalid = 0xFF;
constexpr char kPad = '=';

// Maps every byte to its 6-bit value or to kInvalid; '=' is not in the alphabet, so it reads as
// invalid here and is handled by the caller.
constexpr std::array<uint8_t, 256> make_table() {
    std::array<uint8_t, 256> table{};
    for (auto& v : table)
        v = kInvalid;
    constexpr std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (size_t i = 0; i < alphabet.size(); ++i)
        table[static_cast<uint8_t>(alphabet[i])] = static_cast<uint8_t>(i);
    return table;
}

constexpr auto kTable = make_table();

uint8_t morsel(char c) {
    return kTable[static_cast<uint8_t>(c)];
}

Error invalid_symbol(size_t offset, char c) {
    return Error{"Invalid symbol " + std::to_string(static_cast<uint8_t>(c)) + ", offset " +
                 std::to_string(offset) + "."};
}

}  // namespace

Result<std::string> decode_base64(std::string_view in) {
    const size_t rem = in.size() % 4;
    // A lone trailing byte that is no symbol (a line feed, typically) is named before anything
    // earlier in the text.
    if (rem == 1 && in.back() != kPad && morsel(in.back()) == kInvalid) {
        return invalid_symbol(in.size() - 1, in.back());
    }
    // Every complete group but the last is decoded here; the last group, complete or not, may
    // carry padding and is read below.
    const size_t body = rem == 0 ? (in.size() < 4 ? 0 : in.size() - 4) : in.size() - rem;
    std::string out;
    out.reserve(in.size() / 4 * 3 + 3);
    for (size_t i = 0; i < body; i += 4) {
        uint32_t bits = 0;
        for (size_t j = 0; j < 4; ++j) {
            uint8_t m = morsel(in[i + j]);
            if (m == kInvalid) return invalid_symbol(i + j, in[i + j]);
            bits = bits << 6 | m;
        }
        out += static_cast<char>(bits >> 16);
        out += static_cast<char>(bits >> 8 & 0xFF);
        out += static_cast<char>(bits & 0xFF);
    }

    size_t symbols = 0, padding = 0, first_pad = 0;
    char last = 0;
    uint8_t morsels[4] = {};
    for (size_t k = body; k < in.size(); ++k) {
        const char c = in[k];
        const size_t index = k - body;
        if (c == kPad) {
            // Padding may only follow at least two symbols of the group.
            if (index < 2) return invalid_symbol(k, c);
            if (padding == 0) first_pad = k;
            ++padding;
            continue;
        }
        if (padding > 0) return invalid_symbol(first_pad, kPad);
        uint8_t m = morsel(c);
        if (m == kInvalid) return invalid_symbol(k, c);
        last = c;
        morsels[symbols++] = m;
    }
    if (!in.empty() && symbols < 2) {
        return Error{"Invalid input length: " + std::to_string(body + symbols)};
    }
    // Unpadded short groups fail here: "QQ" has 2 symbols and no padding, while "QQ==" makes 4.
    if ((symbols + padding) % 4 != 0) return Error{"Invalid padding"};

    // The symbols are packed from bit 31 down, so output byte b sits in bits 31-8b to 24-8b.
    uint32_t bits = uint32_t{morsels[0]} << 26 | uint32_t{morsels[1]} << 20 |
                    uint32_t{morsels[2]} << 14 | uint32_t{morsels[3]} << 8;
    // Two symbols carry 12 bits and give 1 byte, three give 2 bytes, four give 3.
    const size_t bytes = symbols * 6 / 8;
    // With one byte, unused is 0x00FFFFFF and covers the second symbol's low 4 bits, so "QQ=="
    // passes and "QR==" is refused.
    const uint32_t unused = bytes == 0 ? ~uint32_t{0} : ~uint32_t{0} >> (bytes * 8);
    if (symbols > 0 && (bits & unused) != 0) {
        return Error{"Invalid last symbol " + std::to_string(static_cast<uint8_t>(last)) +
                     ", offset " + std::to_string(body + symbols - 1) + "."};
    }
    for (size_t b = 0; b < bytes; ++b)
        out += static_cast<char>(bits >> (24 - 8 * b) & 0xFF);
    return out;
}

}  // namespace orvane
