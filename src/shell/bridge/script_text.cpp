/*
 * Text helpers that place values and JSON inside generated page scripts. escape_single_quoted and
 * escape_line_separators share one check for the UTF-8 forms of U+2028 and U+2029, replacing each
 * three-byte sequence with its six-character escape. json_parse_expression builds on
 * escape_single_quoted, and json_for_script builds on escape_line_separators.
 */
#include "shell/bridge/script_text.hpp"

#include "base/strict_json.hpp"

namespace orvane::shell {

namespace {
// U+2028 and U+2029 in UTF-8: E2 80 A8 and E2 80 A9.
bool is_line_separator_at(std::string_view text, size_t i) {
    // Requiring i + 2 < size keeps a sequence cut off at the end of the text from being read past;
    // such bytes are copied as they are.
    return i + 2 < text.size() && static_cast<unsigned char>(text[i]) == 0xE2 &&
           static_cast<unsigned char>(text[i + 1]) == 0x80 &&
           (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
            static_cast<unsigned char>(text[i + 2]) == 0xA9);
}

}  // namespace

std::string escape_line_separators(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (is_line_separator_at(text, i)) {
            out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
            // Skips the other two bytes of the sequence, which the escape already stands for.
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

void replace_placeholder(std::string& text, std::string_view placeholder, std::string_view value) {
    size_t at = text.find(placeholder);
    // Only the first occurrence is replaced, and a missing placeholder leaves the text unchanged.
    // A value that itself contains placeholder text is therefore never replaced by a later call
    // for the same placeholder.
    if (at != std::string::npos) text.replace(at, placeholder.size(), value);
}

std::string escape_single_quoted(std::string_view text) {
    std::string out;
    // Reserves an eighth more room for escapes; the string still grows if more are needed.
    out.reserve(text.size() + text.size() / 8 + 2);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\'':
                out += "\\'";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                // Other characters, including tabs and other control characters, are copied
                // unescaped.
                if (is_line_separator_at(text, i)) {
                    out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
                    i += 2;
                } else {
                    out += c;
                }
        }
    }
    return out;
}

std::string json_parse_expression_of_text(std::string_view json_text) {
    return "JSON.parse('" + escape_single_quoted(json_text) + "')";
}

std::string json_parse_expression(const nlohmann::json& value) {
    return json_parse_expression_of_text(dump_json(value));
}

std::string json_for_script(const nlohmann::json& value) {
    return escape_line_separators(dump_json(value));
}

}  // namespace orvane::shell
