/*
 * Splits a URL pattern into tokens in one pass. run checks UTF-8 first. From index_, the start of
 * the current token, it reads one code point and either adds a one-character token or hands off to
 * read_name after ":" or to read_regexp after "(". Every add_token moves index_ to where the next
 * token begins. tokenizing_error is where the policy decides: strict returns an error, while
 * lenient records an InvalidChar token and lets the scan go on.
 */
#include "base/url_pattern_tokenizer.hpp"

#include "base/utf8.hpp"

namespace orvane::url_pattern {

namespace {

bool is_ascii_identifier_start(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '$' || c == '_';
}

bool is_ascii_identifier_part(char32_t c) {
    return is_ascii_identifier_start(c) || (c >= '0' && c <= '9');
}

class Tokenizer {
  public:
    Tokenizer(std::string_view input, TokenizePolicy policy) : input_(input), policy_(policy) {}

    Result<std::vector<Token>> run();

  private:
    void get_next_code_point() { code_point_ = next_code_point(input_, next_index_); }
    void seek_and_get_next_code_point(size_t index) {
        next_index_ = index;
        get_next_code_point();
    }
    // The token's index is always index_, the start of the construct, even when its value starts
    // later, as with an escaped character or a name.
    void add_token(TokenType type, size_t next_position, size_t value_position,
                   size_t value_length) {
        tokens_.push_back({type, index_, std::string(input_.substr(value_position, value_length))});
        index_ = next_position;
    }
    void add_token_with_default_length(TokenType type, size_t next_position,
                                       size_t value_position) {
        add_token(type, next_position, value_position, next_position - value_position);
    }
    void add_token_with_default_position_and_length(TokenType type) {
        add_token_with_default_length(type, next_index_, index_);
    }
    // In lenient mode the invalid-char token spans value_position to next_position, and scanning
    // resumes at next_position. Every caller passes index_ and the position just after that lead
    // character, so exactly one character is kept.
    Status tokenizing_error(size_t next_position, size_t value_position) {
        if (policy_ == TokenizePolicy::Strict) {
            return Error{"invalid URL pattern: unexpected character at offset " +
                         std::to_string(value_position)};
        }
        add_token_with_default_length(TokenType::InvalidChar, next_position, value_position);
        return {};
    }
    // next_index_ points past the code point just read, so this is true when that code point is
    // the input's last.
    bool at_last_code_point() const { return next_index_ == input_.size(); }

    Status read_name();
    Status read_regexp();

