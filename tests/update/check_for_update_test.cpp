/*
 * Tests check_for_update against local HTTPS servers that answer from JSON route descriptions. A
 * route gives a status, headers and a body, or asks the server to hang, drip or send without end.
 * The CheckForUpdate fixture builds an UpdateChecker at 2.6.0 for x86_64 that trusts a test
 * certificate authority and asks one server. Tests then change endpoints, headers, limits or the
 * target and inspect both the result and the requests each server recorded. Errors are compared by
 * kind and, where given, by exact message.
 */
#include "update/check_for_update.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "support/scoped_env.hpp"
#include "support/subprocess.hpp"
#include "support/test_ca.hpp"
#include "support/test_https_server.hpp"

namespace orvane::update {
namespace {

using nlohmann::json;
using testing::TestHttpsServer;

// A manifest with one platform entry, linux-x86_64, unless platforms is given. That key is one of
// the fallback keys the default target and arch produce.
json manifest(std::string_view version, json platforms = nullptr) {
    if (platforms.is_null()) {
        platforms = {{"linux-x86_64",
                      {{"url", "https://downloads.example/orvane.tar.gz"}, {"signature", "sig"}}}};
    }
    return {{"version", version},
            {"notes", "Release notes"},
            {"pub_date", "2024-05-01T12:30:00Z"},
            {"platforms", platforms}};
}

json answer(int status, const std::string& body, const char* type = "application/json") {
    return {{"status", status}, {"headers", {{"Content-Type", type}}}, {"body", body}};
}

using testing::ScopedEnv;

class CheckForUpdate : public ::testing::Test {
  protected:
    // certificate is built from ca and server from certificate. This works only because the
    // members are declared in that order below.
    CheckForUpdate() : certificate(ca.issue("server")), server(certificate) {
        checker.current_version = *parse_semver("2.6.0");
        checker.arch = "x86_64";
        checker.bundle_location = "/opt/Orvane.app";
        checker.client.ca_file = ca.cert();
        checker.client.limits.connect_timeout = std::chrono::seconds(10);
        checker.client.limits.progress_window = std::chrono::seconds(5);
        checker.endpoints = {endpoint(server)};
        checker.settings.endpoints = checker.endpoints;
    }

    static Url endpoint(const TestHttpsServer& s, const std::string& path = "/latest.json") {
        return *parse_url(s.url(path));
    }
    void serve(const json& route, const std::string& path = "/latest.json") {
        server.route(path, route);
    }
    void serve_manifest(const json& body) { serve(answer(200, body.dump())); }

