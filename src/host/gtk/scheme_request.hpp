#pragma once

#include <webkit2/webkit2.h>

#include <memory>

#include "host/gtk/main_queue.hpp"
#include "host/scheme.hpp"

namespace orvane::host::gtk {

// The engine's request as the core sees it: method, address, every header, and the body left
// unread until it is asked for.
SchemeRequest read_scheme_request(WebKitURISchemeRequest* request,
                                  const std::shared_ptr<MainQueue>& queue);

// Answers the request once, from any thread; the answer is finished on the main thread.
std::shared_ptr<SchemeResponder> make_scheme_responder(WebKitURISchemeRequest* request,
                                                       std::shared_ptr<MainQueue> queue);

}  // namespace orvane::host::gtk
