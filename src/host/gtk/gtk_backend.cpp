#include "host/gtk/gtk_backend.hpp"

#include <gtk/gtk.h>

namespace orvane::host::gtk {

std::unique_ptr<Backend> make_gtk_backend(GtkBackendOptions) { return nullptr; }

}  // namespace orvane::host::gtk
