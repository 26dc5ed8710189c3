#include "base/url_pattern.hpp"
#include "base/url_pattern_canonical.hpp"
#include "base/url_pattern_tokenizer.hpp"

namespace orvane {

namespace {

using url_pattern::Token;
using url_pattern::TokenType;

// Init lasts until the first ":" outside a group or the end of input; Done ends the walk.
enum class State {
    Init,
    Protocol,
    Authority,
    Username,
    Password,
    Hostname,
    Port,
    Pathname,
    Search,
    Hash,
    Done,
};

// The standard's constructor-string parser: a walk over the lenient tokens that cuts the text
// into components where their delimiters stand outside groups.
class ConstructorStringParser {
  public:
    ConstructorStringParser(std::string_view input, std::vector<Token> tokens)
        : input_(input), tokens_(std::move(tokens)) {}

    Result<UrlPatternInit> run();

  private:
    // An index past the end reads the last token, so lookahead such as next_is_authority_slashes
    // stays in range near the end.
    const Token& safe_token(size_t index) const {
        return index < tokens_.size() ? tokens_[index] : tokens_.back();
    }
    // Only a plain, escaped or invalid character token counts, so text inside a Name, Regexp or
    // modifier token is never taken for a delimiter.
    bool is_non_special_pattern_char(size_t index, std::string_view value) const {
        const Token& token = safe_token(index);
        if (token.value != value) return false;
        return token.type == TokenType::Char || token.type == TokenType::EscapedChar ||
               token.type == TokenType::InvalidChar;
    }
    bool is_protocol_suffix() const { return is_non_special_pattern_char(token_index_, ":"); }
    bool next_is_authority_slashes() const {
        return is_non_special_pattern_char(token_index_ + 1, "/") &&
               is_non_special_pattern_char(token_index_ + 2, "/");
    }
    bool is_identity_terminator() const { return is_non_special_pattern_char(token_index_, "@"); }
    bool is_password_prefix() const { return is_non_special_pattern_char(token_index_, ":"); }
    bool is_port_prefix() const { return is_non_special_pattern_char(token_index_, ":"); }
    bool is_pathname_start() const { return is_non_special_pattern_char(token_index_, "/"); }
    bool is_search_prefix() const {
        if (is_non_special_pattern_char(token_index_, "?")) return true;
        // A "?" of another token type, such as a modifier, still starts the search at the first
        // token and wherever no group comes right before it.
        if (tokens_[token_index_].value != "?") return false;
        // A "?" right after a group is that group's modifier.
        if (token_index_ == 0) return true;
        const TokenType previous = safe_token(token_index_ - 1).type;
        return previous != TokenType::Name && previous != TokenType::Regexp &&
               previous != TokenType::Close && previous != TokenType::Asterisk;
    }
    bool is_hash_prefix() const { return is_non_special_pattern_char(token_index_, "#"); }
    bool is_group_open() const { return tokens_[token_index_].type == TokenType::Open; }
    bool is_group_close() const { return tokens_[token_index_].type == TokenType::Close; }
    bool is_ipv6_open() const { return is_non_special_pattern_char(token_index_, "["); }
    bool is_ipv6_close() const { return is_non_special_pattern_char(token_index_, "]"); }

