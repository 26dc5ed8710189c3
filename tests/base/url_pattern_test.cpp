/*
 * Checks the URL pattern pieces end to end: the tokenizer under both policies, the splitting of a
 * constructor string into per-component parts, compiled patterns matched against addresses from
 * parse_url, and the canonical reading of fixed text. The helpers chain together. compile runs
 * parse_constructor_string and then UrlPattern::create. expect_matches compiles each case's
 * pattern, parses its address and compares matches() with the expected answer. Later tests cover
 * line terminators, refused patterns, megabyte inputs and many wildcards, where the matcher must
 * stay linear.
 */
#include "base/url_pattern.hpp"

#include <gtest/gtest.h>

#include <string>

#include "base/url_pattern_canonical.hpp"
#include "base/url_pattern_component.hpp"
#include "base/url_pattern_tokenizer.hpp"

namespace orvane {
namespace {

using url_pattern::TokenizePolicy;
using url_pattern::TokenType;

// Token types as letters: {}RNcEMA$ and I for invalid-char.
std::string token_types(std::string_view input, TokenizePolicy policy) {
    // A tokenizer failure collapses to the string "error", so a case can expect a refusal in the
    // same column as a token list.
    auto tokens = url_pattern::tokenize(input, policy);
    if (!tokens) return "error";
    std::string out;
    for (const auto& token : *tokens) {
        // Indexes the letter string by the enum's integer value, so the enum's values must run
        // from 0 in the letters' order; a type whose value is 3 prints 'N'.
        out += "{}RNcEMA$I"[static_cast<int>(token.type)];
    }
    return out;
}

TEST(UrlPatternTokenizer, StrictModeRefusesWhatLenientModeKeepsAsInvalidChars) {
    struct Case {
        std::string_view input;
        std::string_view strict;
        std::string_view lenient;
    };
    const Case cases[] = {
        {"{a}?", "{c}M$", "{c}M$"},   {":id(\\d+)", "NR$", "NR$"},
        {"\\:x*+", "EcAM$", "EcAM$"}, {"(a(?:b))", "R$", "R$"},
        {":a:b", "NN$", "NN$"},       {"(", "error", "I$"},
        {"(a", "error", "Ic$"},       {"()", "error", "Ic$"},
        {"(?a)", "error", "IMcc$"},   {"(a(b))", "error", "IcRc$"},
        {":", "error", "I$"},         {":1", "error", "Ic$"},
        {"a\\", "error", "cI$"},      {"(\xC3\xA9)", "error", "Icc$"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.input));
        EXPECT_EQ(token_types(c.input, TokenizePolicy::Strict), c.strict);
        EXPECT_EQ(token_types(c.input, TokenizePolicy::Lenient), c.lenient);
    }
}

TEST(UrlPatternTokenizer, KeepsValuesAndRefusesNonAsciiNamesAndBrokenUtf8InBothModes) {
    // The input holds one name, one regex group and one escaped colon, plus the final $ token,
    // hence four tokens.
    auto tokens = url_pattern::tokenize(":id(\\d+)\\:", TokenizePolicy::Strict);
    ASSERT_TRUE(tokens.ok());
    ASSERT_EQ(tokens->size(), 4u);
    // Values drop the syntax around them: the name loses its ":", the regex loses its parentheses
    // and the escape loses its backslash. Index 3 is the offset of the "(" that opens the regex
    // (":" is 0, "i" 1, "d" 2).
    EXPECT_EQ((*tokens)[0].value, "id");
    EXPECT_EQ((*tokens)[1].value, "\\d+");
    EXPECT_EQ((*tokens)[1].index, 3u);
    EXPECT_EQ((*tokens)[2].value, ":");

    for (const std::string_view input : {":\xC3\xA9", ":a\xC3\xA9", "a\xFF"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(input)));
        EXPECT_EQ(token_types(input, TokenizePolicy::Strict), "error");
        EXPECT_EQ(token_types(input, TokenizePolicy::Lenient), "error");
    }
}

