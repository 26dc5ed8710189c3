#include "config/command_authority.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane::config {
namespace {

constexpr std::string_view kOrigin = "https://orvane.app/*";

class CommandAccess : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        auto built = build_command_authority(kOrigin);
        ASSERT_TRUE(built.ok()) << built.error().message;
        authority_ = new CommandAuthority(std::move(*built));
    }
    static void TearDownTestSuite() {
        delete authority_;
        authority_ = nullptr;
    }
    static const CommandAuthority& authority() { return *authority_; }

  private:
    static inline CommandAuthority* authority_ = nullptr;
};

PageContext remote(std::string_view address) {
    auto url = parse_url(address);
    EXPECT_TRUE(url.ok()) << address;
    return PageContext::remote_page(url.ok() ? *url : Url{});
}

enum class Expect { Refused, Local, Remote };

// Which grant the decision hands on: the local or the remote one, never both.
Expect decide(const CommandAuthority& authority, std::string_view key, const PageContext& page,
              std::string_view window, std::string_view webview = "main") {
    auto grants = check_command_access(authority, key, page, window, webview);
    if (!grants) return Expect::Refused;
    EXPECT_EQ(grants->size(), 1u);
    return grants->front().context().is_local() ? Expect::Local : Expect::Remote;
}

TEST_F(CommandAccess, DecidesByKeyPageAndWindowLabel) {
    struct Case {
        std::string_view key;
        std::optional<std::string_view> remote_address;  // absent: a local page
        std::string_view window;
        Expect expected;
    };
    const Case cases[] = {
        {"plugin:window|title", {}, "main", Expect::Local},
        {"plugin:window|title", "https://orvane.app/", "main", Expect::Remote},
        {"plugin:window|title", "https://orvane.app/some/path?q=1#frag", "main", Expect::Remote},
        {"plugin:window|title", "https://user:pw@orvane.app/x", "main", Expect::Remote},
        {"plugin:window|title", "https://orvane.app:443/x", "main", Expect::Remote},
        {"plugin:window|title", "https://ORVANE.app/", "main", Expect::Remote},
        // The hosted site's host, but not its scheme and default port.
        {"plugin:window|title", "http://orvane.app/", "main", Expect::Refused},
        {"plugin:window|title", "https://orvane.app:8443/", "main", Expect::Refused},
        {"plugin:window|title", "https://orvane.app:80/", "main", Expect::Refused},
        {"plugin:window|title", "wss://orvane.app/", "main", Expect::Refused},
        // Other hosts, whatever they look like.
        {"plugin:window|title", "https://evil.app/", "main", Expect::Refused},
        {"plugin:window|title", "https://orvane.app.evil/", "main", Expect::Refused},
        {"plugin:window|title", "https://evilorvane.app/", "main", Expect::Refused},
        {"plugin:window|title", "https://sub.orvane.app/", "main", Expect::Refused},
        {"plugin:window|title", "https://orvane.app./", "main", Expect::Refused},
        {"plugin:window|title", "https://orvane.app@evil.app/", "main", Expect::Refused},
        {"plugin:window|title", "https://orvane.app:443@evil.app/", "main", Expect::Refused},
        {"plugin:window|title", "https://evil.app/orvane.app/", "main", Expect::Refused},
        {"plugin:window|title", "https://evil.app/?https://orvane.app/", "main", Expect::Refused},
        {"plugin:window|title", "https://evil.app/#orvane.app", "main", Expect::Refused},
        {"plugin:window|title", "brelo://localhost/", "main", Expect::Refused},
        // Only the window "main", exactly.
        {"plugin:window|title", {}, "Main", Expect::Refused},
        {"plugin:window|title", {}, "mains", Expect::Refused},
        {"plugin:window|title", {}, "mai", Expect::Refused},
        {"plugin:window|title", {}, "", Expect::Refused},
        {"plugin:window|title", {}, "main ", Expect::Refused},
        {"plugin:window|title", "https://orvane.app/", "MAIN", Expect::Refused},
        // Commands left out of the table.
        {"plugin:webview|print", {}, "main", Expect::Refused},
        {"plugin:webview|set_webview_zoom", {}, "main", Expect::Refused},
        {"plugin:updater|check", {}, "main", Expect::Refused},
        {"plugin:window-state|save_window_state", {}, "main", Expect::Refused},
        {"plugin:window|close", {}, "main", Expect::Refused},
        {"plugin:window|create", {}, "main", Expect::Refused},
        {"plugin:window|set_title", {}, "main", Expect::Refused},
        {"plugin:window|start_resize_dragging", {}, "main", Expect::Refused},
        {"plugin:app|exit", {}, "main", Expect::Refused},
        {"plugin:app|default_window_icon", {}, "main", Expect::Refused},
        {"plugin:__BRELO_CHANNEL__|fetch", {}, "main", Expect::Refused},
        {"title", {}, "main", Expect::Refused},
        {"title", "https://orvane.app/", "main", Expect::Refused},
        // Commands in it.
        {"plugin:window|start_dragging", {}, "main", Expect::Local},
        {"plugin:window|internal_toggle_maximize", {}, "main", Expect::Local},
        {"plugin:tray|new", {}, "main", Expect::Local},
        {"plugin:notification|notify", "https://orvane.app/", "main", Expect::Remote},
        // Keys are compared exactly.
        {"plugin:window|start-dragging", {}, "main", Expect::Refused},
        {"plugin:Window|title", {}, "main", Expect::Refused},
        {"PLUGIN:window|title", {}, "main", Expect::Refused},
        {"plugin:window|Title", {}, "main", Expect::Refused},
        {" plugin:window|title", {}, "main", Expect::Refused},
        {"plugin:window|title ", {}, "main", Expect::Refused},
        {"plugin:window|title|x", {}, "main", Expect::Refused},
        {"plugin:window%7Ctitle", {}, "main", Expect::Refused},
        {"", {}, "main", Expect::Refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " from " +
                     std::string(c.remote_address.value_or("a local page")) + " in `" +
                     std::string(c.window) + "`");
        const PageContext page =
            c.remote_address ? remote(*c.remote_address) : PageContext::local();
        EXPECT_EQ(decide(authority(), c.key, page, c.window), c.expected);
    }
}

