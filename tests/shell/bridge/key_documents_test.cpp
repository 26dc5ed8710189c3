#include "shell/bridge/key_documents.hpp"

#include <gtest/gtest.h>

namespace orvane::shell {
namespace {

config::GrantTable table_with(const std::vector<std::string>& remote_patterns) {
    config::GrantTable table;
    auto main = config::LabelPattern::compile("main");
    EXPECT_TRUE(main.ok());
    std::vector<config::CommandGrant> grants{
        config::CommandGrant(config::GrantContext::local(), {*main}, {})};
    for (const auto& source : remote_patterns) {
        auto pattern = config::OriginPattern::compile(source);
        EXPECT_TRUE(pattern.ok()) << source;
        if (pattern.ok())
            grants.emplace_back(config::GrantContext::remote_pages(*pattern),
                                std::vector<config::LabelPattern>{*main},
                                std::vector<config::LabelPattern>{});
    }
    config::insert_grant_entry(table, "plugin:app|name", grants);
    config::insert_grant_entry(table, "plugin:app|version", grants);
    return table;
}

using Place = KeyDocuments::Place;

TEST(KeyDocuments, TheSitesOriginAndTheRemotePatternsTheEngineCanSayExactly) {
    struct Case {
        const char* content;
        std::vector<std::string> remote;
        std::vector<std::string> url_patterns;
        std::vector<Place> places;
    };
    const Case cases[] = {
        // The program's own table: the site and its pattern name one origin, any path.
        {"https://orvane.app/",
         {"https://orvane.app/*"},
         {"https://orvane.app/*"},
         {{"https://orvane.app", "/*"}}},
        // The engine's patterns know no port; the origin keeps it for the script's own check.
        {"https://127.0.0.1:8443/",
         {"https://127.0.0.1:8443/*"},
         {"https://127.0.0.1/*"},
         {{"https://127.0.0.1:8443", "/*"}}},
        {"https://site.test/",
         {"https://other.test:8443/app/*", "http://plain.test/exact"},
         {"https://site.test/*", "https://other.test/app/*", "http://plain.test/exact"},
         {{"https://site.test", "/*"},
          {"https://other.test:8443", "/app/*"},
          {"http://plain.test", "/exact"}}},
        // One host on two ports: the engine's pattern for the first reaches the second's other
        // paths, so the script checks the path with the origin.
        {"https://site.test/",
         {"https://site.test:8443/app/*", "https://site.test:443/*"},
         {"https://site.test/*", "https://site.test/app/*"},
         {{"https://site.test", "/*"}, {"https://site.test:8443", "/app/*"}}},
        // What the engine's patterns cannot say exactly gets no key.
        {"https://site.test/",
         {"https://*.site.test/*", "https://site-*.test/*", "https://a.test/*?x=1",
          "https://a.test/*#top", "https://a.test/:id", "https://a.test/{x}?",
          "https://user:pw@a.test/*", "wss://a.test/*", "https://a.test:*/*", "*://a.test/*",
          "https://a.test/a*b"},
         {"https://site.test/*"},
         {{"https://site.test", "/*"}}},
        // A content address without a host gives no document the key.
        {"data:text/html,hello", {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        auto content = parse_url(c.content);
        ASSERT_TRUE(content.ok());
        auto documents = key_documents(*content, table_with(c.remote));
        EXPECT_EQ(documents.url_patterns, c.url_patterns);
        EXPECT_EQ(documents.places, c.places);
    }
}

}  // namespace
}  // namespace orvane::shell
