#include "base/percent_encode.hpp"

namespace orvane {

void append_percent_encoded(std::string& out, std::string_view text, EncodeSet set) {
    for (const char c : text)
        append_percent_encoded(out, c, set);
}

std::string percent_encode(std::string_view text, EncodeSet set) {
    std::string out;
    out.reserve(text.size());
    append_percent_encoded(out, text, set);
    return out;
}

}  // namespace orvane