TEST_F(CommandAccess, EveryTableKeyIsGrantedToBothContextsInMainOnly) {
    const PageContext site = remote("https://orvane.app/app?x#y");
    size_t tray = 0;
    for (const auto& [key, grants] : authority().allowed) {
        SCOPED_TRACE(key);
        EXPECT_EQ(decide(authority(), key, PageContext::local(), "main", "other"), Expect::Local);
        EXPECT_EQ(decide(authority(), key, site, "main"), Expect::Remote);
        EXPECT_EQ(decide(authority(), key, PageContext::local(), "Main", "main"), Expect::Refused);
        EXPECT_EQ(decide(authority(), key, remote("https://evil.app/"), "main"), Expect::Refused);
        if (key.starts_with("plugin:tray|")) ++tray;
    }
    EXPECT_EQ(tray, 12u);
}

TEST_F(CommandAccess, TheAuthorityHoldsTwoGrantsPerKeyAndEmptyScopes) {
    const CommandAuthority& a = authority();
    EXPECT_EQ(a.manifests.size(), 13u);
    EXPECT_EQ(a.allowed.size(), 110u);
    EXPECT_TRUE(a.denied.empty());
    EXPECT_TRUE(a.command_scopes.empty());
    EXPECT_TRUE(a.global_scopes.empty());
    EXPECT_TRUE(a.command_scope_cache.empty());
    EXPECT_EQ(a.global_scope_cache.size(), 0u);
    EXPECT_FALSE(a.application_commands);
    for (const auto& [key, grants] : a.allowed) {
        SCOPED_TRACE(key);
        ASSERT_EQ(grants.size(), 2u);
        EXPECT_TRUE(grants[0].context().is_local());
        ASSERT_FALSE(grants[1].context().is_local());
        EXPECT_EQ(grants[1].context().remote->source(), kOrigin);
        for (const auto& grant : grants) {
            ASSERT_EQ(grant.windows().size(), 1u);
            EXPECT_EQ(grant.windows()[0].source(), "main");
            EXPECT_EQ(grant.windows()[0].glob().tokens.size(), 4u);
            EXPECT_FALSE(grant.windows()[0].glob().has_wildcards);
            EXPECT_TRUE(grant.webviews().empty());
            EXPECT_FALSE(grant.scope_id().has_value());
        }
    }
    const UrlPattern& pattern = a.allowed.begin()->second[1].context().remote->pattern();
    EXPECT_EQ(pattern.protocol().pattern(), "https");
    EXPECT_EQ(pattern.username().pattern(), "*");
    EXPECT_EQ(pattern.password().pattern(), "*");
    EXPECT_EQ(pattern.hostname().pattern(), "orvane.app");
    EXPECT_EQ(pattern.port().pattern(), "");
    EXPECT_EQ(pattern.pathname().pattern(), "/*");
    EXPECT_EQ(pattern.search().pattern(), "*");
    EXPECT_EQ(pattern.hash().pattern(), "*");
}

