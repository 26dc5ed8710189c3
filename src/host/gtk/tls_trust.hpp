#pragma once

#include <gio/gio.h>

#include <optional>
#include <string>

#include "base/result.hpp"
#include "host/gobject_ref.hpp"

namespace orvane::host::gtk {

// One extra certificate authority, trusted only for certificates it signed itself.
class CaTrust {
  public:
    static Result<CaTrust> load(const std::string& ca_file);

    // The host of an https address whose certificate this authority vouches for.
    std::optional<std::string> vouched_host(const std::string& uri,
                                            GTlsCertificate* certificate) const;

  private:
    explicit CaTrust(GRef<GTlsCertificate> ca) : ca_(std::move(ca)) {}
    // True when the certificate chains to this authority and names `host`.
    bool verifies(GTlsCertificate* certificate, const std::string& host) const;
    GRef<GTlsCertificate> ca_;
};

}  // namespace orvane::host::gtk
