#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"

namespace orvane {

// Domain to ASCII of the URL Standard over valid UTF-8 text: UTS #46 processing,
// non-transitional, without its hyphen check, STD3 rules or DNS length check, with its joiner
// and bidi checks. ASCII labels other than "xn--" ones are lower-cased, as the processing would
// leave them; every other label goes to libidn2, whose IDNA2008 tests are stricter than UTS #46
// in places, and there the label is refused: a non-ASCII label with a hyphen at its start or end
// or in its third and fourth places, or one longer than 63 bytes once encoded. Symbols that
// IDNA2008 disallows but UTS #46 keeps (U+2603, emoji) are read; beside right-to-left text they
// are refused, as is an ASCII label that breaks the bidi rule there. Fails when the result is
// empty.
Result<std::string> domain_to_ascii(std::string_view domain);

}  // namespace orvane