    std::string_view input_;
    TokenizePolicy policy_;
    std::vector<Token> tokens_;
    size_t index_ = 0;
    size_t next_index_ = 0;
    char32_t code_point_ = 0;
};

Result<std::vector<Token>> Tokenizer::run() {
    // Validating first means next_code_point never yields an invalid-byte value below, so every
    // later ">= 0x80" test sees a real non-ASCII character.
    if (!is_valid_utf8(input_)) return Error{"invalid URL pattern: not valid UTF-8"};
    while (index_ < input_.size()) {
        seek_and_get_next_code_point(index_);
        // Cases that do not assign status leave it default-constructed, which the check below must
        // treat as success for the scan to go on.
        Status status;
        switch (code_point_) {
            case '*':
                add_token_with_default_position_and_length(TokenType::Asterisk);
                break;
            case '+':
            case '?':
                add_token_with_default_position_and_length(TokenType::OtherModifier);
                break;
            case '\\':
                if (at_last_code_point()) {
                    status = tokenizing_error(next_index_, index_);
                } else {
                    // For "\a" the token's value is "a", taken from just after the backslash to
                    // the end of the escaped code point.
                    const size_t escaped_index = next_index_;
                    get_next_code_point();
                    add_token_with_default_length(TokenType::EscapedChar, next_index_,
                                                  escaped_index);
                }
                break;
            case '{':
                add_token_with_default_position_and_length(TokenType::Open);
                break;
            case '}':
                add_token_with_default_position_and_length(TokenType::Close);
                break;
            case ':':
                status = read_name();
                break;
            case '(':
                status = read_regexp();
                break;
            default:
                add_token_with_default_position_and_length(TokenType::Char);
        }
        if (!status) return std::move(status).take_error();
    }
    // Placed at the input's size with an empty value, once every character has been consumed.
    add_token_with_default_length(TokenType::End, index_, index_);
    return std::move(tokens_);
}

Status Tokenizer::read_name() {
    size_t name_position = next_index_;
    const size_t name_start = name_position;
    while (name_position < input_.size()) {
        seek_and_get_next_code_point(name_position);
        if (code_point_ >= 0x80) {
            return Error{"invalid URL pattern: group names must be ASCII identifiers"};
        }
        // Only the first character may not be a digit: ":a1b" gives the name "a1b", while ":1"
        // gives an empty name.
        const bool first = name_position == name_start;
        if (first ? !is_ascii_identifier_start(code_point_)
                  : !is_ascii_identifier_part(code_point_)) {
            break;
        }
        name_position = next_index_;
    }
    // An empty name, as when ":" is followed by "/" or ends the input, is reported with the colon
    // alone as the invalid character.
    if (name_position <= name_start) return tokenizing_error(name_start, index_);
    add_token(TokenType::Name, name_position, name_start, name_position - name_start);
    return {};
}

Status Tokenizer::read_regexp() {
    // depth counts open parentheses, starting at one for the "(" already read.
    int depth = 1;
    size_t regexp_position = next_index_;
    const size_t regexp_start = regexp_position;
    while (regexp_position < input_.size()) {
        seek_and_get_next_code_point(regexp_position);
        if (code_point_ >= 0x80) return tokenizing_error(regexp_start, index_);
        // A "?" right after the opening "(" is refused, so a group such as "(?:a)" cannot be the
        // pattern's own group.
        if (regexp_position == regexp_start && code_point_ == '?') {
            return tokenizing_error(regexp_start, index_);
        }
        // An escape and the character after it are skipped together, so "\)" does not close the
        // group; the escaped character must also be ASCII.
        if (code_point_ == '\\') {
            if (at_last_code_point()) return tokenizing_error(regexp_start, index_);
            get_next_code_point();
            if (code_point_ >= 0x80) return tokenizing_error(regexp_start, index_);
            regexp_position = next_index_;
            continue;
        }
        if (code_point_ == ')') {
            --depth;
            if (depth == 0) {
                regexp_position = next_index_;
                break;
            }
        } else if (code_point_ == '(') {
            ++depth;
            // A nested "(" is looked past to check for "?", then next_index_ is restored so that
            // the "?" is read again on the next turn as an ordinary character of the expression.
            if (at_last_code_point()) return tokenizing_error(regexp_start, index_);
            const size_t temporary_position = next_index_;
            get_next_code_point();
            // Only non-capturing groups may nest.
            if (code_point_ != '?') return tokenizing_error(regexp_start, index_);
            next_index_ = temporary_position;
        }
        regexp_position = next_index_;
    }
    // Running out of input while parentheses are still open is an error, as in "(a(?:b)".
    if (depth != 0) return tokenizing_error(regexp_start, index_);
    // regexp_position is past the closing ")", so one is taken off: for "(a(?:b))" regexp_start is
    // 1 and regexp_position is 8, giving length 6 and the value "a(?:b)".
    const size_t regexp_length = regexp_position - regexp_start - 1;
    // "()" gives length zero and is refused.
    if (regexp_length == 0) return tokenizing_error(regexp_start, index_);
    add_token(TokenType::Regexp, regexp_position, regexp_start, regexp_length);
    return {};
}

}  // namespace

Result<std::vector<Token>> tokenize(std::string_view input, TokenizePolicy policy) {
    return Tokenizer(input, policy).run();
}

}  // namespace orvane::url_pattern
