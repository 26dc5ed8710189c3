#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "base/url.hpp"
#include "base/url_pattern_component.hpp"

namespace orvane {

// The eight components of a URL pattern, each given or not.
struct UrlPatternInit {
    std::optional<std::string> protocol{};
    std::optional<std::string> username{};
    std::optional<std::string> password{};
    std::optional<std::string> hostname{};
    std::optional<std::string> port{};
    std::optional<std::string> pathname{};
    std::optional<std::string> search{};
    std::optional<std::string> hash{};
    bool operator==(const UrlPatternInit&) const = default;
};

// Reads a pattern written as one text ("https://example.com/*") into its components by the URL
// Pattern standard's constructor-string rules, tokenizing leniently. No base URL takes part.
Result<UrlPatternInit> parse_constructor_string(std::string_view input);

// The text with every character that pattern syntax gives a meaning ("+*?:{}()\\") escaped by a
// backslash, so that it matches itself: "[::1]" becomes "[\\:\\:1]".
std::string escape_pattern_string(std::string_view text);

// A compiled URL pattern. Matching compares each component of an address with its compiled
// component as a whole; see url_pattern_component.hpp for what a component may hold.
class UrlPattern {
  public:
    // Components absent from `init` match anything ("*"). No ignore-case option.
    static Result<UrlPattern> create(const UrlPatternInit& init);

    // Each component of the address, as the reader serialises it, against its compiled
    // component: the port is empty when the address has none or its scheme's default, search
    // and hash are empty when absent.
    bool matches(const Url& url) const;

    const url_pattern::Component& protocol() const { return protocol_; }
    const url_pattern::Component& username() const { return username_; }
    const url_pattern::Component& password() const { return password_; }
    const url_pattern::Component& hostname() const { return hostname_; }
    const url_pattern::Component& port() const { return port_; }
    const url_pattern::Component& pathname() const { return pathname_; }
    const url_pattern::Component& search() const { return search_; }
    const url_pattern::Component& hash() const { return hash_; }

  private:
    UrlPattern() = default;

    url_pattern::Component protocol_, username_, password_, hostname_, port_, pathname_, search_,
        hash_;
};

}  // namespace orvane
