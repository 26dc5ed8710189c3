#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/url.hpp"

namespace orvane::update {

// Reads one environment variable; absent and empty are the same.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;
std::optional<std::string> process_environment(const char* name);

// Asks the desktop's proxy settings (GIO's default proxy resolver) for a URL: the proxy
// address, or "" for a direct connection.
using SystemProxyLookup = std::function<std::string(const std::string& url)>;
std::string system_proxy_for(const std::string& url);

// The proxy a request uses: "" for none. `no_proxy` is the host list that bypasses it.
struct ProxyChoice {
    std::string proxy;
    std::string no_proxy;
    bool operator==(const ProxyChoice&) const = default;
};

// With `no_proxy` nothing is proxied; an explicit proxy carries everything; otherwise the
// environment decides (HTTPS_PROXY for https, HTTP_PROXY for http, ALL_PROXY for either, each
// also in lower case, which wins; NO_PROXY the bypass list), and when it names no proxy at all,
// the desktop's settings do.
ProxyChoice choose_proxy(const Url& target, bool no_proxy, const std::optional<Url>& proxy,
                         const EnvironmentLookup& environment, const SystemProxyLookup& system);

}  // namespace orvane::update
