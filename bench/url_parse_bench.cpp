// Reading the addresses every bridge call brings: the Origin of a transport A request and the
// full address of a page posting over transport B. Reported as ns per address. The `file:`
// paths of many ".." segments show the reader's cost grows with the input's length alone.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "base/url.hpp"

namespace {

void parse_each(benchmark::State& state, std::string_view address) {
    for (auto _ : state) {
        auto url = orvane::parse_url(address);
        benchmark::DoNotOptimize(url);
    }
}

void BM_ParseOrigin(benchmark::State& state) {
    parse_each(state, "https://orvane.app");
}
BENCHMARK(BM_ParseOrigin);

void BM_ParsePageAddress(benchmark::State& state) {
    parse_each(state, "https://orvane.app/app/projects/42/settings?tab=members&sort=name#invite");
}
BENCHMARK(BM_ParsePageAddress);

void BM_ParseLocalAddress(benchmark::State& state) {
    parse_each(state, "https://127.0.0.1:8443/index.html");
}
BENCHMARK(BM_ParseLocalAddress);

// A first segment as long as the rest, then "x/.." as many times as the argument says: each ".."
// removes the segment before it, and the path ends as the first segment and a "/".
void BM_ParseFileDotSegments(benchmark::State& state) {
    const auto segments = static_cast<size_t>(state.range(0));
    std::string address = "file:///" + std::string(5 * segments, 'a');
    for (size_t i = 0; i < segments; ++i)
        address += "/x/..";
    parse_each(state, address);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * address.size()));
}
BENCHMARK(BM_ParseFileDotSegments)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
