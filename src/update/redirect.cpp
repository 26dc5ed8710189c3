#include "update/redirect.hpp"

#include <glib.h>

#include <string>

namespace orvane::update {

bool is_redirect_status(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

Result<Url> redirect_target(const Url& current, std::string_view location) {
    const std::string base = current.href();
    const std::string relative(location);
    GError* error = nullptr;
    // Escapes stay as the server wrote them; the URL reader below has the last word.
    gchar* absolute = g_uri_resolve_relative(
        base.c_str(), relative.c_str(),
        static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_PARSE_RELAXED), &error);
    if (!absolute) {
        std::string message = error ? error->message : "unreadable address";
        if (error) g_error_free(error);
        return Error{"the redirect's Location `" + relative + "` is not an address: " + message};
    }
    auto target = parse_url(absolute);
    g_free(absolute);
    if (!target) {
        return Error{"the redirect's Location `" + relative +
                     "` is not an address: " + target.error().message};
    }
    return target;
}

}  // namespace orvane::update
