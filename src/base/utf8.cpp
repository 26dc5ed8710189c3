/*
 * Decodes UTF-8 and builds helpers on it. next_code_point reads any byte string without failing:
 * each byte that does not start a well-formed sequence becomes its own out-of-range value.
 * is_valid_utf8 is true only when no such value appears. utf8_lossy repairs text with U+FFFD, and
 * percent_decode turns %XX escapes into raw bytes.
 */
#include "base/utf8.hpp"

#include "base/ascii.hpp"

namespace orvane {

namespace {
constexpr const char kReplacement[] = "\xEF\xBF\xBD";

// Length of the well-formed sequence starting at i, or the length of the maximal ill-formed
// prefix as a negative number.
int sequence_length(std::string_view s, size_t i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b0 = byte(i);
    if (b0 < 0x80) return 1;
    int need;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        // Bytes 0x80 to 0xC1 and 0xF5 to 0xFF never start a sequence, so one byte is replaced.
        return -1;
    }
    for (int k = 1; k <= need; ++k) {
        // A sequence cut off by the end counts its present bytes as the ill-formed prefix:
        // "\xE2\x82" at the end gives -2 and one U+FFFD for both bytes.
        if (i + k >= s.size()) return -k;
        unsigned char b = byte(i + k);
        unsigned char min = k == 1 ? lo : 0x80, max = k == 1 ? hi : 0xBF;
        // The first continuation byte uses the narrowed range: "\xE0\x80" fails at k = 1 and
        // returns -1, so only the lead is replaced.
        if (b < min || b > max) return -k;
    }
    return need + 1;
}
}  // namespace

char32_t next_code_point(std::string_view text, size_t& pos) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    size_t length = 0;
    char32_t value = 0;
    // The second byte's range carries the checks against overlong forms, surrogates and values
    // beyond U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        ++pos;
        return kInvalidUtf8Byte + lead;
    }
    // pos is below text.size(), so the subtraction cannot wrap; with too few bytes left, the lead
    // is read as an invalid byte on its own.
    if (text.size() - pos < length) {
        ++pos;
        return kInvalidUtf8Byte + lead;
    }
    for (size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(pos + i);
        const unsigned char min = i == 1 ? low : 0x80;
        const unsigned char max = i == 1 ? high : 0xBF;
        // On any failure only the lead byte is consumed, and the bytes after it are read again as
        // code points of their own: "\xE2\x82" yields 0x1100E2, then 0x110082.
        if (next < min || next > max) {
            ++pos;
            return kInvalidUtf8Byte + lead;
        }
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        value = (value << 6) | (next & 0x3F);
    }
    pos += length;
    return value;
}

bool is_valid_utf8(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size()) {
        if (is_invalid_utf8_byte(next_code_point(text, pos))) return false;
    }
    return true;
}

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        int n = sequence_length(bytes, i);
        if (n > 0) {
            out.append(bytes.substr(i, static_cast<size_t>(n)));
            i += static_cast<size_t>(n);
        } else {
            out += kReplacement;
            i += static_cast<size_t>(-n);
        }
    }
    return out;
}

std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Two bytes must follow the "%". A shorter tail, or a negative ascii_hex_value for either
        // byte, keeps the "%" as it is.
        if (text[i] == '%' && i + 2 < text.size()) {
            int hi = ascii_hex_value(text[i + 1]), lo = ascii_hex_value(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                // The decoded byte is appended raw, so the result need not be valid UTF-8.
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

}  // namespace orvane