TEST(UrlPatternConstructorString, SplitsTheTextIntoComponents) {
    struct Case {
        std::string_view input;
        UrlPatternInit expected;
    };
    const Case cases[] = {
        {"https://orvane.app/*",
         {.protocol = "https", .hostname = "orvane.app", .port = "", .pathname = "/*"}},
        {"https://orvane.app", {.protocol = "https", .hostname = "orvane.app", .port = ""}},
        {"https://user\\:pw@orvane.app:8443/a/b?q=1#frag",
         {"https", "user", "pw", "orvane.app", "8443", "/a/b", "q=1", "frag"}},
        // ":pw" is a named group, so no password starts there.
        {"https://user:pw@orvane.app",
         {.protocol = "https", .username = "user:pw", .hostname = "orvane.app", .port = ""}},
        {"https://[::1]:8080/x",
         {.protocol = "https", .hostname = "[::1]", .port = "8080", .pathname = "/x"}},
        // A "?" after a group is its modifier, not the start of the search.
        {"https://orvane.app/:id?",
         {.protocol = "https", .hostname = "orvane.app", .port = "", .pathname = "/:id?"}},
        {"https://orvane.app/?q",
         {.protocol = "https",
          .hostname = "orvane.app",
          .port = "",
          .pathname = "/",
          .search = "q"}},
        {"https://orvane.app#h",
         {.protocol = "https",
          .hostname = "orvane.app",
          .port = "",
          .pathname = "/",
          .search = "",
          .hash = "h"}},
        {"http{s}?://orvane.app/*",
         {.protocol = "http{s}?", .hostname = "orvane.app", .port = "", .pathname = "/*"}},
        {"*://*.orvane.app/*",
         {.protocol = "*", .hostname = "*.orvane.app", .port = "", .pathname = "/*"}},
        // A special scheme has an authority even without "//".
        {"https:/x", {.protocol = "https", .hostname = "", .port = "", .pathname = "/x"}},
        {"data\\:text/plain",
         {.protocol = "data", .hostname = "", .port = "", .pathname = "text/plain"}},
        {"data:text", {.pathname = "data:text"}},  // ":text" is a named group
        {"/path?x", {.pathname = "/path", .search = "x"}},
        {"#only", {.hash = "only"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.input));
        auto init = parse_constructor_string(c.input);
        // A failed parse ends the whole test, so later cases go unchecked until it passes.
        ASSERT_TRUE(init.ok()) << init.error().message;
        EXPECT_EQ(init->protocol, c.expected.protocol);
        EXPECT_EQ(init->username, c.expected.username);
        EXPECT_EQ(init->password, c.expected.password);
        EXPECT_EQ(init->hostname, c.expected.hostname);
        EXPECT_EQ(init->port, c.expected.port);
        EXPECT_EQ(init->pathname, c.expected.pathname);
        EXPECT_EQ(init->search, c.expected.search);
        EXPECT_EQ(init->hash, c.expected.hash);
    }
}

Result<UrlPattern> compile(std::string_view text) {
    auto init = parse_constructor_string(text);
    // The parse error passes through unchanged, so a refused constructor string reports the
    // parser's message rather than create's.
    if (!init) return std::move(init).take_error();
    return UrlPattern::create(*init);
}

struct MatchCase {
    std::string_view pattern;
    std::string_view address;
    bool matches;
};

// Takes the array by reference so N is deduced and any literal case list fits without a separate
// count.
template <size_t N>
void expect_matches(const MatchCase (&cases)[N]) {
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " vs " + std::string(c.address));
        auto pattern = compile(c.pattern);
        // An ASSERT inside a void helper returns from the helper, so a pattern or address that
        // fails to parse stops the remaining cases in that list.
        ASSERT_TRUE(pattern.ok()) << pattern.error().message;
        auto address = parse_url(c.address);
        ASSERT_TRUE(address.ok()) << address.error().message;
        EXPECT_EQ(pattern->matches(*address), c.matches);
    }
}

