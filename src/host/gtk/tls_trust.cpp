/*
 * Loads one extra certificate authority from a file and reports the host of an https address only
 * when the server's certificate both chains to that authority and names that host.
 */
#include "host/gtk/tls_trust.hpp"

namespace orvane::host::gtk {

Result<CaTrust> CaTrust::load(const std::string& ca_file) {
    GErrorSlot error;
    auto ca = adopt(g_tls_certificate_new_from_file(ca_file.c_str(), error.out()));
    if (!ca)
        return Error{"cannot read the certificate authority " + ca_file + ": " + error.message()};
    return CaTrust(std::move(ca));
}

bool CaTrust::verifies(GTlsCertificate* certificate, const std::string& host) const {
    if (!certificate || host.empty()) return false;
    // Port 443 only fills in the address; the verification uses the host name for its identity
    // check.
    auto identity = adopt(g_network_address_new(host.c_str(), 443));
    GTlsCertificateFlags flags =
        g_tls_certificate_verify(certificate, G_SOCKET_CONNECTABLE(identity.get()), ca_.get());
    // Any flag at all, such as an expired certificate or a name mismatch, fails the check.
    return flags == 0;
}

std::optional<std::string> CaTrust::vouched_host(const std::string& uri,
                                                 GTlsCertificate* certificate) const {
    GUri* parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!parsed) return std::nullopt;
    std::string host = to_string(g_uri_get_host(parsed));
    bool https = g_strcmp0(g_uri_get_scheme(parsed), "https") == 0;
    g_uri_unref(parsed);
    // An address that is not https is never vouched for, whatever its certificate.
    if (!https || !verifies(certificate, host)) return std::nullopt;
    return host;
}

}  // namespace orvane::host::gtk
