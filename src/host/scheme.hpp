#pragma once

#include <memory>
#include <string>

#include "host/headers.hpp"

namespace orvane::host {

struct SchemeRequest {
    std::string method;
    std::string uri;  // as the engine gives it: the path stays percent-encoded
    Headers headers;
    std::string body;
};

struct SchemeResponse {
    int status = 200;
    Headers headers;
    std::string body;
};

// Answers one scheme request. May be called once, from any thread. Dropping it unanswered
// leaves the request pending; the engine gives up on it with its page.
class SchemeResponder {
  public:
    virtual ~SchemeResponder() = default;
    virtual void respond(SchemeResponse response) = 0;
};

}  // namespace orvane::host