TEST(UrlPattern, MatchesEachComponentAsAWhole) {
    // Each component must match in full. "orvane.app.evil" and port 8443 fail a pattern naming
    // orvane.app with its default port, and ":id" takes one non-empty segment, so "/a/b" and "/"
    // fail. Ports compare after dropping the scheme default: ":443" in the pattern matches an
    // address with no port, while "::port" matches 8080 but not 443, since 443 becomes an empty
    // port the group cannot take. In "{a:x.}*" the repeated unit is "a", a named group and ".";
    // "a1.a2." repeats it twice, but "a1.a2" lacks the final dot.
    const MatchCase cases[] = {
        {"https://orvane.app/*", "https://orvane.app/", true},
        {"https://orvane.app/*", "https://orvane.app", true},
        {"https://orvane.app/*", "https://u:p@orvane.app:443/x?q#f", true},
        {"https://orvane.app/*", "https://orvane.app:8443/x", false},
        {"https://orvane.app/*", "http://orvane.app/x", false},
        {"https://orvane.app/*", "https://evil.app/x", false},
        {"https://orvane.app/*", "https://orvane.app.evil/", false},
        {"https://orvane.app:443/*", "https://orvane.app/", true},
        {"https://orvane.app:8443/*", "https://orvane.app:8443/", true},
        {"https://orvane.app:8443/*", "https://orvane.app/", false},
        {"https://orvane.app/:id", "https://orvane.app/abc", true},
        {"https://orvane.app/:id", "https://orvane.app/a/b", false},
        {"https://orvane.app/:id", "https://orvane.app/", false},
        {"https://x.test/books/:id?", "https://x.test/books", true},
        {"https://x.test/books/:id?", "https://x.test/books/1", true},
        {"https://x.test/books/:id?", "https://x.test/books/", false},
        {"https://x.test/files/:p+", "https://x.test/files/a/b", true},
        {"https://x.test/files/:p+", "https://x.test/files", false},
        {"https://x.test/files/:p*", "https://x.test/files", true},
        {"https://x.test/files/:p*", "https://x.test/files/a/b", true},
        {"https://x.test/{a:x.}*", "https://x.test/", true},
        {"https://x.test/{a:x.}*", "https://x.test/a1.a2.", true},
        {"https://x.test/{a:x.}*", "https://x.test/a1.a2", false},
        {"https://x.test/{a:x.}+", "https://x.test/", false},
        {"https://x.test/*.png", "https://x.test/a/b.png", true},
        {"https://x.test/(.*)", "https://x.test/a/b", true},
        {"https://*.orvane.app/*", "https://a.b.orvane.app/", true},
        {"https://*.orvane.app/*", "https://orvane.app/", false},
        {"https://:sub.orvane.app/*", "https://a.orvane.app/", true},
        {"https://:sub.orvane.app/*", "https://a.b.orvane.app/", false},
        {"http{s}?://orvane.app/*", "http://orvane.app/", true},
        {"http{s}?://orvane.app/*", "https://orvane.app/", true},
        {"http{s}?://orvane.app/*", "ftp://orvane.app/", false},
        {"https://ORVANE.App/*", "https://orvane.app/", true},
        {"https://orvane.app/a b", "https://orvane.app/a%20b", true},
        {"https://[\\:\\:1]/*", "https://[::1]/x", true},
        {"https://[\\:\\:1]/*", "https://[::2]/x", false},
        {"https://user@orvane.app/*", "https://user@orvane.app/", true},
        {"https://user@orvane.app/*", "https://orvane.app/", false},
        {"https://orvane.app/x?a=*", "https://orvane.app/x?a=1", true},
        {"https://orvane.app/x?a=*", "https://orvane.app/x", false},
        {"data:*", "data:text/html,hi", true},
        // Absent search and hash are empty; so is the port when it is the scheme's default.
        {"https://orvane.app/x?#", "https://orvane.app/x", true},
        {"https://orvane.app/x?#", "https://orvane.app/x?#", true},
        {"https://orvane.app/x?#", "https://orvane.app/x?a", false},
        {"https://orvane.app/x?#", "https://orvane.app/x#a", false},
        {"https://orvane.app::port/x", "https://orvane.app:8080/x", true},
        {"https://orvane.app::port/x", "https://orvane.app:443/x", false},
        {"*://orvane.app/*", "wss://orvane.app:443/x", true},
    };
    expect_matches(cases);
}

