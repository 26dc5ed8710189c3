/*
 * Makes a certificate authority and server certificates by running the openssl command line,
 * writing into a TempDir that lives as long as the TestCa. Every certificate gets a fresh P-256
 * key written unencrypted. issue creates a request and has the CA sign it with extensions read
 * from a file, while self_signed makes a certificate directly with its own key. Any openssl
 * failure throws with the tool's combined output.
 */
#include "support/test_ca.hpp"

#include <stdexcept>

#include "support/subprocess.hpp"

namespace orvane::testing {

namespace {

void openssl(std::vector<std::string> args) {
    args.insert(args.begin(), "openssl");
    std::string output;
    // The combined standard output and error of the failed run go into the exception message.
    if (run_command(args, &output) != 0) throw std::runtime_error("openssl failed: " + output);
}

// Shared key options: a new EC key on the prime256v1 curve, saved without a passphrase (-nodes).
const std::vector<std::string> kKey = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                       "-nodes"};

// Appends tail to head: with({"req"}, {"-x509"}) gives req -x509.
std::vector<std::string> with(std::vector<std::string> head, const std::vector<std::string>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

}  // namespace

// cert_ and key_ are declared after dir_, so the folder exists before their paths are built from
// it.
TestCa::TestCa() : cert_(dir_ / "ca.pem"), key_(dir_ / "ca.key") {
    openssl(with({"req", "-x509"},
                 with(kKey, {"-keyout", key_, "-out", cert_, "-days", "2", "-subj",
                             "/CN=Orvane Test CA", "-addext", "basicConstraints=critical,CA:TRUE",
                             "-addext", "keyUsage=critical,keyCertSign,cRLSign"})));
}

ServerCertificate TestCa::issue(const std::string& name, const std::string& alt_names) {
    // Files share the folder by name, so reusing a name overwrites the earlier certificate and
    // key.
    ServerCertificate out{dir_ / (name + ".pem"), dir_ / (name + ".key")};
    auto csr = dir_ / (name + ".csr");
    auto ext = dir_ / (name + ".ext");
    // The extension file gives the signed certificate its alternative names, marks it as no CA and
    // limits it to server authentication.
    write_file(ext, "subjectAltName=" + alt_names +
                        "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
    openssl(with({"req"}, with(kKey, {"-keyout", out.key, "-out", csr, "-subj", "/CN=" + name})));
    // -CAcreateserial has openssl create the CA's serial file when it does not exist yet.
    openssl({"x509", "-req", "-in", csr, "-CA", cert_, "-CAkey", key_, "-CAcreateserial", "-out",
             out.cert, "-days", "2", "-extfile", ext});
    return out;
}

ServerCertificate TestCa::self_signed(const std::string& name, const std::string& alt_names) {
    ServerCertificate out{dir_ / (name + ".pem"), dir_ / (name + ".key")};
    openssl(with({"req", "-x509"},
                 with(kKey, {"-keyout", out.key, "-out", out.cert, "-days", "2", "-subj",
                             "/CN=" + name, "-addext", "subjectAltName=" + alt_names})));
    return out;
}

}  // namespace orvane::testing