    // Declared first, so it is constructed before everything else and destroyed last.
    testing::WithoutProxyEnvironment no_proxies;
    testing::TestCa ca;
    testing::ServerCertificate certificate;
    TestHttpsServer server;
    UpdateChecker checker;
};

// Checks failure and kind. An empty message skips the text comparison, so callers pass one only
// where the wording is fixed.
void expect_error(const UpdateResult<std::optional<UpdateOffer>>& result, UpdateErrorKind kind,
                  std::string_view message = "") {
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, kind) << result.error().message;
    if (!message.empty()) {
        EXPECT_EQ(result.error().message, message);
    }
}

TEST_F(CheckForUpdate, SendsTheRequestAsSpecified) {
    serve_manifest(manifest("2.6.0"));
    checker.headers.add("X-Channel", "stable");
    ASSERT_TRUE(check_for_update(checker));

    checker.headers.add("accept", "application/vnd.orvane+json");
    ASSERT_TRUE(check_for_update(checker));

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    const auto& first = requests[0];
    EXPECT_EQ(first.line, "GET /latest.json HTTP/1.1");
    EXPECT_EQ(first.header("Host"), "127.0.0.1:" + std::to_string(server.port()));
    EXPECT_EQ(first.header("User-Agent"), "brelo-plugin-updater/2.13.1");
    EXPECT_EQ(first.header("Accept"), "application/json");
    EXPECT_EQ(first.header("X-Channel"), "stable");
    EXPECT_FALSE(first.header("Accept-Encoding"));
    // The sorted names pin the exact header set, so any header the client adds beyond these fails
    // the test.
    std::vector<std::string> names;
    for (const auto& header : first.headers)
        names.push_back(header.first);
    std::sort(names.begin(), names.end());
    // Host and Connection are the transport's own.
    EXPECT_EQ(names, (std::vector<std::string>{"Accept", "Connection", "Host", "User-Agent",
                                               "X-Channel"}));
    // The checker's own Accept header replaces the default one.
    EXPECT_EQ(requests[1].header("Accept"), "application/vnd.orvane+json");
}

TEST_F(CheckForUpdate, OffersOnlyWhatTheVersionTestAccepts) {
    struct Case {
        std::string_view announced;
        std::optional<std::string_view> offered;
    };
    // A leading v is dropped (v2.6.1 offers 2.6.1). Build metadata (2.6.0+1) and a later
    // pre-release are offered. An equal version, an older one and 2.6.0-rc.1, which ranks before
    // 2.6.0, give no offer.
    const Case cases[] = {
        {"2.6.0", std::nullopt},          {"v2.6.1", "2.6.1"},     {"2.6.0+1", "2.6.0+1"},
        {"2.7.0-beta.1", "2.7.0-beta.1"}, {"2.5.9", std::nullopt}, {"2.6.0-rc.1", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.announced);
        serve_manifest(manifest(c.announced));
        auto result = check_for_update(checker);
        ASSERT_TRUE(result) << result.error().message;
        ASSERT_EQ(result->has_value(), c.offered.has_value());
        if (c.offered) {
            EXPECT_EQ((*result)->version, *c.offered);
        }
    }
    // Replacing the version test with accept_different_version lets the older 2.5.9 through.
    checker.version_test = std::make_shared<const VersionTest>(accept_different_version);
    serve_manifest(manifest("2.5.9"));
    auto downgrade = check_for_update(checker);
    ASSERT_TRUE(downgrade && *downgrade);
}

TEST_F(CheckForUpdate, TheOfferCarriesTheReleaseAndTheChecker) {
    const json body = manifest("v2.7.0");
    serve_manifest(body);
    checker.headers.add("X-Channel", "stable");
    auto result = check_for_update(checker);
    ASSERT_TRUE(result && *result);
    const UpdateOffer& offer = **result;
    EXPECT_EQ(offer.version, "2.7.0");
    EXPECT_EQ(offer.current_version, "2.6.0");
    EXPECT_EQ(offer.target, "linux");
    EXPECT_EQ(offer.download_url.href(), "https://downloads.example/orvane.tar.gz");
    EXPECT_EQ(offer.signature, "sig");
    EXPECT_EQ(offer.notes, "Release notes");
    ASSERT_TRUE(offer.date);
    EXPECT_EQ(offer.date->hour, 12);
    // raw_json is the manifest as received, including the v prefix that version drops.
    EXPECT_EQ(offer.raw_json, body);
    EXPECT_EQ(offer.bundle_location, "/opt/Orvane.app");
    EXPECT_EQ(offer.client.ca_file, ca.cert());
    EXPECT_FALSE(offer.headers.get("Accept"));  // the check's own Accept stays behind
    EXPECT_EQ(offer.headers.get("X-Channel"), "stable");
}

TEST_F(CheckForUpdate, PicksThePlatformEntry) {
    const json entry = {{"url", "https://h/generic.tar.gz"}, {"signature", "s1"}};
    const json specific = {{"url", "https://h/app.tar.gz"}, {"signature", "s2"}};
    const std::string fallback =
        "None of the fallback platforms `[\"linux-x86_64-app\", \"linux-x86_64\"]` were found "
        "in the response `platforms` object";

    // When both keys exist, the -app entry wins, so the signature is s2.
    serve_manifest(manifest("2.7.0", {{"linux-x86_64", entry}, {"linux-x86_64-app", specific}}));
    auto both = check_for_update(checker);
    ASSERT_TRUE(both && *both);
    EXPECT_EQ((*both)->signature, "s2");

    serve_manifest(manifest("2.7.0", {{"darwin-x86_64", entry}, {"linux-aarch64", entry}}));
    // Neither fallback key is present, and the error lists both in the order they are tried.
    expect_error(check_for_update(checker), UpdateErrorKind::FallbackPlatformsNotFound, fallback);
    // The lookup happens whether or not the version is newer.
    serve_manifest(manifest("2.6.0", {{"linux-aarch64", entry}}));
    expect_error(check_for_update(checker), UpdateErrorKind::FallbackPlatformsNotFound, fallback);

    // A manifest without platforms is read as one flat entry with url and signature at the top
    // level.
    serve_manifest({{"version", "2.7.0"}, {"url", "https://h/flat.tar.gz"}, {"signature", "s3"}});
    auto flat = check_for_update(checker);
    ASSERT_TRUE(flat && *flat);
    EXPECT_EQ((*flat)->download_url.href(), "https://h/flat.tar.gz");

    // An override replaces the fallback list with one exact key and a different error kind and
    // message.
    checker.target_override = "custom";
    serve_manifest(manifest("2.7.0", {{"linux-x86_64", entry}}));
    expect_error(check_for_update(checker), UpdateErrorKind::PlatformNotFound,
                 "the platform `custom` was not found in the response `platforms` object");
    serve_manifest(manifest("2.7.0", {{"custom", entry}}));
    auto custom = check_for_update(checker);
    ASSERT_TRUE(custom && *custom);
    EXPECT_EQ((*custom)->target, "custom");
}

TEST_F(CheckForUpdate, AnswersDecideWhetherTheNextEndpointIsAsked) {
    TestHttpsServer second(certificate);
    second.route("/latest.json", answer(200, manifest("2.7.0").dump()));
    // Two endpoints in order. The second server's request count shows whether the check moved on.
    checker.endpoints = {endpoint(server), endpoint(second)};

    // 204 ends the check: nothing, and the second endpoint is not asked.
    serve(answer(204, ""));
    auto none = check_for_update(checker);
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);
    EXPECT_EQ(second.requests().size(), 0u);

