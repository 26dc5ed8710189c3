/*
 * Runs the update task end to end on a headless app against a local HTTPS server, and checks three
 * things: what it leaves on disk, which requests it sends and whether it asks for a restart. The
 * fixture builds a 2.6.0 bundle, points the service state at the server's manifest and publishes a
 * signed 2.7.0 archive. Each test changes the state or the published files before calling
 * run_task. run_task registers the state, starts the task on a blocking worker and pumps the
 * backend until the task returns or the backend ends. The backend ending means the task went the
 * restart way.
 */
#include "update/update_task.hpp"

#include <gtest/gtest.h>

#include <future>

#include "support/headless_app.hpp"
#include "support/minisign_signer.hpp"
#include "support/scoped_env.hpp"
#include "support/tar_builder.hpp"
#include "support/temp_dir.hpp"
#include "support/test_bundle.hpp"
#include "support/test_ca.hpp"
#include "support/test_https_server.hpp"
#include "update/installed_bundle.hpp"
#include "update/restart.hpp"
#include "update/update_state.hpp"

namespace orvane::update {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::base64;

// Copies the bytes one for one into a string, so archives can go through the text-based file
// helper.
std::string text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The whole task on the headless backend: a bundle in a temporary folder, a local update server
// with its own certificate authority, and a key pair made here.
class UpdateTask : public ::testing::Test {
  public:
    // These initializers rely on the members' declaration order: ca is built before server, whose
    // certificate it issues, and temp before tmpdir, which points TMPDIR at it so the task's
    // scratch folders land there.
    UpdateTask() : server(ca.issue("server")), tmpdir("TMPDIR", temp.path().string()) {
        bundle = apps / "Orvane.app";
        testing::make_bundle(bundle, "orvane", "2.6.0");
        // This snapshot, taken before any run, is what expect_nothing_installed and the restart
        // test compare the bundle against.
        before = testing::snapshot_tree(bundle);

        state.settings.endpoints = {*parse_url(server.url("/downloads/latest.json"))};
        state.settings.pubkey = base64(key.public_key_file());
        state.current_version = *parse_semver("2.6.0");
        state.ca_file = ca.cert();
        state.limits.connect_timeout = 10s;
        state.limits.progress_window = 5s;
        state.executable = bundle / "Contents/MacOS/orvane";
        // Every test starts with a newer release on offer; a test that needs something else
        // publishes again, which replaces both routes.
        publish(new_archive(), "2.7.0");
    }

    std::vector<uint8_t> new_archive() {
        return testing::TarBuilder()
            .dir("Orvane.app/")
            .file("Orvane.app/Contents/MacOS/orvane", "#!/bin/sh\n", 0755)
            .file("Orvane.app/Contents/Info.plist", testing::info_plist("orvane"))
            .file("Orvane.app/Contents/Resources/version.txt", "2.7.0")
            .gzip();
    }

    // Serves an archive and a manifest announcing it, signed over `signed_bytes` (the archive
    // itself unless a test tampers).
    void publish(const std::vector<uint8_t>& archive, const std::string& version,
                 std::optional<std::vector<uint8_t>> signed_bytes = std::nullopt) {
        testing::write_file(files / "Orvane.app.tar.gz", text(archive));
        server.route("/downloads/Orvane.app.tar.gz", {{"body_file", files / "Orvane.app.tar.gz"}});
        const std::string signature =
            key.sign(signed_bytes.value_or(archive), "timestamp:1\tversion:" + version);
        json manifest = {{"version", version},
                         {"platforms",
                          {{"linux-x86_64",
                            {{"url", server.url("/downloads/Orvane.app.tar.gz")},
                             {"signature", base64(signature)}}}}}};
        server.route("/downloads/latest.json", {{"body", manifest.dump()}});
    }

    // Runs the task; true when it ended by itself (no restart).
    bool run_task() {
        // The fixture's state is copied into the app at each run, so a test's changes to `state`
        // after construction take effect.
        h.app->manage(std::make_shared<UpdateServiceState>(state));
        h.app->run(nullptr);
        auto done = std::make_shared<std::promise<void>>();
        auto ended = done->get_future();
        // update_task blocks, so it runs on a worker while this thread keeps pumping the backend;
        // the EXPECT_TRUE checks that the spawn was accepted.
        EXPECT_TRUE(h.app->runtime().spawn_blocking([app = h.app, done] {
            update_task(app);
            done->set_value();
        }));
        // 600 rounds of 50 ms give the task about 30 seconds before the test fails.
        for (int i = 0; i < 600; ++i) {
            if (ended.wait_for(0ms) == std::future_status::ready) return true;
            h.backend->pump_for(50ms);
            // The backend ends only when the app exits, which here is the restart path, so this
            // returns false.
            if (h.backend->ended()) return false;
        }
        ADD_FAILURE() << "the task neither ended nor restarted";
        return false;
    }

    std::vector<std::string> requested_paths() const {
        std::vector<std::string> out;
        for (const auto& r : server.requests())
            out.push_back(r.line);
        return out;
    }
    // Checks each trace an install would leave: changed bundle contents, scratch folders under
    // temp, a restart request and an ended backend.
    void expect_nothing_installed() {
        EXPECT_EQ(testing::snapshot_tree(bundle), before);
        EXPECT_TRUE(testing::names_with_prefix(temp.path(), "brelo_").empty());
        EXPECT_FALSE(h.app->restart_requested());
        EXPECT_FALSE(h.backend->ended());
    }

