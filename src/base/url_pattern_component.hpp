#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "base/url_pattern_matcher.hpp"

namespace orvane::url_pattern {

// What a component's delimiter and group prefix are: "" for most, "." and "" for the
// hostname, "/" and "/" for paths of special schemes.
struct ComponentOptions {
    std::string_view delimiter;
    std::string_view prefix;
};
inline constexpr ComponentOptions kDefaultOptions{"", ""};
inline constexpr ComponentOptions kHostnameOptions{".", ""};
inline constexpr ComponentOptions kPathnameOptions{"/", "/"};

using EncodingCallback = Result<std::string> (*)(std::string_view);

enum class PartType : uint8_t { FixedText, Regexp, SegmentWildcard, FullWildcard };
enum class PartModifier : uint8_t { None, Optional, ZeroOrMore, OneOrMore };

struct Part {
    PartType type;
    std::string value;  // fixed text, or the regular expression of a Regexp part
    PartModifier modifier = PartModifier::None;
    std::string name;
    std::string prefix;
    std::string suffix;
};

// The part list of one component's pattern text.
Result<std::vector<Part>> parse_pattern_string(std::string_view input,
                                               const ComponentOptions& options,
                                               EncodingCallback encode);

// One compiled component: fixed text, "*" wildcards, named groups (":name", which match one
// segment), "{...}" groups and the modifiers "?", "*" and "+". A regular-expression group
// "(...)" compiles only when it is one of the two wildcards spelt out ("(.*)", or the
// component's segment wildcard); any other regular expression is refused, as this matcher
// does not run regular expressions.
class Component {
  public:
    static Result<Component> compile(std::string_view input, EncodingCallback encode,
                                     const ComponentOptions& options);

    // The pattern text the component was compiled from.
    const std::string& pattern() const { return pattern_; }
    // Whether the whole text matches.
    bool matches(std::string_view text) const { return matcher_.matches(text); }

  private:
    std::string pattern_;
    Matcher matcher_;
};

// Whether a compiled protocol component matches one of the special schemes ("ftp", "file",
// "http", "https", "ws", "wss"); such patterns read their pathname as a path of segments.
bool matches_special_scheme(const Component& protocol);

}  // namespace orvane::url_pattern
