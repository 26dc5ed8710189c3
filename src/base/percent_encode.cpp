#include "base/percent_encode.hpp"

namespace orvane {

void append_percent_encoded(std::string& out, std::string_view text, EncodeSet set) {
    // The bytes between two that need encoding go in as one run.
    size_t run = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (!in_encode_set(byte, set)) continue;
        out.append(text.data() + run, i - run);
        append_escaped(out, byte);
        run = i + 1;
    }
    out.append(text.data() + run, text.size() - run);
}

std::string percent_encode(std::string_view text, EncodeSet set) {
    std::string out;
    out.reserve(text.size());
    append_percent_encoded(out, text, set);
    return out;
}

}  // namespace orvane
