#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvane {

// The URL Standard's percent-encode sets. Every set holds the C0 controls, 0x7F and every byte
// above it, so UTF-8 text is encoded byte by byte; the printable ASCII members are below.
enum class EncodeSet : unsigned char {
    C0Control,     // opaque paths and hosts
    Fragment,      // space " < > `
    Query,         // space " # < >
    SpecialQuery,  // the query set and '
    Path,          // the query set and ? ` { }
    Userinfo,      // the path set and / : ; = @ [ \ ] ^ |
    Component,     // the userinfo set and $ % & + ,
};

namespace percent_encode_detail {

inline constexpr std::string_view kPrintableMembers[] = {
    "",
    " \"<>`",
    " \"#<>",
    " \"#<>'",
    " \"#<>?`{}",
    " \"#<>?`{}/:;=@[\\]^|",
    " \"#<>?`{}/:;=@[\\]^|$%&+,",
};

// One bit per set for each ASCII byte.
constexpr std::array<uint8_t, 128> make_table() {
    std::array<uint8_t, 128> table{};
    for (size_t set = 0; set < std::size(kPrintableMembers); ++set) {
        const auto bit = static_cast<uint8_t>(1u << set);
        for (size_t c = 0; c < 0x20; ++c)
            table[c] |= bit;
        table[0x7F] |= bit;
        for (const char c : kPrintableMembers[set])
            table[static_cast<unsigned char>(c)] |= bit;
    }
    return table;
}

inline constexpr auto kTable = make_table();

}  // namespace percent_encode_detail

inline bool in_encode_set(unsigned char byte, EncodeSet set) {
    if (byte >= 0x80) return true;
    return (percent_encode_detail::kTable[byte] >> static_cast<unsigned>(set)) & 1u;
}

// Appends the byte as "%" and two upper-case hex digits.
inline void append_escaped(std::string& out, unsigned char byte) {
    constexpr char kHex[] = "0123456789ABCDEF";
    const char escaped[] = {'%', kHex[byte >> 4], kHex[byte & 0xF]};
    out.append(escaped, 3);
}

// Appends one byte, escaped when it is in the set.
inline void append_percent_encoded(std::string& out, char c, EncodeSet set) {
    const auto byte = static_cast<unsigned char>(c);
    if (in_encode_set(byte, set))
        append_escaped(out, byte);
    else
        out += c;
}

void append_percent_encoded(std::string& out, std::string_view text, EncodeSet set);
std::string percent_encode(std::string_view text, EncodeSet set);

}  // namespace orvane