TEST_F(CommandAccess, HandsOnClonesThatShareTheCompiledPattern) {
    auto grants = check_command_access(authority(), "plugin:window|title",
                                       remote("https://orvane.app/"), "main", "main");
    ASSERT_TRUE(grants && grants->size() == 1);
    const CommandGrant& in_table = authority().allowed.find("plugin:window|title")->second[1];
    EXPECT_EQ(&grants->front().context().remote->pattern(), &in_table.context().remote->pattern());
    EXPECT_NE(&grants->front(), &in_table);
}

TEST(CommandAuthority, BuildFailsWhenTheOriginPatternDoesNotCompile) {
    for (const std::string_view source :
         {"https://orvane.app/(\\d+)", "https://orvane.app:8a/*", "https://ma[in/*"}) {
        auto built = build_command_authority(source);
        ASSERT_FALSE(built.ok()) << source;
        EXPECT_NE(built.error().message.find("invalid URL pattern"), std::string::npos);
    }
}

TEST(CommandAuthority, OriginPatternDefaultsMakeAnEmptyOrRootPathMatchAnyPath) {
    struct Case {
        std::string_view source;
        std::string_view address;
        bool matches;
    };
    const Case cases[] = {
        {"https://orvane.app", "https://orvane.app/any/path?q#f", true},
        {"https://orvane.app/", "https://orvane.app/any/path", true},
        {"https://orvane.app/?#", "https://orvane.app/a?q#f", true},
        {"https://orvane.app/docs/*", "https://orvane.app/docs/a", true},
        {"https://orvane.app/docs/*", "https://orvane.app/other", false},
        {"https://orvane.app/*?a=1", "https://orvane.app/x?a=2", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " vs " + std::string(c.address));
        auto pattern = OriginPattern::compile(c.source);
        ASSERT_TRUE(pattern.ok()) << pattern.error().message;
        EXPECT_EQ(pattern->matches(*parse_url(c.address)), c.matches);
    }
}

// Addresses an attacker shapes and patterns a packager might write, each decided by the
// components the URL Standard gives them: dot segments resolved, escapes and case in hosts
// read, a trailing dot kept as part of the host, a pattern's port read before the default-port
// rule, IPv6 hosts in brackets on both sides.
TEST(CommandAuthority, DecidesOnTheStandardsComponentsOfEachAddress) {
    struct Case {
        std::string_view source;
        std::string_view address;
        bool matches;
    };
    const Case cases[] = {
        {"https://orvane.app/*", "https://orvane.app/app/../admin", true},
        {"https://orvane.app/app/*", "https://orvane.app/app/../admin", false},
        {"https://orvane.app/app/*", "https://orvane.app/app/%2e%2E/admin", false},
        {"https://orvane.app/app/*", "https://orvane.app/app/./x", true},
        {"https://orvane.app/*", "https://ORV%41NE.app/", true},
        {"https://orvane.app/*", "https://orv%61ne.app/x", true},
        {"https://orvane.app/*", "https://orvane.app.:443/", false},
        {"https://orvane.app./*", "https://orvane.app.:443/", true},
        {"https://orvane.app/*", "https://orvane.app:443/", true},
        {"https://orvane.app/*", "https://[::1]/", false},
        {"https://[\\:\\:1]/*", "https://[::1]/", true},
        {"https://[\\:\\:1]/*", "https://[0:0::1]:443/x", true},
        {"https://[\\:\\:1]/*", "https://[::1]:8443/", false},
        {"https://orvane.app:0443/*", "https://orvane.app/", true},
        {"https://orvane.app:0443/*", "https://orvane.app:443/x", true},
        {"https://orvane.app:0443/*", "https://orvane.app:8443/", false},
        {"https://127.0.0.1/*", "https://127.0.0.1.attacker.test/", false},
        {"https://127.0.0.1/*", "https://127.1/", true},
        {"https://127.0.0.1:8443/*", "https://127.0.0.1.attacker.test:8443/", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " vs " + std::string(c.address));
        auto authority = build_command_authority(c.source);
        ASSERT_TRUE(authority.ok()) << authority.error().message;
        const bool granted =
            check_command_access(*authority, "plugin:app|name", remote(c.address), "main", "main")
                .has_value();
        EXPECT_EQ(granted, c.matches);
    }
}

