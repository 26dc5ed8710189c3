#include <benchmark/benchmark.h>

#include "config/shell_context.hpp"

namespace {

// The whole start-up construction from the built-in literals.
void BM_BuildShellContext(benchmark::State& state) {
    const auto values = orvane::config::builtin_values();
    for (auto _ : state) {
        auto context = orvane::config::build_shell_context(orvane::config::AssetTable{}, values);
        benchmark::DoNotOptimize(context);
    }
}
BENCHMARK(BM_BuildShellContext);

}  // namespace

BENCHMARK_MAIN();
