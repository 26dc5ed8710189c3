#pragma once

#include <string>
#include <vector>

#include "base/url.hpp"
#include "config/command_grant.hpp"

namespace orvane::shell {

// The documents whose top frame gets the request script with the real invoke key: those of an
// origin that some grant of the access table could allow, that is the content address's origin
// and the origins of the remote grants' patterns.
struct KeyDocuments {
    // Engine match patterns ("scheme://host/path") for the script. They cannot name a port, so
    // they reach every port of a host; a pattern the engine cannot say exactly is left out.
    std::vector<std::string> url_patterns;
    // The exact origins ("https://host[:port]"), each with the path it is for ("/*" any, "/app/*"
    // a prefix, "/page" that one), which the script checks before it takes the key.
    struct Place {
        std::string origin;
        std::string path;
        bool operator==(const Place&) const = default;
    };
    std::vector<Place> places;
};

// A remote pattern counts only when its scheme (http or https), host and port are fixed texts,
// it takes any user name and password, any query and fragment, and a path that is fixed text
// with at most a final "*"; any other pattern gets no key at all.
KeyDocuments key_documents(const Url& content_address, const config::GrantTable& allowed);

}  // namespace orvane::shell
