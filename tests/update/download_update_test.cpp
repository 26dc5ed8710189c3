/*
 * Runs download_update against a local HTTPS server whose certificate comes from a test CA the
 * client trusts, and checks what lands in the temporary folder. The fixture points the offer at a
 * route on that server and downloads into temp. leftovers lists every name there, so each test can
 * prove the download's own folder is gone once its result is. Covered cases are success, statuses
 * outside 2xx, broken or slow transfers, plain http and a disk that fills up.
 */
#include "update/download_update.hpp"

#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/resource.h>

#include <csignal>

#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "support/test_bundle.hpp"
#include "support/test_ca.hpp"
#include "support/test_https_server.hpp"

namespace orvane::update {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

class DownloadUpdate : public ::testing::Test {
  protected:
    // These limits are generous; FailuresLeaveNothingBehind shortens them so that its hanging
    // servers fail within seconds.
    DownloadUpdate() : server(ca.issue("server")) {
        offer.client.ca_file = ca.cert();
        offer.client.limits.connect_timeout = 10s;
        offer.client.limits.progress_window = 5s;
        offer.version = "2.7.0";
    }
    UpdateResult<DownloadedArchive> download(const std::string& path) {
        offer.download_url = *parse_url(server.url(path));
        return download_update(offer, temp.path());
    }
    std::vector<std::string> leftovers() const {
        return testing::names_with_prefix(temp.path(), "");
    }

    testing::WithoutProxyEnvironment no_proxies;
    testing::TestCa ca;
    testing::TestHttpsServer server;
    testing::TempDir files, temp;
    UpdateOffer offer;
};

// Computes an unkeyed 64-byte BLAKE2b digest through libsodium's generic hash, to compare with the
// digest the download reports.
std::array<uint8_t, 64> blake2b(const std::string& bytes) {
    std::array<uint8_t, 64> digest;
    crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const uint8_t*>(bytes.data()),
                       bytes.size(), nullptr, 0);
    return digest;
}

TEST_F(DownloadUpdate, WritesTheBodyOfAny2xxAnswerToAFolderOfItsOwn) {
    // The 300,000 bytes follow i·7919 mod 251, so the body is neither zeros nor a short repeat,
    // and a misplaced chunk would show.
    std::string archive(300'000, '\0');
    for (size_t i = 0; i < archive.size(); ++i)
        archive[i] = static_cast<char>(i * 7919 % 251);
    testing::write_file(files / "a.tar.gz", archive);
    // Both a plain 200 and a 206 answer are taken as success.
    for (int status : {200, 206}) {
        SCOPED_TRACE(status);
        server.route("/a.tar.gz", {{"status", status}, {"body_file", files / "a.tar.gz"}});
        auto downloaded = download("/a.tar.gz");
        ASSERT_TRUE(downloaded) << downloaded.error().message;
        const ArchiveFile& file = downloaded->archive;
        // The archive lies in a folder of its own directly under temp, whose name starts with
        // brelo_download_app.
        EXPECT_EQ(file.path.parent_path(), downloaded->folder.path());
        EXPECT_EQ(file.path.parent_path().parent_path(), temp.path());
        EXPECT_TRUE(file.path.parent_path().filename().string().starts_with("brelo_download_app"));
        EXPECT_EQ(testing::read_file(file.path), archive);
        EXPECT_EQ(file.size, archive.size());
        EXPECT_EQ(file.blake2b, blake2b(archive));
    }
    // The folder goes with the value.
    EXPECT_EQ(leftovers(), std::vector<std::string>{});

    // A 301 is followed to its Location, and the archive fetched from there has the same size.
    server.route("/moved", {{"status", 301}, {"headers", {{"Location", "/a.tar.gz"}}}});
    auto moved = download("/moved");
    ASSERT_TRUE(moved) << moved.error().message;
    EXPECT_EQ(moved->archive.size, archive.size());

    // front() is the first request the server logged, which is the 200 download. No
    // Accept-Encoding header may be sent.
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
    // The reason phrase follows the status code; 599 has none and is reported as unknown. The kind
    // is Network rather than Client, and no folder is left behind.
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
        EXPECT_EQ(leftovers(), std::vector<std::string>{});
    }
}

