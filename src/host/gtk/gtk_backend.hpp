#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host/backend.hpp"

namespace orvane::host::gtk {

struct GtkBackendOptions {
    // The application identifier: the unique name on the session bus and the folder name of
    // the web view's persistent data. Without a valid one the application is not unique.
    std::string identifier;
    // An extra certificate authority the web view trusts (test harness only).
    std::optional<std::string> ca_file;
    // The name the desktop shows for the running application; absent: GLib's program name.
    std::optional<std::string> application_name;
};

std::unique_ptr<Backend> make_gtk_backend(GtkBackendOptions options);

}  // namespace orvane::host::gtk
