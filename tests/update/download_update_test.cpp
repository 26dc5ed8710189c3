#include "update/download_update.hpp"

#include <gtest/gtest.h>

#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "support/test_ca.hpp"
#include "support/test_https_server.hpp"

namespace orvane::update {
namespace {

using nlohmann::json;

class DownloadUpdate : public ::testing::Test {
  protected:
    DownloadUpdate() : server(ca.issue("server")) {
        offer.client.ca_file = ca.cert();
        offer.client.limits = {std::chrono::seconds(10), std::chrono::seconds(5)};
        offer.version = "2.7.0";
    }
    UpdateResult<std::vector<uint8_t>> download(const std::string& path) {
        offer.download_url = *parse_url(server.url(path));
        return download_update(offer);
    }

    testing::WithoutProxyEnvironment no_proxies;
    testing::TestCa ca;
    testing::TestHttpsServer server;
    UpdateOffer offer;
};

std::string text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

TEST_F(DownloadUpdate, FetchesTheBodyOfAny2xxAnswer) {
    std::string archive(300'000, '\0');
    for (size_t i = 0; i < archive.size(); ++i)
        archive[i] = static_cast<char>(i * 7919 % 251);
    testing::TempDir dir;
    testing::write_file(dir / "a.tar.gz", archive);
    for (int status : {200, 206}) {
        SCOPED_TRACE(status);
        server.route("/a.tar.gz", {{"status", status}, {"body_file", dir / "a.tar.gz"}});
        auto bytes = download("/a.tar.gz");
        ASSERT_TRUE(bytes) << bytes.error().message;
        EXPECT_EQ(text(*bytes), archive);
    }
    server.route("/moved", {{"status", 301}, {"headers", {{"Location", "/a.tar.gz"}}}});
    auto moved = download("/moved");
    ASSERT_TRUE(moved) << moved.error().message;
    EXPECT_EQ(moved->size(), archive.size());

    auto request = server.requests().front();
    EXPECT_EQ(request.header("Accept"), "application/octet-stream");
    EXPECT_EQ(request.header("User-Agent"), "brelo-plugin-updater/2.13.1");
    EXPECT_FALSE(request.header("Accept-Encoding"));
}

TEST_F(DownloadUpdate, StatusOutside2xxIsANetworkError) {
    struct Case {
        int status;
        std::string message;
    };
    const Case cases[] = {
        {404, "`Download request failed with status: 404 Not Found`"},
        {500, "`Download request failed with status: 500 Internal Server Error`"},
        {599, "`Download request failed with status: 599 <unknown status code>`"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        server.route("/a.tar.gz", {{"status", c.status}, {"body", "no such archive"}});
        auto bytes = download("/a.tar.gz");
        ASSERT_FALSE(bytes);
        EXPECT_EQ(bytes.error().kind, UpdateErrorKind::Network);
        EXPECT_EQ(bytes.error().message, c.message);
    }
}

TEST_F(DownloadUpdate, ClientErrorsWhenNoAnswerOrTheBodyBreaksOff) {
    server.route("/short", {{"body", "part of an archive"}, {"truncated", true}});
    auto broken = download("/short");
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().kind, UpdateErrorKind::Client);

    server.route("/hang", {{"hang", true}});
    offer.client.limits.stall_time = std::chrono::seconds(1);
    auto stalled = download("/hang");
    ASSERT_FALSE(stalled);
    EXPECT_EQ(stalled.error().kind, UpdateErrorKind::Client);

    // The address the manifest names is spoken to over https only.
    offer.download_url = *parse_url("http://127.0.0.1:" + std::to_string(server.port()) + "/a");
    auto plain = download_update(offer);
    ASSERT_FALSE(plain);
    EXPECT_EQ(plain.error().kind, UpdateErrorKind::Client);
    EXPECT_EQ(server.requests().size(), 2u);
}

}  // namespace
}  // namespace orvane::update
