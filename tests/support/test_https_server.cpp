#include "support/test_https_server.hpp"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sstream>
#include <stdexcept>

#include "host/headers.hpp"

namespace orvane::testing {

namespace {

constexpr const char* kPython = "/usr/bin/python3";

std::string support_script(const char* name) {
    // ORVANE_SOURCE_DIR comes from the build, so the scripts are found in the source tree.
    return std::string(ORVANE_SOURCE_DIR) + "/tests/support/" + name;
}

uint16_t read_port(ChildProcess& process) {
    // The first line must be the port number and must come within 20 seconds; stoi throws on text
    // that is not a number.
    auto line = process.read_line(std::chrono::seconds(20));
    if (!line) throw std::runtime_error("test server did not start");
    return static_cast<uint16_t>(std::stoi(*line));
}

}  // namespace

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        // Names match through host::header_name_equals, and the first match wins when a header
        // repeats.
        if (host::header_name_equals(key, name)) return value;
    }
    return std::nullopt;
}

TestHttpsServer::TestHttpsServer(const ServerCertificate& certificate, const nlohmann::json& routes)
    : routes_(routes) {
    write_file(dir_ / "routes.json", routes_.dump());
    // The log exists before the server starts, so requests() can read it before any request
    // arrives.
    write_file(dir_ / "requests.log", "");
    process_.emplace(std::vector<std::string>{
        kPython, support_script("https_server.py"), "--cert", certificate.cert.string(), "--key",
        certificate.key.string(), "--routes", (dir_ / "routes.json").string(), "--log",
        (dir_ / "requests.log").string()});
    port_ = read_port(*process_);
}

void TestHttpsServer::route(const std::string& path, nlohmann::json spec) {
    routes_[path] = std::move(spec);
    // The routes go to a side file that is renamed over routes.json, so a reader finds either the
    // old table or the whole new one, never a half-written file.
    auto temp = dir_ / "routes.json.new";
    write_file(temp, routes_.dump());
    std::filesystem::rename(temp, dir_ / "routes.json");
}

std::string TestHttpsServer::url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<RecordedRequest> TestHttpsServer::requests() const {
    std::vector<RecordedRequest> out;
    std::istringstream log(read_file(dir_ / "requests.log"));
    for (std::string line; std::getline(log, line);) {
        if (line.empty()) continue;
        // Each nonempty log line is a JSON object with "line" and "headers", the headers being
        // [name, value] pairs in order.
        auto entry = nlohmann::json::parse(line);
        RecordedRequest request;
        request.line = entry["line"];
        for (const auto& pair : entry["headers"])
            request.headers.emplace_back(pair[0], pair[1]);
        out.push_back(std::move(request));
    }
    return out;
}

TestConnectProxy::TestConnectProxy() {
    write_file(dir_ / "connects.log", "");
    process_.emplace(std::vector<std::string>{kPython, support_script("connect_proxy.py"), "--log",
                                              (dir_ / "connects.log").string()});
    port_ = read_port(*process_);
}

std::string TestConnectProxy::url() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

std::vector<std::string> TestConnectProxy::requests() const {
    std::vector<std::string> out;
    std::istringstream log(read_file(dir_ / "connects.log"));
    for (std::string line; std::getline(log, line);) {
        // Each nonempty line is kept as one CONNECT line, in the order the proxy logged them.
        if (!line.empty()) out.push_back(line);
    }
    return out;
}

uint16_t closed_port() {
    // Bound but never listening: connections to it are refused.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 in the zeroed address lets the kernel pick a free port, and getsockname then reports
    // which one it chose.
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    // The socket is kept open (and never listens) for the life of the test process.
    return ntohs(address.sin_port);
}

}  // namespace orvane::testing
