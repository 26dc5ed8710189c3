// The access decision against a bare lookup of the same key in the same sorted map, and the
// cost of building the whole authority at start-up.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "config/command_authority.hpp"

namespace {

using orvane::config::CommandAuthority;
using orvane::config::PageContext;

// The origin pattern handed to build_command_authority, shared by the lookup, access and build
// benchmarks.
constexpr std::string_view kOrigin = "https://orvane.app/*";

const CommandAuthority& authority() {
    // Built once, on first use, so its cost never falls inside a timed loop. Dereferencing the
    // result assumes the build succeeded.
    static const CommandAuthority built = *orvane::config::build_command_authority(kOrigin);
    return built;
}

// The 110 granted keys and a set of refused ones, as pages send them.
const std::vector<std::string>& keys() {
    // Filled once: every key of the authority's allowed map in map order, followed by the extra
    // keys listed below. These include a variant that differs only in case, a bare name and the
    // empty string.
    static const std::vector<std::string> all = [] {
        std::vector<std::string> out;
        for (const auto& entry : authority().allowed)
            out.push_back(entry.first);
        for (const char* refused :
             {"plugin:webview|print", "plugin:webview|set_webview_zoom", "plugin:updater|check",
              "plugin:window-state|save_window_state", "plugin:window|close",
              "plugin:window|set_title", "plugin:app|exit", "plugin:window|start-dragging",
              "plugin:Window|title", "plugin:__BRELO_CHANNEL__|fetch", "title", ""}) {
            out.emplace_back(refused);
        }
        return out;
    }();
    return all;
}

const PageContext& remote_page() {
    // Parsed once. The URL has a path, a query and a fragment, so the check sees a full remote
    // address.
    static const PageContext page =
        PageContext::remote_page(*orvane::parse_url("https://orvane.app/app/settings?tab=1#top"));
    return page;
}

void BM_BareLookup(benchmark::State& state) {
    const auto& table = authority().allowed;
    for (auto _ : state) {
        for (const auto& key : keys()) {
            benchmark::DoNotOptimize(table.find(std::string_view(key)));
        }
    }
    // Items equal iterations times the number of keys, so the reported rate is per key.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys().size()));
}
BENCHMARK(BM_BareLookup);

void BM_CheckCommandAccessLocal(benchmark::State& state) {
    // Built outside the timed loop, so only the access check itself is measured.
    const PageContext local = PageContext::local();
    for (auto _ : state) {
        for (const auto& key : keys()) {
            benchmark::DoNotOptimize(
                orvane::config::check_command_access(authority(), key, local, "main", "main"));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys().size()));
}
BENCHMARK(BM_CheckCommandAccessLocal);

void BM_CheckCommandAccessRemote(benchmark::State& state) {
    for (auto _ : state) {
        for (const auto& key : keys()) {
            benchmark::DoNotOptimize(orvane::config::check_command_access(
                authority(), key, remote_page(), "main", "main"));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys().size()));
}
BENCHMARK(BM_CheckCommandAccessRemote);

// Both in one run, so that the ratio compares like with like.
void BM_AccessOverLookupRatio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const auto& table = authority().allowed;
    const PageContext local = PageContext::local();
    // Each phase accumulates separately across iterations. All three run back to back inside one
    // iteration, under the same conditions.
    Clock::duration lookup{}, local_access{}, remote_access{};
    for (auto _ : state) {
        auto start = Clock::now();
        for (const auto& key : keys())
            benchmark::DoNotOptimize(table.find(std::string_view(key)));
        auto middle = Clock::now();
        for (const auto& key : keys()) {
            benchmark::DoNotOptimize(
                orvane::config::check_command_access(authority(), key, local, "main", "main"));
        }
        auto later = Clock::now();
        for (const auto& key : keys()) {
            benchmark::DoNotOptimize(orvane::config::check_command_access(
                authority(), key, remote_page(), "main", "main"));
        }
        auto end = Clock::now();
        lookup += middle - start;
        local_access += later - middle;
        remote_access += end - later;
    }
    // For example, 1,000 iterations over 122 keys give 122,000 calls per phase. 61 ms of total
    // lookup time then comes to 500 ns per key.
    const double per_key = static_cast<double>(state.iterations() * keys().size());
    const auto ns = [&](Clock::duration d) {
        return std::chrono::duration<double, std::nano>(d).count() / per_key;
    };
    state.counters["lookup_ns"] = ns(lookup);
    state.counters["local_ns"] = ns(local_access);
    state.counters["remote_ns"] = ns(remote_access);
    // With 500 ns per lookup and 1,500 ns per local check, local_ratio is 3. A value of 1 would
    // mean the check costs no more than the bare lookup.
    state.counters["local_ratio"] = ns(local_access) / ns(lookup);
    state.counters["remote_ratio"] = ns(remote_access) / ns(lookup);
}
BENCHMARK(BM_AccessOverLookupRatio);

// Start-up share: 13 manifests, 110 keys, 220 label patterns and 110 URL patterns.
void BM_BuildCommandAuthority(benchmark::State& state) {
    for (auto _ : state) {
        // Rebuilds the whole authority each iteration and discards it, which is why this benchmark
        // reports in microseconds.
        benchmark::DoNotOptimize(orvane::config::build_command_authority(kOrigin));
    }
}
BENCHMARK(BM_BuildCommandAuthority)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