    // A status outside 2xx is passed over.
    serve(answer(500, "oops", "text/plain"));
    auto next = check_for_update(checker);
    ASSERT_TRUE(next && *next);
    EXPECT_EQ(second.requests().size(), 1u);

    // A body that is not JSON fails at once.
    serve(answer(200, "<html><body>Maintenance</body></html>", "text/html"));
    expect_error(check_for_update(checker), UpdateErrorKind::Client);
    EXPECT_EQ(second.requests().size(), 1u);

    // A bad manifest is the last error unless a later endpoint does better...
    serve_manifest({{"platforms", json::object()}});
    auto better = check_for_update(checker);
    ASSERT_TRUE(better && *better);
    // ...and a 500 there does not clear it.
    second.route("/latest.json", answer(500, ""));
    // The second's 500 is passed over, so the first endpoint's missing-version error is the
    // result.
    expect_error(check_for_update(checker), UpdateErrorKind::Json, "missing field `version`");

    // A duplicate member is a bad manifest too, not a body that fails the check.
    serve(answer(200, R"({"version": "2.7.0", "version": "2.8.0"})"));
    expect_error(check_for_update(checker), UpdateErrorKind::Json, "duplicate field `version`");
}

// With only a 500 and no manifest error to report, the check ends with NoValidRelease.
TEST_F(CheckForUpdate, OnlyEndpointAnswering500GivesNoValidRelease) {
    serve(answer(500, "oops", "text/plain"));
    expect_error(check_for_update(checker), UpdateErrorKind::NoValidRelease,
                 "Could not fetch a valid release JSON from the remote");
}

TEST_F(CheckForUpdate, ConnectionFailureOnTheFirstEndpointGivesTheSecondsResult) {
    serve_manifest(manifest("2.7.0"));
    Url refused = endpoint(server);
    // A port nothing listens on, so the first connection fails and the second endpoint is asked.
    refused.port = testing::closed_port();
    checker.endpoints = {refused, endpoint(server)};
    auto offer = check_for_update(checker);
    ASSERT_TRUE(offer && *offer) << (offer ? "" : offer.error().message);

    checker.endpoints = {refused};
    // With no other endpoint, the connection failure itself is the result, as a Client error.
    expect_error(check_for_update(checker), UpdateErrorKind::Client);
}

