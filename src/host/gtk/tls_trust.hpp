#pragma once

#include <gio/gio.h>

#include <string>

#include "base/result.hpp"
#include "host/gtk/gobject_ref.hpp"

namespace orvane::host::gtk {

// One extra certificate authority, trusted only for certificates it signed itself.
class CaTrust {
  public:
    static Result<CaTrust> load(const std::string& ca_file);

    // True when the certificate chains to this authority and names `host`.
    bool verifies(GTlsCertificate* certificate, const std::string& host) const;

  private:
    explicit CaTrust(GRef<GTlsCertificate> ca) : ca_(std::move(ca)) {}
    GRef<GTlsCertificate> ca_;
};

}  // namespace orvane::host::gtk
