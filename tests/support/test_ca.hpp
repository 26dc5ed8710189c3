#pragma once

#include <filesystem>
#include <string>

#include "support/temp_dir.hpp"

namespace orvane::testing {

struct ServerCertificate {
    std::filesystem::path cert;
    std::filesystem::path key;
};

// A certificate authority made for one test (openssl on the command line), and server
// certificates it signs.
class TestCa {
  public:
    TestCa();
    const std::filesystem::path& cert() const { return cert_; }
    // `alt_names` as openssl writes a subjectAltName: "IP:127.0.0.1,DNS:localhost".
    ServerCertificate issue(const std::string& name,
                            const std::string& alt_names = "IP:127.0.0.1,DNS:localhost");
    // A certificate that no authority signed.
    ServerCertificate self_signed(const std::string& name,
                                  const std::string& alt_names = "IP:127.0.0.1,DNS:localhost");

  private:
    TempDir dir_;
    std::filesystem::path cert_, key_;
};

}  // namespace orvane::testing
