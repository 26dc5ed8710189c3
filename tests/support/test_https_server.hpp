#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/subprocess.hpp"
#include "support/temp_dir.hpp"
#include "support/test_ca.hpp"

namespace orvane::testing {

struct RecordedRequest {
    std::string line;  // "GET /path HTTP/1.1"
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<std::string> header(std::string_view name) const;
};

// tests/support/https_server.py on 127.0.0.1, serving routes the test sets.
class TestHttpsServer {
  public:
    explicit TestHttpsServer(const ServerCertificate& certificate,
                             const nlohmann::json& routes = nlohmann::json::object());

    // A route: {"status": 200, "headers": {name: value}, "body": text | "body_file": path,
    // "hang": true, "endless": true}. Takes effect with the next request.
    void route(const std::string& path, nlohmann::json spec);
    uint16_t port() const { return port_; }
    std::string url(const std::string& path) const;
    std::vector<RecordedRequest> requests() const;

  private:
    TempDir dir_;
    nlohmann::json routes_;
    std::optional<ChildProcess> process_;
    uint16_t port_ = 0;
};

// tests/support/connect_proxy.py: the CONNECT lines it was sent.
class TestConnectProxy {
  public:
    TestConnectProxy();
    std::string url() const;
    std::vector<std::string> requests() const;

  private:
    TempDir dir_;
    std::optional<ChildProcess> process_;
    uint16_t port_ = 0;
};

// A port on 127.0.0.1 that refuses connections.
uint16_t closed_port();

}  // namespace orvane::testing
