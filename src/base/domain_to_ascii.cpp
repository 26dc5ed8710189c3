/*
 * Converts a host name to ASCII. Plain ASCII names without an "xn--" label are only lowercased.
 * Anything else goes through one shared ICU UTS #46 object, which is opened on first use. ICU's
 * label errors are then filtered to drop the hyphen and length checks, and any error that remains
 * refuses the name with a single description.
 */
#include "base/domain_to_ascii.hpp"

#include <unicode/uidna.h>

#include <cstdint>
#include <limits>

#include "base/ascii.hpp"

namespace orvane {

namespace {

// Non-transitional processing keeps deviation characters such as ß instead of mapping them;
// UIDNA_USE_STD3_RULES is left out.
constexpr uint32_t kOptions =
    UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII;

// What the hyphen and DNS length checks report (an empty label is a length error): URLs make
// neither check.
constexpr uint32_t kIgnoredErrors = UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN |
                                    UIDNA_ERROR_HYPHEN_3_4 | UIDNA_ERROR_EMPTY_LABEL |
                                    UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG;

Error refused(std::string_view why) {
    return Error{"invalid URL: international domain name refused: " + std::string(why)};
}

std::string_view describe(uint32_t errors) {
    if (errors & UIDNA_ERROR_BIDI) return "label breaks the bidi rule";
    if (errors & UIDNA_ERROR_CONTEXTJ) return "joiner out of place";
    if (errors & UIDNA_ERROR_LEADING_COMBINING_MARK) return "label starts with a combining mark";
    if (errors & (UIDNA_ERROR_PUNYCODE | UIDNA_ERROR_INVALID_ACE_LABEL)) return "broken xn-- label";
    return "disallowed code point";
}

// The processing object is immutable once open and may be shared by threads.
const UIDNA* uts46() {
    // A function-local static is initialized once, even when the first calls run concurrently; a
    // failed open stays nullptr, so every later call is refused and the open is not retried.
    static const UIDNA* const instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        const UIDNA* opened = uidna_openUTS46(kOptions, &status);
        return U_SUCCESS(status) ? opened : nullptr;
    }();
    return instance;
}

bool is_ascii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// The start of each dot-separated label is tested, including the empty one after a trailing dot;
// "a.XN--b" has one, "axn--b" does not.
bool has_ace_label(std::string_view domain) {
    for (size_t start = 0; start <= domain.size();) {
        if (starts_with_ignoring_ascii_case(domain.substr(start), "xn--")) return true;
        const size_t dot = domain.find('.', start);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return false;
}

}  // namespace

Result<std::string> domain_to_ascii(std::string_view domain) {
    // ASCII labels other than "xn--" ones only lose their case: without STD3 rules every ASCII
    // code point is valid, and ASCII text alone is never right-to-left.
    if (is_ascii(domain) && !has_ace_label(domain)) {
        if (domain.empty()) return Error{"invalid URL: empty host"};
        return ascii_lowercase(domain);
    }
    const UIDNA* idna = uts46();
    if (!idna) return refused("no UTS #46 processing available");
    // ICU takes lengths as int32_t, so longer input is refused before the casts below.
    constexpr size_t kLimit = std::numeric_limits<int32_t>::max();
    if (domain.size() > kLimit) return refused("too long");
    std::string out(domain.size() + 64, '\0');
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    UErrorCode status = U_ZERO_ERROR;
    const auto convert = [&] {
        return uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()),
                                      out.data(), static_cast<int32_t>(out.size()), &info, &status);
    };
    int32_t length = convert();
    // When the buffer is too small, ICU returns the length it needs; info and status are reset so
    // that the second call's report is not mixed with the first's.
    if (status == U_BUFFER_OVERFLOW_ERROR && length >= 0) {
        out.resize(static_cast<size_t>(length));
        info = UIDNA_INFO_INITIALIZER;
        status = U_ZERO_ERROR;
        length = convert();
    }
    if (U_FAILURE(status) || length < 0) return refused(u_errorName(status));
    // Only errors left after masking refuse the name: a leading hyphen alone passes, a bidi
    // violation does not.
    if (const uint32_t errors = info.errors & ~kIgnoredErrors) return refused(describe(errors));
    out.resize(static_cast<size_t>(length));
    if (out.empty()) return Error{"invalid URL: empty host"};
    return out;
}

}  // namespace orvane