TEST(UrlPattern, ReadsFixedTextAsTheReaderReadsAddresses) {
    const MatchCase cases[] = {
        {"https://127.1/*", "https://127.0.0.1/x", true},
        {"https://0x7f.0.0.1/*", "https://127.1/", true},
        {"https://or%76ane.app/*", "https://orvane.app/", true},
        {"https://ORV%41NE.app/*", "https://orvane.app/", true},
        {"https://b%C3%BCcher.example/*", "https://xn--bcher-kva.example/", true},
        {"https://xn--bcher-kva.example/*",
         "https://B\xC3\xBC"
         "cher.example/x",
         true},
        {"https://[\\:\\:0\\:1]/*", "https://[::1]/", true},
        {"https://[\\:\\:0\\:1]/*", "https://[::2]/", false},
        {"https://orvane.app:0443/*", "https://orvane.app/", true},
        {"https://orvane.app:0443/*", "https://orvane.app:8443/", false},
        {"https://orvane.app:08443/*", "https://orvane.app:8443/", true},
        {"https://orvane.app/./x", "https://orvane.app/x", true},
        {"https://orvane.app/a/%2e%2E/x", "https://orvane.app/x", true},
        {"https://orvane.app/app/*", "https://orvane.app/app/../admin", false},
        {"https://orvane.app/app/*", "https://orvane.app/app/%2e%2E/admin", false},
        {"https://orvane.app/app/*", "https://orvane.app/app/%2e%2E", false},
        {"https://orvane.app/x?a'b", "https://orvane.app/x?a'b", true},
        {"https://orvane.app/x?a%27b", "https://orvane.app/x?a'b", true},
        {"https://orvane.app/a\tb", "https://orvane.app/ab", true},
        {"foo://Host/*", "foo://Host/x", true},
        {"foo://Host/*", "foo://host/x", false},
    };
    expect_matches(cases);
}

TEST(UrlPattern, RefusesWhatItCannotMatchFaithfully) {
    // Every entry but one must fail with a message holding "invalid URL pattern". The failures
    // include regex groups such as "(\\d+)", a repeated name, unclosed braces or groups, a scheme
    // starting with a digit, bad or out-of-range ports, a non-ASCII name, malformed hosts and an
    // unescaped ":" inside brackets. "(.*)" compiles in the matching test, so only some regex text
    // is refused.
    for (const std::string_view text : {
             "https://orvane.app/(\\d+)", "https://orvane.app/:id(\\d+)",
             "https://orvane.app/:a/:a", "https://orvane.app/{a", "https://orvane.app/(",
             "https://orvane.app/a?b",  // fine as a constructor string: see below
             "1https://orvane.app/", "https://orvane.app:8a/*", "https://orvane.app:99999/*",
             "https://:\xC3\xA9.app/*", "https://a.b.c.xn--pokxncvks/*", "https://ex%00ample.app/*",
             "https://1.2.3.4.5/*", "https://[\\:\\:1/*",
             "https://[::1]/*",  // unescaped ":" in a hostname
         }) {
        SCOPED_TRACE(std::string(text));
        // This entry must compile, so it is checked apart from the others and the loop moves on.
        if (text == "https://orvane.app/a?b") {
            EXPECT_TRUE(compile(text).ok());
            continue;
        }
        auto pattern = compile(text);
        ASSERT_FALSE(pattern.ok());
        EXPECT_NE(pattern.error().message.find("invalid URL pattern"), std::string::npos);
    }
    // The host state would stop at the "/" and drop the rest.
    EXPECT_FALSE(UrlPattern::create({.protocol = "https", .hostname = "or\\/vane.app"}).ok());
    // create is called here without a constructor string, and an escaped ":" in the hostname is
    // still refused.
    EXPECT_FALSE(UrlPattern::create({.protocol = "https", .hostname = "a\\:1"}).ok());
}