    testing::WithoutProxyEnvironment no_proxies;
    testing::TestCa ca;
    testing::TestHttpsServer server;
    testing::TempDir apps, files, temp;
    testing::ScopedEnv tmpdir;
    testing::MinisignKey key;
    testing::HeadlessApp h;
    std::filesystem::path bundle;
    std::map<std::string, std::string> before;
    UpdateServiceState state;
};

const std::string kManifestRequest = "GET /downloads/latest.json HTTP/1.1";
const std::string kArchiveRequest = "GET /downloads/Orvane.app.tar.gz HTTP/1.1";

TEST_F(UpdateTask, InstallsANewerReleaseAndAsksForTheRestart) {
    // False because the run ends in a restart rather than by the task returning.
    EXPECT_FALSE(run_task());
    // The download folder is gone before the restart is asked for; the old bundle waits, in
    // the folder the exchange left it in, for the way out to start the new one.
    const auto kept = testing::names_with_prefix(temp.path(), "");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(kept.front().starts_with("brelo_updated_app"));
    EXPECT_EQ(testing::snapshot_tree(temp / kept.front()), before);
    EXPECT_EQ(h.backend->exit_status(), kRestartExitCode);
    EXPECT_TRUE(h.app->restart_requested());
    EXPECT_EQ(testing::read_file(bundle / "Contents/Resources/version.txt"), "2.7.0");
    auto installed = h.app->state<InstalledBundle>();
    ASSERT_TRUE(installed);
    // keep_new removes the kept old bundle, after which no scratch folder is left.
    installed->keep_new();
    EXPECT_TRUE(testing::names_with_prefix(temp.path(), "brelo_").empty());
    // The manifest is fetched first and the archive second, each exactly once.
    EXPECT_EQ(requested_paths(), (std::vector<std::string>{kManifestRequest, kArchiveRequest}));
}

TEST_F(UpdateTask, TheSameVersionStartsNoDownload) {
    // Publishing again as 2.6.0 makes the manifest announce the running version.
    publish(new_archive(), "2.6.0");
    EXPECT_TRUE(run_task());
    expect_nothing_installed();
    EXPECT_EQ(requested_paths(), std::vector<std::string>{kManifestRequest});
}

TEST_F(UpdateTask, ABadSignatureOrDownloadInstallsNothing) {
    struct Case {
        const char* what;
        std::function<void(UpdateTask&)> arrange;
    };
    const Case cases[] = {
        {"archive changed after signing",
         [](UpdateTask& t) {
             // Signing two unrelated bytes leaves the served archive without a matching signature.
             t.publish(t.new_archive(), "2.7.0", std::vector<uint8_t>{1, 2});
         }},
        {"download answered with 404",
         [](UpdateTask& t) {
             t.server.route("/downloads/Orvane.app.tar.gz", {{"status", 404}});
         }},
        {"archive that fails to unpack",
         [](UpdateTask& t) {
             // An entry whose path climbs out of the bundle folder with ".." must make unpacking
             // fail.
             auto bad = testing::TarBuilder().file("Orvane.app/../x", "x").gzip();
             t.publish(bad, "2.7.0");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new app and backend, since a run registers state in the app it used.
        // The server and temp folder carry over, so expect_nothing_installed also shows that
        // earlier cases left nothing behind.
        testing::HeadlessApp fresh;
        h.app = fresh.app;
        h.backend = fresh.backend;
        c.arrange(*this);
        EXPECT_TRUE(run_task());
        expect_nothing_installed();
    }
}

// The folders an update cut off in an earlier run left behind go at the start of the next task,
// whatever the task goes on to do; nothing else in the temporary folder is touched.
TEST_F(UpdateTask, RemovesWhatAnInterruptedUpdateLeftBehind) {
    for (const char* name :
         {"brelo_updated_appAAAAAA", "brelo_current_appBBBBBB", "brelo_download_appCCCCCC"}) {
        // Each folder holds a full bundle, as a cut-off exchange would leave.
        testing::make_bundle(temp / name / "current_app", "orvane", "2.6.0");
    }
    testing::write_file(temp / "unrelated/file", "keep");
    state.settings.endpoints.clear();  // the checker cannot even be built
    EXPECT_TRUE(run_task());
    // Only the unrelated folder survives, even though the task ended early.
    EXPECT_EQ(testing::names_with_prefix(temp.path(), ""), std::vector<std::string>{"unrelated"});
}

TEST_F(UpdateTask, EndsBeforeAnyRequestWhenTheExecutableIsReachedThroughALink) {
    testing::TempDir links;
    // The apps folder is reached again through a directory link, so the given executable path is
    // not its real location.
    std::filesystem::create_directory_symlink(apps.path(), links / "apps");
    state.executable = links / "apps/Orvane.app/Contents/MacOS/orvane";
    EXPECT_TRUE(run_task());
    expect_nothing_installed();
    // No request at all, so the check happens before any network use.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(UpdateTask, AnExecutableOutsideABundleChecksButNeverDownloads) {
    // A plain file with no bundle around it.
    testing::write_file(apps / "orvane", "");
    state.executable = apps / "orvane";
    EXPECT_TRUE(run_task());
    expect_nothing_installed();
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].line, "GET /downloads/latest.json HTTP/1.1");
}

TEST_F(UpdateTask, AnUnreachableServerEndsTheTaskQuietly) {
    Url unreachable = state.settings.endpoints.front();
    // Nothing listens on closed_port, so the connection fails, yet the task still returns by
    // itself.
    unreachable.port = testing::closed_port();
    state.settings.endpoints = {unreachable};
    EXPECT_TRUE(run_task());
    expect_nothing_installed();
}

}  // namespace
}  // namespace orvane::update
