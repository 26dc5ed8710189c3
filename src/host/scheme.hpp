#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "host/headers.hpp"

namespace orvane::host {

// The body of a scheme request, left with the engine until someone asks for it: the engine
// can fail on some bodies a page sends, so a handler reads one only once the request has
// passed every check that needs no body. Read at most once, on the main thread; a body that
// cannot be read gives an error.
class SchemeBody {
  public:
    virtual ~SchemeBody() = default;
    virtual Result<std::string> read() = 0;
    // The body's size when it has at most `limit` bytes; nothing when it has more or cannot be
    // read. Reads no more than `limit` + 1 bytes and keeps none: instead of `read`, on the main
    // thread.
    virtual std::optional<size_t> measure(size_t limit) = 0;
};

// A body already in memory.
std::shared_ptr<SchemeBody> body_of(std::string bytes);

struct SchemeRequest {
    std::string method;
    std::string uri;  // as the engine gives it: the path stays percent-encoded
    Headers headers;
    std::shared_ptr<SchemeBody> body;  // null when the request has none
};

struct SchemeResponse {
    int status = 200;
    Headers headers;
    std::string body;
};

// Answers one scheme request. May be called once, from any thread. Dropping it unanswered
// leaves the request pending, and the engine holding it, until the engine gives up on it with
// its page.
class SchemeResponder {
  public:
    virtual ~SchemeResponder() = default;
    virtual void respond(SchemeResponse response) = 0;
    // Ends the request without an answer: the page sees a failed load, and the engine lets go
    // of the request. Instead of `respond`, once.
    virtual void give_up() = 0;
};

}  // namespace orvane::host
