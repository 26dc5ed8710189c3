// Native handling of one transport A request on the headless backend: read, checks, access
// decision, dispatch to a trivial command and the reply.
#include <benchmark/benchmark.h>

#include "support/bridge_fixture.hpp"

namespace {

// Each iteration passes one prepared request through the headless backend's scheme handler and
// reads the reply slot. The command resolves with null at once, so the time measured is the
// bridge's own handling.
void BM_TransportARequest(benchmark::State& state) {
    orvane::testing::BridgeFixture f;
    f.echo->handlers["say"] = [](orvane::host::CommandCall& call) { call.resolve(nullptr); };
    const auto request = f.ipc_post("plugin%3Aecho%7Csay", "{\"label\":\"main\"}");
    for (auto _ : state) {
        auto slot = f.h.backend->scheme_request("main", "ipc", request);
        benchmark::DoNotOptimize(slot->get());
    }
    // kIsRate divides the iteration count by the elapsed time, giving calls per second.
    state.counters["calls/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TransportARequest);

// Same round trip through the script-message path. The message carries the command, callback and
// error ids, the payload and the fixture's invoke key.
void BM_TransportBMessage(benchmark::State& state) {
    orvane::testing::BridgeFixture f;
    f.echo->handlers["say"] = [](orvane::host::CommandCall& call) { call.resolve(nullptr); };
    const std::string message =
        nlohmann::json{{"cmd", "plugin:echo|say"},
                       {"callback", 1},
                       {"error", 2},
                       {"payload", {{"label", "main"}}},
                       {"__BRELO_INVOKE_KEY__", orvane::testing::kTestInvokeKey}}
            .dump();
    auto* webview = f.h.backend->webview("main");
    for (auto _ : state) {
        f.h.backend->script_message("main", "ipc", message);
        // Cleared each time so the web view's record of evaluated scripts does not grow across
        // iterations and distort later ones.
        webview->evaluated.clear();
    }
    state.counters["calls/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TransportBMessage);

}  // namespace

BENCHMARK_MAIN();
