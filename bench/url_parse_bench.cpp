// Reading the addresses every bridge call brings: the Origin of a transport A request and the
// full address of a page posting over transport B. Reported as ns per address.
#include <benchmark/benchmark.h>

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

}  // namespace

BENCHMARK_MAIN();
