// The update's heavy steps against the peer tools on the same input, one run each: checking the
// minisign signature of a 100 MB archive (against `minisign -V`), downloading it from a local
// server and checking it (against `curl -o` and `minisign -V`, with the peak resident memory of
// each side), and unpacking a large bundle (against `bsdtar -xzf`).
#include <benchmark/benchmark.h>
#include <sodium.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string_view>
#include <thread>

#include "support/minisign_signer.hpp"
#include "support/scoped_env.hpp"
#include "support/subprocess.hpp"
#include "support/temp_dir.hpp"
#include "support/test_ca.hpp"
#include "support/test_https_server.hpp"
#include "update/archive_unpack.hpp"
#include "update/download_update.hpp"
#include "update/signature_check.hpp"

extern char** environ;

namespace {

using orvane::testing::base64;
using orvane::testing::read_file;
using orvane::testing::run_command;
using orvane::testing::TempDir;
using orvane::testing::write_file;

void require(bool ok, const char* what) {
    if (!ok) {
        std::cerr << "benchmark set-up failed: " << what << "\n";
        std::abort();
    }
}

// A 100 MB archive signed by the minisign tool with a key made here.
struct SignedArchive {
    TempDir dir;
    std::filesystem::path file = dir / "archive.tar.gz", pub = dir / "key.pub";
    std::string bytes, signature, pubkey;

    SignedArchive() {
        require(sodium_init() >= 0, "libsodium");
        bytes.resize(100 * 1000 * 1000);
        randombytes_buf(bytes.data(), bytes.size());
        write_file(file, bytes);
        const auto sec = dir / "key.sec";
        require(run_command({"minisign", "-G", "-W", "-p", pub, "-s", sec}) == 0, "minisign -G");
        require(run_command({"minisign", "-S", "-s", sec, "-m", file, "-t",
                             "timestamp:1\tversion:2.7.0"}) == 0,
                "minisign -S");
        signature = base64(read_file(dir / "archive.tar.gz.minisig"));
        pubkey = base64(read_file(pub));
    }
};

SignedArchive& signed_archive() {
    static SignedArchive archive;
    return archive;
}

void BM_VerifyUpdateSignature_100MB(benchmark::State& state) {
    auto& a = signed_archive();
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(a.bytes.data()),
                                   a.bytes.size());
    for (auto _ : state) {
        auto status =
            orvane::update::verify_update_signature(bytes, a.signature, a.pubkey, "2.7.0", true);
        require(status.ok(), "verification");
    }
    state.SetBytesProcessed(static_cast<int64_t>(a.bytes.size()) * state.iterations());
}

void BM_MinisignTool_Verify_100MB(benchmark::State& state) {
    auto& a = signed_archive();
    for (auto _ : state) {
        require(run_command({"minisign", "-V", "-q", "-p", a.pub, "-m", a.file}) == 0,
                "minisign -V");
    }
    state.SetBytesProcessed(static_cast<int64_t>(a.bytes.size()) * state.iterations());
}

// The signed archive served over HTTPS on 127.0.0.1 by the tests' server.
struct ServedArchive {
    orvane::testing::TestCa ca;
    orvane::testing::TestHttpsServer server{ca.issue("server")};
    std::string url = server.url("/archive.tar.gz");

    ServedArchive() { server.route("/archive.tar.gz", {{"body_file", signed_archive().file}}); }
};

ServedArchive& served_archive() {
    static ServedArchive served;
    return served;
}

constexpr std::string_view kDownloadChild = "--download-and-verify";

// The peak resident memory of a running process so far (VmHWM), 0 once it is gone.
long high_water(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:")) return std::stol(line.substr(6)) * 1024;
    }
    return 0;
}

// A program run to its end; its peak resident memory in bytes, read from the process while it
// runs (the figure the kernel gives with the exit counts the spawning process's memory too).
long run_measured(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid;
    require(posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) == 0, args[0]);
    long peak = 0;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        peak = std::max(peak, high_water(pid));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    require(WIFEXITED(status) && WEXITSTATUS(status) == 0, args[0]);
    return peak;
}

// The child: the update's own download into a temporary folder, then its signature check, as
// the update task runs them.
int download_and_verify(char** argv) {
    orvane::testing::WithoutProxyEnvironment no_proxies;
    orvane::update::UpdateOffer offer;
    offer.download_url = *orvane::parse_url(argv[2]);
    offer.client.ca_file = argv[3];
    const auto downloaded = orvane::update::download_update(offer, argv[6]);
    if (!downloaded) {
        std::cerr << downloaded.error().message << "\n";
        return 1;
    }
    const auto checked = orvane::update::verify_update_signature(downloaded->archive, argv[4],
                                                                 argv[5], "2.7.0", true);
    if (!checked) {
        std::cerr << checked.error().message << "\n";
        return 1;
    }
    return 0;
}