TEST_F(CheckForUpdate, RedirectsAreFollowedOverHttpsOnly) {
    serve_manifest(manifest("2.7.0"));
    serve({{"status", 302},
           {"headers", {{"Location", server.url("/latest.json")}}},
           {"body", "moved"}},
          "/moved");
    checker.endpoints = {endpoint(server, "/moved")};
    auto followed = check_for_update(checker);
    ASSERT_TRUE(followed && *followed) << (followed ? "" : followed.error().message);

    // A redirect to plain http is refused, not followed.
    serve({{"status", 302}, {"headers", {{"Location", "http://127.0.0.1:1/latest.json"}}}},
          "/downgraded");
    checker.endpoints = {endpoint(server, "/downgraded")};
    expect_error(check_for_update(checker), UpdateErrorKind::Client);

    // A relative Location pointing at its own path loops.
    serve({{"status", 302}, {"headers", {{"Location", "/loop"}}}}, "/loop");
    checker.endpoints = {endpoint(server, "/loop")};
    expect_error(check_for_update(checker), UpdateErrorKind::Client);
    // Fourteen requests in all: /moved and the manifest it leads to, /downgraded once since the
    // http hop is never made, and eleven for /loop.
    EXPECT_EQ(server.requests().size(), 1u + 1u + 1u + 11u);  // the first try, then 10 redirects
}

