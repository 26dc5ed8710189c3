#pragma once

#include <cstdint>
#include <string>

#include "base/result.hpp"
#include "host/geometry.hpp"

namespace orvane::host {

// A web view inside a window. Main thread only, like Window.
class Webview {
  public:
    virtual ~Webview() = default;

    virtual const std::string& label() const = 0;
    virtual const std::string& window_label() const = 0;

    // The address of the main frame's current document.
    virtual std::string url() = 0;
    // The identity of the main frame's current document: it changes at each commit of a new
    // document, and the backend never gives it twice. 0 before the first. Any thread.
    virtual uint64_t document() const = 0;
    // Runs a script in the main frame; the result is not waited for.
    virtual Status evaluate_script(const std::string& script) = 0;
    // Position of the web view in its window, and its size.
    virtual Result<PhysicalPosition> position() = 0;
    virtual Result<PhysicalSize> size() = 0;
};

}  // namespace orvane::host