void BM_DownloadAndVerify_100MB(benchmark::State& state) {
    auto& a = signed_archive();
    auto& served = served_archive();
    TempDir temp;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    long peak = 0;
    for (auto _ : state) {
        peak = run_measured({self, std::string(kDownloadChild), served.url, served.ca.cert(),
                             a.signature, a.pubkey, temp.path()});
    }
    state.counters["peak_rss_MB"] = static_cast<double>(peak) / 1e6;
    state.SetBytesProcessed(static_cast<int64_t>(a.bytes.size()) * state.iterations());
}

void BM_CurlThenMinisignTool_100MB(benchmark::State& state) {
    auto& a = signed_archive();
    auto& served = served_archive();
    TempDir temp;
    const auto file = temp / "archive.tar.gz";
    const auto signature = a.dir / "archive.tar.gz.minisig";
    long peak = 0;
    for (auto _ : state) {
        const long curl = run_measured({"curl", "-sS", "--noproxy", "*", "--cacert",
                                        served.ca.cert(), "-o", file, served.url});
        const long check =
            run_measured({"minisign", "-V", "-q", "-p", a.pub, "-m", file, "-x", signature});
        peak = std::max(curl, check);
    }
    state.counters["peak_rss_MB"] = static_cast<double>(peak) / 1e6;
    state.SetBytesProcessed(static_cast<int64_t>(a.bytes.size()) * state.iterations());
}

// A bundle of 2,000 files, about 160 MB: small texts, mid-sized and large binaries, compressed
// by bsdtar.
struct LargeBundle {
    TempDir dir;
    std::filesystem::path archive = dir / "bundle.tar.gz";
    std::string bytes;

    LargeBundle() {
        const auto root = dir / "src/Orvane.app/Contents";
        std::string text;
        for (int i = 0; text.size() < 4096; ++i)
            text += "line " + std::to_string(i) + " of a resource file\n";
        std::string binary(1 << 20, '\0');
        for (int i = 0; i < 1000; ++i)
            write_file(root / ("Resources/text/" + std::to_string(i % 20) + "/" +
                               std::to_string(i) + ".txt"),
                       text);
        for (int i = 0; i < 900; ++i) {
            randombytes_buf(binary.data(), 64 * 1024);
            write_file(root / ("Frameworks/lib" + std::to_string(i % 30) + "/part" +
                               std::to_string(i) + ".bin"),
                       binary.substr(0, 64 * 1024));
        }
        for (int i = 0; i < 100; ++i) {
            randombytes_buf(binary.data(), binary.size());
            write_file(root / ("MacOS/blob" + std::to_string(i)), binary);
        }
        require(run_command({"bsdtar", "-czf", archive, "-C", dir / "src", "Orvane.app"}) == 0,
                "bsdtar -c");
        bytes = read_file(archive);
    }
};

LargeBundle& large_bundle() {
    static LargeBundle bundle;
    return bundle;
}

// Runs `extract` into an empty folder at each iteration; emptying it is not timed.
template <class Extract>
void extract_each_time(benchmark::State& state, Extract extract) {
    TempDir out;
    const auto folder = out / "x";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directory(folder);
        state.ResumeTiming();
        extract(folder);
    }
}

// The same work as ours: permissions and times, not owners.
void bsdtar_extract(const std::filesystem::path& folder) {
    require(run_command(
                {"bsdtar", "-xzf", large_bundle().archive, "--no-same-owner", "-C", folder}) == 0,
            "bsdtar -x");
}

void BM_UnpackBundleArchive_Large(benchmark::State& state) {
    auto& b = large_bundle();
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(b.bytes.data()),
                                   b.bytes.size());
    extract_each_time(state, [&](const std::filesystem::path& folder) {
        require(orvane::update::unpack_bundle_archive(bytes, folder).ok(), "unpack");
    });
}

void BM_BsdtarTool_Extract_Large(benchmark::State& state) {
    extract_each_time(state, bsdtar_extract);
}

// bsdtar and then one flush of the file system, as our unpack ends with (syncfs).
void BM_BsdtarToolThenSync_Extract_Large(benchmark::State& state) {
    extract_each_time(state, [](const std::filesystem::path& folder) {
        bsdtar_extract(folder);
        require(run_command({"sync", "-f", folder}) == 0, "sync -f");
    });
}

}  // namespace

BENCHMARK(BM_VerifyUpdateSignature_100MB)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MinisignTool_Verify_100MB)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DownloadAndVerify_100MB)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurlThenMinisignTool_100MB)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnpackBundleArchive_Large)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BsdtarTool_Extract_Large)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BsdtarToolThenSync_Extract_Large)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (argc == 7 && argv[1] == kDownloadChild) return download_and_verify(argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