TEST(UrlPattern, ComponentsAbsentFromTheInitMatchAnything) {
    // Only the hostname is given, so every other component becomes "*": any scheme, credentials,
    // port, path, query or fragment passes, while another host fails.
    auto pattern = UrlPattern::create(UrlPatternInit{.hostname = "orvane.app"});
    ASSERT_TRUE(pattern.ok()) << pattern.error().message;
    EXPECT_EQ(pattern->protocol().pattern(), "*");
    EXPECT_EQ(pattern->port().pattern(), "*");
    EXPECT_EQ(pattern->pathname().pattern(), "*");
    for (const std::string_view address :
         {"https://orvane.app/", "http://u:p@orvane.app:81/a?b#c", "ws://orvane.app/"}) {
        EXPECT_TRUE(pattern->matches(*parse_url(address))) << address;
    }
    EXPECT_FALSE(pattern->matches(*parse_url("https://other.app/")));
}

TEST(UrlPattern, FullWildcardsStopAtLineTerminatorsAndSegmentsDoNot) {
    using url_pattern::Component;
    auto full =
        Component::compile("*", url_pattern::canonicalize_search, url_pattern::kDefaultOptions);
    auto named =
        Component::compile("a:x", url_pattern::canonicalize_search, url_pattern::kDefaultOptions);
    auto path = Component::compile("/:x/*", url_pattern::canonicalize_pathname,
                                   url_pattern::kPathnameOptions);
    ASSERT_TRUE(full.ok() && named.ok() && path.ok());
    EXPECT_TRUE(full->matches(""));
    EXPECT_FALSE(full->matches("a\nb"));
    EXPECT_FALSE(
        full->matches("a\xE2\x80\xA8"
                      "b"));
    EXPECT_TRUE(
        full->matches("a\xE2\x80"
                      "b"));  // a broken sequence is no line terminator
    EXPECT_TRUE(named->matches("a\nb"));
    EXPECT_FALSE(named->matches("a"));
    EXPECT_TRUE(path->matches("/seg/any/thing"));
    EXPECT_FALSE(path->matches("/seg/a\rb"));
    EXPECT_FALSE(path->matches("//x"));
}

TEST(UrlPattern, MegabyteAddressesMatchOrFailWithoutCrashing) {
    // 1 << 20 is 1048576 bytes of "a"; below, 1 << 18 gives a 262144-byte query and fragment.
    const std::string long_path(1 << 20, 'a');
    auto site = compile("https://orvane.app/*");
    auto ends_in_b = compile("https://orvane.app/*b");  // not a shortcut shape: runs the automaton
    ASSERT_TRUE(site.ok() && ends_in_b.ok());

    const std::string quarter(1 << 18, 'q');
    auto on_site = parse_url("https://orvane.app/" + long_path + "?" + quarter + "#" + quarter);
    auto elsewhere = parse_url("https://evil.app/" + long_path);
    // The megabyte label sits before ".orvane.app", so the host never equals the pattern's fixed
    // orvane.app.
    auto long_host = parse_url("https://" + long_path + ".orvane.app/");
    auto ending_in_b = parse_url("https://orvane.app/" + long_path + "b");
    ASSERT_TRUE(on_site.ok() && elsewhere.ok() && long_host.ok() && ending_in_b.ok());
    EXPECT_TRUE(site->matches(*on_site));
    EXPECT_FALSE(site->matches(*elsewhere));
    EXPECT_FALSE(site->matches(*long_host));
    // on_site's path ends in "a", so "*b" has to read the whole megabyte before refusing it.
    EXPECT_FALSE(ends_in_b->matches(*on_site));
    EXPECT_TRUE(ends_in_b->matches(*ending_in_b));
}

TEST(UrlPattern, ManyWildcardsDoNotBacktrack) {
    // Exponential for a backtracking engine; linear here.
    auto bait = compile("https://orvane.app/*a*a*a*a*a*a*a*a*b");
    ASSERT_TRUE(bait.ok());
    // With 65536 "a"s and no "b", every split among the nine wildcards fails; one trailing "b"
    // makes the match succeed.
    const std::string path(1 << 16, 'a');
    EXPECT_FALSE(bait->matches(*parse_url("https://orvane.app/" + path)));
    EXPECT_TRUE(bait->matches(*parse_url("https://orvane.app/" + path + "b")));
}

}  // namespace
}  // namespace orvane