    // Slices the original input between token offsets, so escapes and group syntax stay as
    // written; the start is read through safe_token in case it lies past the last token.
    std::string make_component_string() const {
        const size_t start = safe_token(component_start_).index;
        const size_t end = tokens_[token_index_].index;
        return std::string(input_.substr(start, end - start));
    }
    // Init, Authority and Done hold no component, so change_state saves nothing for them.
    std::optional<std::string>* field(State state) {
        switch (state) {
            case State::Protocol:
                return &result_.protocol;
            case State::Username:
                return &result_.username;
            case State::Password:
                return &result_.password;
            case State::Hostname:
                return &result_.hostname;
            case State::Port:
                return &result_.port;
            case State::Pathname:
                return &result_.pathname;
            case State::Search:
                return &result_.search;
            case State::Hash:
                return &result_.hash;
            case State::Init:
            case State::Authority:
            case State::Done:
                break;
        }
        return nullptr;
    }
    void change_state(State new_state, size_t skip);
    // Goes back to the component's first token; the zero increment keeps run from stepping past
    // it, so the next pass re-reads that token.
    void rewind() {
        token_index_ = component_start_;
        token_increment_ = 0;
    }
    void rewind_and_set_state(State state) {
        rewind();
        state_ = state;
    }
    // A "/" (where it starts the pathname), "?" or "#" ends the hostname, port and pathname.
    void change_state_at_later_component(bool at_pathname_start) {
        if (at_pathname_start && is_pathname_start()) {
            change_state(State::Pathname, 0);
        } else if (is_search_prefix()) {
            change_state(State::Search, 1);
        } else if (is_hash_prefix()) {
            change_state(State::Hash, 1);
        }
    }
    Status compute_protocol_matches_special_scheme();