TEST_F(CheckForUpdate, UntrustedCertificateOrWrongHostNameSendsNoRequest) {
    struct Case {
        const char* what;
        testing::ServerCertificate certificate;
        bool extra_authority;
    };
    const Case cases[] = {
        {"self-signed", ca.self_signed("stranger"), true},
        {"another host name", ca.issue("other", "DNS:other.example"), true},
        {"the test authority is not in the system's trust", ca.issue("server2"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestHttpsServer untrusted(c.certificate);
        untrusted.route("/latest.json", answer(200, manifest("2.7.0").dump()));
        checker.endpoints = {endpoint(untrusted)};
        // The reset stays on the shared checker for later cases, which is why this case comes
        // last.
        if (!c.extra_authority) checker.client.ca_file.reset();
        expect_error(check_for_update(checker), UpdateErrorKind::Client);
        // No request is recorded, because verification fails before any HTTP is sent.
        EXPECT_EQ(untrusted.requests().size(), 0u);
    }
}

// Runs in a child without the leak check: through a proxy, GIO's TLS module leaves a worker
// thread whose thread-local storage clang 14's leak checker cannot read at exit (it crashes).
TEST_F(CheckForUpdate, ProxyFromTheEnvironmentAndItsBypassList) {
    // The parent re-runs just this test in a child with the marker variable set and leak detection
    // off, and passes if the child exits 0. The child takes the branch below.
    if (!std::getenv("ORVANE_PROXY_CHILD")) {
        const std::string self = std::filesystem::read_symlink("/proc/self/exe");
        std::string output;
        EXPECT_EQ(
            testing::run_command(
                {"/usr/bin/env", "ORVANE_PROXY_CHILD=1", "ASAN_OPTIONS=detect_leaks=0", self,
                 "--gtest_filter=CheckForUpdate." +
                     std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())},
                &output),
            0)
            << output;
        return;
    }
    serve_manifest(manifest("2.7.0"));
    testing::TestConnectProxy proxy;
    // HTTPS_PROXY stays set for the whole test, while https_proxy is set only inside the first
    // block.
    ScopedEnv https_proxy("HTTPS_PROXY", proxy.url().c_str());
    {
        ScopedEnv lower("https_proxy", proxy.url().c_str());
        auto through = check_for_update(checker);
        ASSERT_TRUE(through && *through) << (through ? "" : through.error().message);
        // The proxy sees one CONNECT to the server's address, and TLS runs through that tunnel.
        EXPECT_EQ(proxy.requests(),
                  std::vector<std::string>{"CONNECT 127.0.0.1:" + std::to_string(server.port()) +
                                           " HTTP/1.1"});
    }
    {
        // Only the upper-case name is left: it counts all the same.
        auto upper = check_for_update(checker);
        ASSERT_TRUE(upper && *upper);
        EXPECT_EQ(proxy.requests().size(), 2u);
    }
    // With NO_PROXY naming the host, the third check goes direct. The proxy count stays at 2 while
    // the server has seen all three requests.
    ScopedEnv bypass("NO_PROXY", "127.0.0.1");
    auto direct = check_for_update(checker);
    ASSERT_TRUE(direct && *direct);
    EXPECT_EQ(proxy.requests().size(), 2u);
    EXPECT_EQ(server.requests().size(), 3u);
}

TEST_F(CheckForUpdate, AServerThatStopsAnsweringOrTricklesCostsABoundedWait) {
    using namespace std::chrono_literals;
    // Short limits keep each case well within the 20 s bound checked at the end.
    checker.client.limits.progress_window = 1500ms;
    checker.client.limits.manifest_time = 4s;
    const std::string big = manifest("2.7.0").dump() + std::string(200'000, ' ');
    struct Case {
        const char* what;
        json route;
        std::string message;
    };
    // A hang or a status line followed by silence trips the 1.5 s window. A 2-byte drip counts as
    // stalled. 3000 bytes a second would need over a minute for 200 kB, so the 4 s total ends it.
    // An endless body, or a Content-Length beyond the limit, hits the 4194304-byte cap.
    const Case cases[] = {
        {"no answer", {{"hang", true}}, "no response within 1.5 s of the request"},
        {"a status line and then silence",
         {{"status_only", true}},
         "no response within 1.5 s of the request"},
        {"2 bytes a second", {{"body", big}, {"drip", 2}}, "the transfer stalled"},
        {"fast enough to be moving, too slow to end",
         {{"body", big}, {"drip", 3000}},
         "no complete answer within 4 s"},
        {"a body without end",
         {{"endless", true}},
         "the response body is larger than 4194304 bytes"},
        {"a length beyond the limit",
         {{"endless", true}, {"content_length", 1'000'000'000'000LL}},
         "the response body is larger than 4194304 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        serve(c.route);
        const auto started = std::chrono::steady_clock::now();
        auto result = check_for_update(checker);
        // An ASSERT inside expect_error returns only from that helper, so the message check is
        // guarded again here.
        expect_error(result, UpdateErrorKind::Client);
        if (!result) {
            EXPECT_NE(result.error().message.find(c.message), std::string::npos)
                << result.error().message;
        }
        EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
    }
}

// Silence after the status line is no answer at all: the next endpoint is asked, and its offer
// is the one the check gives.
TEST_F(CheckForUpdate, SilenceAfterTheStatusLineAsksTheNextEndpoint) {
    using namespace std::chrono_literals;
    checker.client.limits.progress_window = 1500ms;
    TestHttpsServer second(certificate);
    second.route("/latest.json", answer(200, manifest("2.8.0").dump()));
    // The first server sends a status line and then nothing. After 1.5 s the check gives up on it
    // and asks the second.
    serve({{"status_only", true}});
    checker.endpoints = {endpoint(server), endpoint(second)};
    auto offer = check_for_update(checker);
    ASSERT_TRUE(offer && *offer) << (offer ? "" : offer.error().message);
    EXPECT_EQ((*offer)->version, "2.8.0");
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(second.requests().size(), 1u);
}

TEST_F(CheckForUpdate, AnAddressThatNoLongerParsesAfterTemplatingFails) {
    Url broken = endpoint(server);
    // The {{target}} placeholder in the host is filled from the empty override. The resulting
    // address fails to parse, so no request reaches the server.
    broken.host = "{{target}}";
    checker.endpoints = {broken};
    checker.target_override = "";
    expect_error(check_for_update(checker), UpdateErrorKind::UrlParse);
    EXPECT_EQ(server.requests().size(), 0u);
}

}  // namespace
}  // namespace orvane::update
