/*
 * Builds a GIO proxy resolver from a proxy choice, turning its comma-separated bypass list into
 * the null-terminated host array GIO takes.
 */
#include "update/proxy_resolver.hpp"

#include <string>
#include <vector>

namespace orvane::update {

namespace {

std::string trimmed(std::string_view text) {
    // Only spaces and tabs are trimmed; an all-blank text gives an empty string.
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

std::vector<std::string> bypass_hosts(std::string_view list) {
    std::vector<std::string> hosts;
    size_t start = 0;
    // The `<=` also takes the text after the last comma. For example, "a, ,b," gives {"a", "b"},
    // with blank entries dropped.
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string_view::npos) comma = list.size();
        if (auto host = trimmed(list.substr(start, comma - start)); !host.empty()) {
            hosts.push_back(std::move(host));
        }
        start = comma + 1;
    }
    return hosts;
}

}  // namespace

GProxyResolver* proxy_resolver_for(const ProxyChoice& choice) {
    if (choice.proxy.empty()) return nullptr;
    const auto hosts = bypass_hosts(choice.no_proxy);
    std::vector<const char*> ignore;
    for (const auto& host : hosts) {
        // "*" bypasses every host: no proxy at all.
        if (host == "*") return nullptr;
        ignore.push_back(host.c_str());
    }
    // GIO expects the array to end with a null pointer; the other pointers point into `hosts`.
    ignore.push_back(nullptr);
    // A proxy named without a scheme is an HTTP proxy.
    const std::string proxy =
        choice.proxy.find("://") == std::string::npos ? "http://" + choice.proxy : choice.proxy;
    return g_simple_proxy_resolver_new(proxy.c_str(), const_cast<gchar**>(ignore.data()));
}

}  // namespace orvane::update
