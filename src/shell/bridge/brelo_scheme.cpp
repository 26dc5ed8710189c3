/*
 * Answers requests to the host's content scheme: decodes the request path, tries it and three
 * fallbacks against the asset lookup, and answers 200 with the first asset found or 500 with a
 * plain-text message naming the path.
 */
#include "shell/bridge/brelo_scheme.hpp"

#include "base/utf8.hpp"
#include "shell/bridge/request_path.hpp"

namespace orvane::shell {

host::SchemeResponse answer_brelo_request(const host::SchemeRequest& request,
                                          const AssetLookup& lookup, const Url& window_address) {
    const std::string path = utf8_lossy(percent_decode(request_path(request.uri)));
    host::SchemeResponse response;
    response.headers.set("Access-Control-Allow-Origin", window_address.origin());
    // For the path "docs" the tries are "docs", "docs.html", "docs/index.html", then "index.html";
    // an empty lookup function finds nothing.
    for (const std::string& candidate :
         {path, path + ".html", path + "/index.html", std::string("index.html")}) {
        if (auto asset = lookup ? lookup(candidate) : std::nullopt) {
            response.status = 200;
            response.body = std::move(*asset);
            return response;
        }
    }
    response.status = 500;
    response.headers.set("Content-Type", "text/plain");
    response.body = "asset not found: " + path;
    return response;
}

}  // namespace orvane::shell