CommandGrant grant(GrantContext context, std::vector<std::string_view> windows,
                   std::vector<std::string_view> webviews) {
    const auto compile = [](const std::vector<std::string_view>& sources) {
        std::vector<LabelPattern> patterns;
        for (auto source : sources)
            patterns.push_back(*LabelPattern::compile(source));
        return patterns;
    };
    return CommandGrant(std::move(context), compile(windows), compile(webviews));
}

TEST(CommandGrant, WebviewPatternsComeFirstAndEmptyListsMatchNothing) {
    const PageContext local = PageContext::local();
    const CommandGrant none = grant(GrantContext::local(), {}, {});
    EXPECT_FALSE(grant_matches(none, local, "main", "main"));
    EXPECT_FALSE(grant_matches(none, local, "", ""));

    const CommandGrant both = grant(GrantContext::local(), {"main"}, {"side-*"});
    EXPECT_TRUE(grant_matches(both, local, "other", "side-1"));
    EXPECT_TRUE(grant_matches(both, local, "main", "other"));
    EXPECT_FALSE(grant_matches(both, local, "other", "other"));

    const CommandGrant webview_only = grant(GrantContext::local(), {}, {"main"});
    EXPECT_TRUE(grant_matches(webview_only, local, "elsewhere", "main"));
    EXPECT_FALSE(grant_matches(webview_only, local, "main", "elsewhere"));
}

TEST(CommandGrant, ALocalGrantIsOnlyForLocalPagesAndARemoteOneOnlyForItsAddresses) {
    const CommandGrant local_grant = grant(GrantContext::local(), {"*"}, {});
    const CommandGrant remote_grant =
        grant(GrantContext::remote_pages(*OriginPattern::compile("https://*")), {"*"}, {});
    const PageContext site = remote("https://orvane.app/");
    EXPECT_TRUE(grant_matches(local_grant, PageContext::local(), "w", "v"));
    EXPECT_FALSE(grant_matches(local_grant, site, "w", "v"));
    EXPECT_FALSE(grant_matches(remote_grant, PageContext::local(), "w", "v"));
    EXPECT_TRUE(grant_matches(remote_grant, site, "w", "v"));
    EXPECT_FALSE(grant_matches(remote_grant, remote("http://orvane.app/"), "w", "v"));
}

TEST(CommandAuthority, ADeniedGrantForThePagesContextRefusesWhateverItsLabels) {
    auto built = build_command_authority(kOrigin);
    ASSERT_TRUE(built.ok());
    CommandAuthority& a = *built;
    // No label patterns at all: the denial looks at the context only.
    insert_grant_entry(
        a.denied, "plugin:window|title",
        {grant(GrantContext::remote_pages(*OriginPattern::compile(kOrigin)), {}, {})});
    const PageContext site = remote("https://orvane.app/");
    EXPECT_EQ(decide(a, "plugin:window|title", site, "main"), Expect::Refused);
    EXPECT_EQ(decide(a, "plugin:window|title", PageContext::local(), "main"), Expect::Local);
    EXPECT_EQ(decide(a, "plugin:window|theme", site, "main"), Expect::Remote);

    insert_grant_entry(a.denied, "plugin:window|title", {grant(GrantContext::local(), {}, {})});
    EXPECT_EQ(decide(a, "plugin:window|title", PageContext::local(), "main"), Expect::Refused);
    EXPECT_EQ(decide(a, "plugin:window|title", site, "main"), Expect::Remote);
}

}  // namespace
}  // namespace orvane::config