// Every way a transfer can go wrong ends it with nothing left in the temporary folder.
TEST_F(DownloadUpdate, FailuresLeaveNothingBehind) {
    // These tight limits make each hanging case fail within seconds: either no answer arrives
    // within 1.5 s of the request, or fewer than 1024 bytes arrive in 1.5 s.
    offer.client.limits.connect_timeout = 2s;
    offer.client.limits.progress_window = 1500ms;
    struct Case {
        const char* what;
        json route;
        UpdateErrorKind kind;
        std::string message;  // a part of it
        // The download's deadline: its base and minimum rate.
        std::chrono::milliseconds base = 60s;
        uint64_t rate = 32 * 1024;
    };
    // The last row passes the progress window, since 4,000 bytes a second is 6,000 bytes per 1.5
    // s. But its 20,000 bytes need 5 s against a deadline of 1 s + 20,000 / 10,000 s = 3 s. The
    // 10^15 length is refused from the announcement alone.
    const Case cases[] = {
        {"the body breaks off",
         {{"body", "part of an archive"}, {"truncated", true}},
         UpdateErrorKind::Client,
         "error reading the response body"},
        {"the server never answers",
         {{"hang", true}},
         UpdateErrorKind::Client,
         "no response within 1.5 s of the request"},
        {"a status line and then silence",
         {{"status_only", true}},
         UpdateErrorKind::Client,
         "no response within 1.5 s of the request"},
        {"a body dripped at 2 bytes a second",
         {{"body", std::string(100, 'x')}, {"drip", 2}},
         UpdateErrorKind::Client,
         "the transfer stalled: fewer than 1024 bytes arrived in 1.5 s"},
        {"a length of 10^15 announced",
         {{"endless", true}, {"content_length", 1'000'000'000'000'000LL}},
         UpdateErrorKind::Client,
         "the update archive is larger than 2147483648 bytes"},
        // 1 s and 10,000 bytes a second: 3 s for the 20,000 bytes.
        {"a body fast enough for the window, too slow for its length",
         {{"body", std::string(20'000, 'x')}, {"drip", 4000}},
         UpdateErrorKind::Client,
         "no complete answer within 3 s",
         1s,
         10'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.route("/a.tar.gz", c.route);
        offer.client.limits.download_base = c.base;
        offer.client.limits.download_rate = c.rate;
        const auto started = std::chrono::steady_clock::now();
        auto result = download("/a.tar.gz");
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, c.kind);
        EXPECT_NE(result.error().message.find(c.message), std::string::npos)
            << result.error().message;
        // Every failure must come well within 20 s, so a hang the limits miss shows up as a failed
        // expectation.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
        EXPECT_EQ(leftovers(), std::vector<std::string>{});
    }

    // The address the manifest names is spoken to over https only.
    const auto asked = server.requests().size();
    // The request count taken just before stays the same: the http address is refused as a Client
    // error before any connection is made.
    offer.download_url = *parse_url("http://127.0.0.1:" + std::to_string(server.port()) + "/a");
    auto plain = download_update(offer, temp.path());
    ASSERT_FALSE(plain);
    EXPECT_EQ(plain.error().kind, UpdateErrorKind::Client);
    EXPECT_EQ(server.requests().size(), asked);
}

// A disk that fills up during the download fails it with everything removed. The file-size
// limit stands in for the full disk: past it, writes fail as they would.
TEST_F(DownloadUpdate, ADiskThatFillsUpFailsTheDownload) {
    // An endless body makes sure the 4 MiB file-size limit is crossed.
    server.route("/a.tar.gz", {{"endless", true}});
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // SIGXFSZ is ignored so that a write past the limit fails with EFBIG, error 27, instead of
    // ending the test process.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = {4 * 1024 * 1024, old.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    auto result = download("/a.tar.gz");
    // The limit and the handler are restored before any ASSERT. An ASSERT returns early on failure
    // and would otherwise leave them in place for later tests.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, UpdateErrorKind::Client);
    EXPECT_EQ(result.error().message, "File too large (os error 27)");
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

}  // namespace
}  // namespace orvane::update