    std::string_view input_;
    std::vector<Token> tokens_;
    UrlPatternInit result_;
    size_t component_start_ = 0;
    size_t token_index_ = 0;
    size_t token_increment_ = 1;
    size_t group_depth_ = 0;
    int hostname_ipv6_bracket_depth_ = 0;
    bool protocol_matches_special_scheme_ = false;
    State state_ = State::Init;
};

void ConstructorStringParser::change_state(State new_state, size_t skip) {
    // Saves the text from the component start up to the current token, without the delimiter.
    if (auto* slot = field(state_)) *slot = make_component_string();
    if (state_ != State::Init && new_state != State::Done) {
        const bool before_hostname = state_ == State::Protocol || state_ == State::Authority ||
                                     state_ == State::Username || state_ == State::Password;
        const bool before_pathname =
            before_hostname || state_ == State::Hostname || state_ == State::Port;
        if (before_hostname &&
            (new_state == State::Port || new_state == State::Pathname ||
             new_state == State::Search || new_state == State::Hash) &&
            !result_.hostname) {
            result_.hostname = "";
        }
        if (before_pathname && (new_state == State::Search || new_state == State::Hash) &&
            !result_.pathname) {
            result_.pathname = protocol_matches_special_scheme_ ? "/" : "";
        }
        if ((before_pathname || state_ == State::Pathname) && new_state == State::Hash &&
            !result_.search) {
            result_.search = "";
        }
    }
    state_ = new_state;
    // skip steps over the delimiter tokens (1 for ":", "?" or "#", 3 for "://"), and the zero
    // increment makes the new component start exactly there.
    token_index_ += skip;
    component_start_ = token_index_;
    token_increment_ = 0;
}

// A protocol text that fails to compile fails the whole parse; a match on any special scheme makes
// empty paths default to "/" and sends the parse into the authority even without "//".
Status ConstructorStringParser::compute_protocol_matches_special_scheme() {
    auto protocol = url_pattern::Component::compile(
        make_component_string(), url_pattern::canonicalize_protocol, url_pattern::kDefaultOptions);
    if (!protocol) return std::move(protocol).take_error();
    if (url_pattern::matches_special_scheme(*protocol)) protocol_matches_special_scheme_ = true;
    return {};
}

Result<UrlPatternInit> ConstructorStringParser::run() {
    while (token_index_ < tokens_.size()) {
        // Each pass advances one token unless a state change or rewind sets the increment to zero.
        token_increment_ = 1;
        if (tokens_[token_index_].type == TokenType::End) {
            // No ":" outside a group was seen, so there is no protocol: the input is re-read from
            // the start as a pathname, or as a search or hash when it begins with "?" or "#".
            if (state_ == State::Init) {
                rewind();
                if (is_hash_prefix()) {
                    change_state(State::Hash, 1);
                } else if (is_search_prefix()) {
                    change_state(State::Search, 1);
                } else {
                    change_state(State::Pathname, 0);
                }
                token_index_ += token_increment_;
                continue;
            }
            // An authority with no "@", "/", "?" or "#" before the end is all hostname, re-read
            // from its start.
            if (state_ == State::Authority) {
                rewind_and_set_state(State::Hostname);
                token_index_ += token_increment_;
                continue;
            }
            // Reaching the end saves the last component's text.
            change_state(State::Done, 0);
            break;
        }
        // Group contents are skipped, so delimiters inside "{...}" or "(...)" never end a
        // component; the closing token falls through to the state switch, where it matches no
        // delimiter.
        if (is_group_open()) {
            ++group_depth_;
            token_index_ += token_increment_;
            continue;
        }
        if (group_depth_ > 0) {
            if (is_group_close()) {
                --group_depth_;
            } else {
                token_index_ += token_increment_;
                continue;
            }
        }
        switch (state_) {
            case State::Init:
                // The first ":" outside a group marks a protocol; rewinding lets the Protocol
                // state reach it again and save the text before it.
                if (is_protocol_suffix()) rewind_and_set_state(State::Protocol);
                break;
            case State::Protocol:
                if (is_protocol_suffix()) {
                    if (auto status = compute_protocol_matches_special_scheme(); !status) {
                        return std::move(status).take_error();
                    }
                    State next_state = State::Pathname;
                    size_t skip = 1;
                    // "://" leads into the authority, skipping all three tokens; a special scheme
                    // also reads an authority after a lone ":", as in "https:a.com", while
                    // "data:x" goes straight to the pathname.
                    if (next_is_authority_slashes()) {
                        next_state = State::Authority;
                        skip = 3;
                    } else if (protocol_matches_special_scheme_) {
                        next_state = State::Authority;
                    }
                    change_state(next_state, skip);
                }
                break;
            case State::Authority:
                // Authority only looks ahead: an "@" before any "/", "?" or "#" means user info
                // comes first, otherwise the text is a hostname, and either way it is re-read from
                // its start.
                if (is_identity_terminator()) {
                    rewind_and_set_state(State::Username);
                } else if (is_pathname_start() || is_search_prefix() || is_hash_prefix()) {
                    rewind_and_set_state(State::Hostname);
                }
                break;
            case State::Username:
                if (is_password_prefix()) {
                    change_state(State::Password, 1);
                } else if (is_identity_terminator()) {
                    change_state(State::Hostname, 1);
                }
                break;
            case State::Password:
                if (is_identity_terminator()) change_state(State::Hostname, 1);
                break;
            case State::Hostname:
                // The bracket depth keeps the colons of an IPv6 address such as "[::1]" from
                // starting a port.
                if (is_ipv6_open()) {
                    ++hostname_ipv6_bracket_depth_;
                } else if (is_ipv6_close()) {
                    --hostname_ipv6_bracket_depth_;
                } else if (is_port_prefix() && hostname_ipv6_bracket_depth_ == 0) {
                    change_state(State::Port, 1);
                } else {
                    change_state_at_later_component(true);
                }
                break;
            case State::Port:
                change_state_at_later_component(true);
                break;
            case State::Pathname:
                // A "/" belongs to the pathname, so only "?" and "#" end it.
                change_state_at_later_component(false);
                break;
            case State::Search:
                if (is_hash_prefix()) change_state(State::Hash, 1);
                break;
            case State::Hash:
            case State::Done:
                break;
        }
        token_index_ += token_increment_;
    }
    if (result_.hostname && !result_.port) result_.port = "";
    return std::move(result_);
}

}  // namespace

// A tokenizer error ends the parse; InvalidChar tokens still count as delimiter characters in
// is_non_special_pattern_char.
Result<UrlPatternInit> parse_constructor_string(std::string_view input) {
    auto tokens = url_pattern::tokenize(input, url_pattern::TokenizePolicy::Lenient);
    if (!tokens) return std::move(tokens).take_error();
    return ConstructorStringParser(input, std::move(*tokens)).run();
}

}  // namespace orvane
