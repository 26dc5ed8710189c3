/*
 * Tests proxy selection for update requests. choose_proxy takes a proxy and bypass list from an
 * override, the environment or a desktop lookup. proxy_resolver_for turns that choice into a GIO
 * resolver that applies the bypass list. system_proxy_for follows GNOME settings read through
 * GSettings. That last check reruns this test binary in a shell with its own settings file,
 * because the settings and resolver are fixed per process.
 */
#include "update/proxy_settings.hpp"

#include "update/proxy_resolver.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "support/subprocess.hpp"

namespace orvane::update {
namespace {

// Returns a lookup over its own copy of the map that treats a missing or empty value as unset.
EnvironmentLookup fake(std::map<std::string, std::string> values) {
    return [values = std::move(values)](const char* name) -> std::optional<std::string> {
        auto it = values.find(name);
        if (it == values.end() || it->second.empty()) return std::nullopt;
        return it->second;
    };
}

TEST(ChooseProxy, EnvironmentInBothCasesThenTheDesktopSettings) {
    const Url https = *parse_url("https://updates.example/latest.json");
    const Url http = *parse_url("http://updates.example/latest.json");
    // The desktop lookup always answers, so its proxy appears only when no variable names one for
    // the target's scheme.
    const SystemProxyLookup desktop = [](const std::string&) { return "http://desktop:3128"; };
    struct Case {
        const char* what;
        const Url& target;
        std::map<std::string, std::string> environment;
        ProxyChoice expected;
    };
    // For each scheme the lower-case variable beats the upper-case one, and a scheme-specific
    // variable beats ALL_PROXY. A proxy named only for http never serves https. The no_proxy list
    // is carried into the choice even when the desktop supplies the proxy.
    const Case cases[] = {
        {"https proxy", https, {{"HTTPS_PROXY", "http://p:1"}}, {"http://p:1", ""}},
        {"lower case wins",
         https,
         {{"HTTPS_PROXY", "http://u:1"}, {"https_proxy", "http://l:1"}},
         {"http://l:1", ""}},
        {"upper-case HTTP_PROXY for http",
         http,
         {{"HTTP_PROXY", "http://p:2"}},
         {"http://p:2", ""}},
        {"ALL_PROXY for either", https, {{"ALL_PROXY", "socks5://p:3"}}, {"socks5://p:3", ""}},
        {"the specific one before ALL_PROXY",
         http,
         {{"all_proxy", "http://all:1"}, {"http_proxy", "http://one:1"}},
         {"http://one:1", ""}},
        {"a proxy named only for http leaves https direct",
         https,
         {{"HTTP_PROXY", "http://p:2"}},
         {"", ""}},
        {"NO_PROXY is the bypass list",
         https,
         {{"HTTPS_PROXY", "http://p:1"}, {"NO_PROXY", "127.0.0.1,.internal"}},
         {"http://p:1", "127.0.0.1,.internal"}},
        {"empty values count as unset", https, {{"HTTPS_PROXY", ""}}, {"http://desktop:3128", ""}},
        {"nothing named: the desktop",
         https,
         {{"no_proxy", "localhost"}},
         {"http://desktop:3128", "localhost"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(choose_proxy(c.target, false, std::nullopt, fake(c.environment), desktop),
                  c.expected);
    }
    const auto everything = fake({{"HTTPS_PROXY", "http://p:1"}});
    // With true as the second argument everything is bypassed: no proxy and a bypass list of "*",
    // despite HTTPS_PROXY being set.
    EXPECT_EQ(choose_proxy(https, true, std::nullopt, everything, desktop), (ProxyChoice{"", "*"}));
    // An explicit URL beats the environment and is returned in its parsed href form, hence the
    // trailing slash.
    EXPECT_EQ(choose_proxy(https, false, parse_url("http://set:9").value(), everything, desktop),
              (ProxyChoice{"http://set:9/", ""}));
}

// The session's resolver sends a request through the chosen proxy unless its host is on the
// bypass list.
TEST(ProxyResolverFor, TheChoiceAndItsBypassList) {
    struct Case {
        const char* what;
        ProxyChoice choice;
        const char* url;
        const char* expected;  // nullptr: no resolver, a direct connection
    };
    const Case cases[] = {
        {"no proxy", {"", ""}, "https://u.example/", nullptr},
        {"a proxy", {"http://p:1", ""}, "https://u.example/", "http://p:1"},
        {"a proxy without a scheme is an HTTP one",
         {"p:3128", ""},
         "https://u.example/",
         "http://p:3128"},
        {"bypassed by name", {"http://p:1", "u.example"}, "https://u.example/", "direct://"},
        {"bypassed as a subdomain",
         {"http://p:1", " .example , other"},
         "https://u.example/",
         "direct://"},
        {"bypassed by address",
         {"http://p:1", "127.0.0.1"},
         "https://127.0.0.1:8443/",
         "direct://"},
        {"not on the list", {"http://p:1", "other.example"}, "https://u.example/", "http://p:1"},
        {"everything bypassed", {"http://p:1", "*"}, "https://u.example/", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GProxyResolver* resolver = proxy_resolver_for(c.choice);
        if (!c.expected) {
            EXPECT_EQ(resolver, nullptr);
            continue;
        }
        ASSERT_NE(resolver, nullptr);
        // A synchronous lookup with no cancellable and no error out-parameter; the result is a
        // null-terminated string array, freed with g_strfreev.
        gchar** proxies = g_proxy_resolver_lookup(resolver, c.url, nullptr, nullptr);
        ASSERT_NE(proxies, nullptr);
        EXPECT_STREQ(proxies[0], c.expected);
        g_strfreev(proxies);
        g_object_unref(resolver);
    }
}

// The desktop's proxy settings reach the client through GIO's default resolver. Settings and
// resolver are process-wide and fixed at first use, so the lookup runs in a child process with a
// GNOME desktop and in-memory settings.
TEST(SystemProxy, FollowsTheDesktopSettings) {
    // In a child run the environment carries the URL and the expected answer; an empty
    // ORVANE_PROXY_EXPECTED requires an empty result.
    if (const char* probe = std::getenv("ORVANE_PROXY_PROBE")) {
        EXPECT_EQ(system_proxy_for(probe), std::getenv("ORVANE_PROXY_EXPECTED"));
        return;
    }
    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    // The settings go through GSettings' keyfile backend in a folder of the child's own.
    std::string output;
    // The script writes a keyfile setting manual mode, proxy.test:3128 for https and skip.test as
    // ignored. It then reruns this test twice, once expecting the proxy and once for the ignored
    // host expecting none. The second run starts only if the first passes, and the temporary
    // folder is removed while the exit status is kept.
    const std::string script =
        "export XDG_CURRENT_DESKTOP=GNOME GSETTINGS_BACKEND=keyfile XDG_CONFIG_HOME=$(mktemp -d) "
        "&& mkdir -p $XDG_CONFIG_HOME/glib-2.0/settings && printf '%s\\n' "
        "'[system/proxy]' \"mode='manual'\" \"ignore-hosts=['skip.test']\" "
        "'[system/proxy/https]' \"host='proxy.test'\" 'port=3128' "
        "> $XDG_CONFIG_HOME/glib-2.0/settings/keyfile && "
        "ORVANE_PROXY_PROBE=https://updates.example/ ORVANE_PROXY_EXPECTED=http://proxy.test:3128 "
        "'" +
        self +
        "' --gtest_filter=SystemProxy.FollowsTheDesktopSettings && "
        "ORVANE_PROXY_PROBE=https://skip.test/ ORVANE_PROXY_EXPECTED= "
        "'" +
        self +
        "' --gtest_filter=SystemProxy.FollowsTheDesktopSettings; "
        "status=$?; rm -rf \"$XDG_CONFIG_HOME\"; exit $status";
    // A nonzero status from either child fails the test and shows the shell output.
    EXPECT_EQ(testing::run_command({"/bin/sh", "-c", script}, &output), 0) << output;
}

}  // namespace
}  // namespace orvane::update
