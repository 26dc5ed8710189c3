/*
 * Turns one URL-pattern component's text into a part list, then into matcher instructions.
 * parse_pattern_string tokenizes strictly and hands the tokens to PatternParser. The parser
 * gathers adjacent fixed characters into one pending string and encodes it through the component's
 * callback when a group or the end cuts it off. It records each group with its own encoded prefix
 * and suffix. Component::compile refuses real regular-expression groups and emits each part
 * through emit_part and emit_repeated, which build optional and repeated bodies out of Split and
 * Jump instructions; a pattern of plain fixed text, or of one bare full wildcard, is also given to
 * the matcher in that simpler form.
 */
#include "base/url_pattern_component.hpp"

#include <algorithm>

#include "base/url.hpp"
#include "base/url_pattern_tokenizer.hpp"

namespace orvane::url_pattern {

namespace {

constexpr std::string_view kFullWildcardRegexp = ".*";

// Puts a backslash before each regular-expression syntax character, so the delimiter can sit
// inside a bracket class; "/" becomes "\/".
std::string escape_regexp(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (std::string_view(".+*?^${}()[]|/\\").find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}

// The spelt-out segment wildcard, lazily one or more characters other than the delimiter:
// "[^\/]+?" for paths, "[^\.]+?" for hostnames. A regexp group whose text equals this string is
// folded into a segment wildcard by add_part.
std::string segment_wildcard_regexp(const ComponentOptions& options) {
    return "[^" + escape_regexp(options.delimiter) + "]+?";
}

// Walks the strict tokens left to right; parts_ grows in pattern order while pending_fixed_value_
// collects fixed characters until a group or the end forces them out as one FixedText part.
class PatternParser {
  public:
    PatternParser(std::vector<Token> tokens, const ComponentOptions& options,
                  EncodingCallback encode)
        : tokens_(std::move(tokens)),
          options_(options),
          encode_(encode),
          segment_wildcard_(segment_wildcard_regexp(options)) {}

    Result<std::vector<Part>> run();

  private:
    // Indexes without a bounds check, so the token list must end in an End token; only
    // consume_required ever moves past it.
    const Token* try_consume(TokenType type) {
        if (tokens_[index_].type != type) return nullptr;
        return &tokens_[index_++];
    }
    const Token* try_consume_modifier() {
        if (const Token* token = try_consume(TokenType::OtherModifier)) return token;
        return try_consume(TokenType::Asterisk);
    }
    // An asterisk right after a name is not a wildcard: ":id*" leaves it for try_consume_modifier,
    // giving a repeated segment group.
    const Token* try_consume_regexp_or_wildcard(const Token* name) {
        const Token* token = try_consume(TokenType::Regexp);
        if (!name && !token) token = try_consume(TokenType::Asterisk);
        return token;
    }
    // The error names the unexpected token's text and its offset in the pattern.
    Status consume_required(TokenType type) {
        if (!try_consume(type)) {
            const Token& token = tokens_[index_];
            return Error{"invalid URL pattern: unexpected `" + token.value + "` at offset " +
                         std::to_string(token.index)};
        }
        return {};
    }
    // Gathers a run of plain and escaped characters, used for the text inside "{...}" before and
    // after a group.
    std::string consume_text() {
        std::string text;
        while (true) {
            const Token* token = try_consume(TokenType::Char);
            if (!token) token = try_consume(TokenType::EscapedChar);
            if (!token) break;
            text += token->value;
        }
        return text;
    }
    Status maybe_add_part_from_pending_fixed_value();
    Status add_part(std::string prefix, const Token* name, const Token* regexp_or_wildcard,
                    std::string suffix, const Token* modifier);

    std::vector<Token> tokens_;
    ComponentOptions options_;
    EncodingCallback encode_;
    std::string segment_wildcard_;
    std::vector<Part> parts_;
    // Fixed text not yet turned into a part; it is encoded as one whole, so the callback sees
    // "abc" rather than "a", "b" and "c" apart.
    std::string pending_fixed_value_;
    size_t index_ = 0;
    unsigned next_numeric_name_ = 0;
};

Result<std::vector<Part>> PatternParser::run() {
    while (index_ < tokens_.size()) {
        const Token* char_token = try_consume(TokenType::Char);
        const Token* name = try_consume(TokenType::Name);
        const Token* regexp_or_wildcard = try_consume_regexp_or_wildcard(name);
        if (name || regexp_or_wildcard) {
            // A char token before a group is that group's prefix only when it equals the
            // component's prefix option: in a path "/:id" gives prefix "/", while "x:id" adds "x"
            // to the pending fixed text instead.
            std::string prefix = char_token ? char_token->value : std::string();
            if (!prefix.empty() && prefix != options_.prefix) {
                pending_fixed_value_ += prefix;
                prefix.clear();
            }
            // Fixed text before the group must become its own part first, so the parts stay in
            // pattern order.
            if (auto status = maybe_add_part_from_pending_fixed_value(); !status) {
                return std::move(status).take_error();
            }
            const Token* modifier = try_consume_modifier();
            if (auto status = add_part(std::move(prefix), name, regexp_or_wildcard, "", modifier);
                !status) {
                return std::move(status).take_error();
            }
            continue;
        }
        // A char token that did not start a group is plain fixed text, as is an escaped character.
        const Token* fixed = char_token ? char_token : try_consume(TokenType::EscapedChar);
        if (fixed) {
            pending_fixed_value_ += fixed->value;
            continue;
        }
        // A "{prefix name-or-regexp suffix}" group: the text inside the braces becomes the part's
        // prefix and suffix rather than fixed text.
        if (try_consume(TokenType::Open)) {
            std::string prefix = consume_text();
            const Token* group_name = try_consume(TokenType::Name);
            const Token* group_regexp = try_consume_regexp_or_wildcard(group_name);
            std::string suffix = consume_text();
            if (auto status = consume_required(TokenType::Close); !status) {
                return std::move(status).take_error();
            }
            const Token* modifier = try_consume_modifier();
            if (auto status = add_part(std::move(prefix), group_name, group_regexp,
                                       std::move(suffix), modifier);
                !status) {
                return std::move(status).take_error();
            }
            continue;
        }
        // Anything else must be the End token, so a stray Close or modifier fails here; pending
        // text is flushed before that check.
        if (auto status = maybe_add_part_from_pending_fixed_value(); !status) {
            return std::move(status).take_error();
        }
        if (auto status = consume_required(TokenType::End); !status) {
            return std::move(status).take_error();
        }
    }
    return std::move(parts_);
}

// Does nothing when no text is pending. On an encoding failure the text stays pending and the
// error ends the parse.
Status PatternParser::maybe_add_part_from_pending_fixed_value() {
    if (pending_fixed_value_.empty()) return {};
    auto encoded = encode_(pending_fixed_value_);
    if (!encoded) return std::move(encoded).take_error();
    pending_fixed_value_.clear();
    parts_.push_back({PartType::FixedText, std::move(*encoded), PartModifier::None, "", "", ""});
    return {};
}

Status PatternParser::add_part(std::string prefix, const Token* name,
                               const Token* regexp_or_wildcard, std::string suffix,
                               const Token* modifier_token) {
    PartModifier modifier = PartModifier::None;
    if (modifier_token) {
        if (modifier_token->value == "?") modifier = PartModifier::Optional;
        if (modifier_token->value == "*") modifier = PartModifier::ZeroOrMore;
        if (modifier_token->value == "+") modifier = PartModifier::OneOrMore;
    }
    // Braced text with no group and no modifier is plain text and joins the pending value, so
    // "a{b}c" yields the single part "abc".
    if (!name && !regexp_or_wildcard && modifier == PartModifier::None) {
        pending_fixed_value_ += prefix;
        return {};
    }
    if (auto status = maybe_add_part_from_pending_fixed_value(); !status) return status;
    // Braced text with a modifier, such as "{abc}?", becomes a FixedText part of its own carrying
    // that modifier; "{}?" adds nothing.
    if (!name && !regexp_or_wildcard) {
        if (prefix.empty()) return {};
        auto encoded = encode_(prefix);
        if (!encoded) return std::move(encoded).take_error();
        parts_.push_back({PartType::FixedText, std::move(*encoded), modifier, "", "", ""});
        return {};
    }

    // A bare name means the segment wildcard and "*" the full wildcard; a wildcard spelt out as a
    // regexp, such as "(.*)", is folded into the same type next, so only other expressions stay
    // Regexp.
    std::string regexp;
    if (!regexp_or_wildcard) {
        regexp = segment_wildcard_;
    } else if (regexp_or_wildcard->type == TokenType::Asterisk) {
        regexp = kFullWildcardRegexp;
    } else {
        regexp = regexp_or_wildcard->value;
    }
    PartType type = PartType::Regexp;
    if (regexp == segment_wildcard_) {
        type = PartType::SegmentWildcard;
        regexp.clear();
    } else if (regexp == kFullWildcardRegexp) {
        type = PartType::FullWildcard;
        regexp.clear();
    }

    std::string part_name;
    if (name) {
        part_name = name->value;
    } else {
        part_name = std::to_string(next_numeric_name_++);
    }
    // Group names must be unique within the component, including the generated numeric ones.
    const bool duplicate = std::any_of(parts_.begin(), parts_.end(),
                                       [&](const Part& part) { return part.name == part_name; });
    if (duplicate) return Error{"invalid URL pattern: duplicate group name `" + part_name + "`"};

    // Prefix and suffix are encoded apart from the value, because the value is matched by a
    // wildcard rather than as text.
    auto encoded_prefix = encode_(prefix);
    if (!encoded_prefix) return std::move(encoded_prefix).take_error();
    auto encoded_suffix = encode_(suffix);
    if (!encoded_suffix) return std::move(encoded_suffix).take_error();
    parts_.push_back({type, std::move(regexp), modifier, std::move(part_name),
                      std::move(*encoded_prefix), std::move(*encoded_suffix)});
    return {};
}

using Op = Matcher::Op;

// Emits `body` under a modifier, as "(?:body)", "(?:body)?", "(?:body)*" or "(?:body)+".
template <class Body>
void emit_repeated(Matcher& matcher, PartModifier modifier, Body body) {
    switch (modifier) {
        case PartModifier::None:
            body();
            return;
        case PartModifier::Optional: {
            // Split offers two continuations, x into the body and y past it; with the split at 3
            // and a body at 4..6, x is 4 and y is 7.
            const uint32_t split = matcher.emit({Op::Split});
            body();
            matcher.at(split).x = split + 1;
            matcher.at(split).y = matcher.size();
            return;
        }
        case PartModifier::ZeroOrMore: {
            const uint32_t split = matcher.emit({Op::Split});
            body();
            // The jump returns to the split so the body can run again; the split's y is set after
            // this, so it points past the jump.
            matcher.emit({Op::Jump, 0, split});
            matcher.at(split).x = split + 1;
            matcher.at(split).y = matcher.size();
            return;
        }
        case PartModifier::OneOrMore: {
            // The body runs once before the Split that loops back; with the body at 5..7 the split
            // lands at 8 with x 5 and y 9, since size() is read before the split is emitted.
            const uint32_t start = matcher.size();
            body();
            matcher.emit({Op::Split, 0, start, matcher.size() + 1});
            return;
        }
    }
}

// A full wildcard is any run, empty included, of characters other than line terminators, whatever
// the part's own modifier; emit_part applies that modifier around it.
void emit_group_value(Matcher& matcher, const Part& part, const ComponentOptions& options) {
    if (part.type == PartType::FullWildcard) {
        emit_repeated(matcher, PartModifier::ZeroOrMore,
                      [&] { matcher.emit({Op::AnyButLineTerminator}); });
        return;
    }
    // A segment: one or more code points other than the delimiter (any, without one). Laziness
    // changes what a group captures, not whether the whole text matches.
    emit_repeated(matcher, PartModifier::OneOrMore, [&] {
        if (options.delimiter.empty()) {
            matcher.emit({Op::Any});
        } else {
            // Only the delimiter's first character is excluded; each shown delimiter is one
            // character.
            matcher.emit({Op::AnyBut, static_cast<unsigned char>(options.delimiter[0])});
        }
    });
}

// FixedText repeats its value alone, while a group wraps prefix, value and suffix together, so
// "/:id?" can drop its "/" as well.
void emit_part(Matcher& matcher, const Part& part, const ComponentOptions& options) {
    if (part.type == PartType::FixedText) {
        emit_repeated(matcher, part.modifier, [&] { matcher.emit_literal(part.value); });
        return;
    }
    const auto prefixed_value = [&] {
        matcher.emit_literal(part.prefix);
        emit_group_value(matcher, part, options);
    };
    if (part.modifier == PartModifier::None || part.modifier == PartModifier::Optional) {
        emit_repeated(matcher, part.modifier, [&] {
            prefixed_value();
            matcher.emit_literal(part.suffix);
        });
        return;
    }
    // prefix value (suffix prefix value)* suffix, all of it optional for "*".
    const PartModifier outer =
        part.modifier == PartModifier::ZeroOrMore ? PartModifier::Optional : PartModifier::None;
    // In a path, "/:id+" against "/a/b" takes prefix "/" and "a", then the loop takes the empty
    // suffix, "/" and "b", then the final empty suffix.
    emit_repeated(matcher, outer, [&] {
        prefixed_value();
        emit_repeated(matcher, PartModifier::ZeroOrMore, [&] {
            matcher.emit_literal(part.suffix);
            prefixed_value();
        });
        matcher.emit_literal(part.suffix);
    });
}

}  // namespace

// A tokenizer error ends the parse before any encoding callback runs.
Result<std::vector<Part>> parse_pattern_string(std::string_view input,
                                               const ComponentOptions& options,
                                               EncodingCallback encode) {
    auto tokens = tokenize(input, TokenizePolicy::Strict);
    if (!tokens) return std::move(tokens).take_error();
    return PatternParser(std::move(*tokens), options, encode).run();
}

Result<Component> Component::compile(std::string_view input, EncodingCallback encode,
                                     const ComponentOptions& options) {
    auto parts = parse_pattern_string(input, options, encode);
    if (!parts) return std::move(parts).take_error();

    Component component;
    component.pattern_ = std::string(input);
    Matcher& matcher = component.matcher_;
    std::string literal;
    // all_fixed stays true only while every part so far is unmodified fixed text; once false it
    // stays false and literal stops growing.
    bool all_fixed = true;
    for (const Part& part : *parts) {
        // Regexp parts remain only for expressions that add_part could not fold into a wildcard.
        if (part.type == PartType::Regexp) {
            return Error{"invalid URL pattern: regular expression groups are not supported: (" +
                         part.value + ")"};
        }
        all_fixed =
            all_fixed && part.type == PartType::FixedText && part.modifier == PartModifier::None;
        if (all_fixed) literal += part.value;
        emit_part(matcher, part, options);
    }
    // The whole instruction program is built even when a literal or wildcard form is also given
    // below.
    matcher.emit({Op::Match});
    matcher.finish();

    // An empty pattern has no parts, so it gives the empty literal.
    if (all_fixed) {
        matcher.set_literal(std::move(literal));
    } else if (parts->size() == 1) {
        const Part& only = parts->front();
        if (only.type == PartType::FullWildcard && only.modifier == PartModifier::None) {
            matcher.set_wildcard(only.prefix, only.suffix);
        }
    }
    return component;
}

// Tries each special scheme name as text against the compiled protocol, so "http{s}?" and "*" both
// count as special.
bool matches_special_scheme(const Component& protocol) {
    for (const std::string_view scheme : kSpecialSchemes) {
        if (protocol.matches(scheme)) return true;
    }
    return false;
}

}  // namespace orvane::url_pattern
