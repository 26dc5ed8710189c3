/*
 * Decides which proxy, if any, a request goes through. The caller's flags come first, then the
 * proxy variables from the environment, then GIO's system resolver.
 */
#include "update/proxy_settings.hpp"

#include <gio/gio.h>

#include <cstdlib>

namespace orvane::update {

namespace {

std::optional<std::string> either_case(const EnvironmentLookup& environment, const char* lower,
                                       const char* upper) {
    // Empty values count as absent, so an empty lower-case variable lets the upper-case one
    // through.
    if (auto value = environment(lower)) return value;
    return environment(upper);
}

}  // namespace

std::optional<std::string> process_environment(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

std::string system_proxy_for(const std::string& url) {
    GProxyResolver* resolver = g_proxy_resolver_get_default();
    if (!resolver) return "";
    GError* error = nullptr;
    gchar** proxies = g_proxy_resolver_lookup(resolver, url.c_str(), nullptr, &error);
    if (error) g_error_free(error);
    // A failed lookup or an empty list counts as direct, and only the first proxy offered is used.
    std::string first = proxies && proxies[0] ? proxies[0] : "direct://";
    g_strfreev(proxies);
    if (first.starts_with("direct://")) return "";
    return first;
}

ProxyChoice choose_proxy(const Url& target, bool no_proxy, const std::optional<Url>& proxy,
                         const EnvironmentLookup& environment, const SystemProxyLookup& system) {
    if (no_proxy) return {"", "*"};
    if (proxy) return {proxy->href(), ""};

    const std::string bypass = either_case(environment, "no_proxy", "NO_PROXY").value_or("");
    auto https = either_case(environment, "https_proxy", "HTTPS_PROXY");
    auto http = either_case(environment, "http_proxy", "HTTP_PROXY");
    auto all = either_case(environment, "all_proxy", "ALL_PROXY");
    if (https || http || all) {
        // Once any proxy variable is set, the desktop is not asked. An https target with only
        // HTTP_PROXY set gets no proxy, since neither HTTPS_PROXY nor ALL_PROXY names one.
        const auto& specific = target.scheme == "https" ? https : http;
        return {specific.value_or(all.value_or("")), bypass};
    }
    return {system(target.href()), bypass};
}

}  // namespace orvane::update
