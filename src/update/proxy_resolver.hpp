#pragma once

#include <gio/gio.h>

#include "update/proxy_settings.hpp"

namespace orvane::update {

// The resolver a session uses for a request, from the proxy chosen for its address: none
// (a direct connection) when no proxy applies, else one that sends everything through the
// proxy except the hosts of the bypass list. Owned by the caller.
GProxyResolver* proxy_resolver_for(const ProxyChoice& choice);

}  // namespace orvane::update
