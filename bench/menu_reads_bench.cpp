// Menu commands against the size of the caller's resource table and of the menu: reading a
// submenu of 5,000 items with 0 to 100,000 images open beside it should cost the same, and
// installing a menu bar time in proportion to its items.
#include <benchmark/benchmark.h>

#include <string>

#include "host/headless/headless_backend.hpp"
#include "shell/services/image.hpp"
#include "shell/services/menu_service.hpp"
#include "support/headless_app.hpp"
#include "support/service_call.hpp"

namespace {

using namespace orvane;
using nlohmann::json;

const shell::DefaultMenuSource kSource{"Orvane", "2.6.0", std::nullopt, std::nullopt};

// The menu service of an application with the window "main", and `images` images in the
// resource table of its web view.
struct MenuBench {
    explicit MenuBench(int64_t images) {
        std::vector<host::WindowAttributes> windows(1);
        windows[0].label = "main";
        h.app->set_configured_windows(windows);
        h.app->add_service(menus);
        h.app->run(nullptr);
        (void)menus->setup(*h.app, "");
        auto table = tables->table("main");
        for (int64_t i = 0; i < images; ++i)
            table->add(*shell::Image::from_rgba(std::string(4, '\0'), 1, 1));
    }

    json value(const std::string& command, const json& body) {
        auto outcome = testing::call_service(*h.app, *menus, {command, body});
        if (outcome.replies.size() != 1 || outcome.replies[0].kind != host::Reply::Kind::Json)
            return nullptr;
        return json::parse(outcome.replies[0].data);
    }

    // A new menu or submenu of `count` plain items; its resource id.
    uint32_t make(const std::string& kind, int64_t count) {
        json items = json::array();
        for (int64_t i = 0; i < count; ++i)
            items.push_back({{"text", "item " + std::to_string(i)}});
        auto pair = value(
            "new", {{"kind", kind}, {"options", {{"items", items}}}, {"handler", "__CHANNEL__:1"}});
        return pair.is_array() ? pair[0].get<uint32_t>() : 0;
    }

    testing::HeadlessApp h;
    std::shared_ptr<shell::ResourceTables> tables = std::make_shared<shell::ResourceTables>();
    std::shared_ptr<shell::MenuService> menus = std::make_shared<shell::MenuService>(
        tables, std::make_shared<shell::ChannelDataQueues>(), kSource);
};

// "items" of a submenu of 5,000 items; the argument is the number of images open.
void BM_ItemsOfASubmenuBesideImages(benchmark::State& state) {
    MenuBench bench(state.range(0));
    json args = {{"rid", bench.make("Submenu", 5000)}, {"kind", "Submenu"}};
    if (bench.value("items", args).size() != 5000) state.SkipWithError("items failed");
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.value("items", args));
}
BENCHMARK(BM_ItemsOfASubmenuBesideImages)
    ->Arg(0)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

// set_as_app_menu of a menu of N items, each time in turn with another menu of N items.
void BM_InstallAMenuBarOfNItems(benchmark::State& state) {
    MenuBench bench(0);
    json menus[] = {{{"rid", bench.make("Menu", state.range(0))}},
                    {{"rid", bench.make("Menu", state.range(0))}}};
    int turn = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.value("set_as_app_menu", menus[turn++ % 2]));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_InstallAMenuBarOfNItems)
    ->RangeMultiplier(4)
    ->Range(64, 8192)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

// id_or_add of an object already held, with N others in the table.
void BM_IdOfAHeldResource(benchmark::State& state) {
    shell::ResourceTable table;
    for (int64_t i = 0; i < state.range(0); ++i)
        table.add(*shell::Image::from_rgba(std::string(4, '\0'), 1, 1));
    std::shared_ptr<shell::Resource> held = *shell::Image::from_rgba(std::string(4, '\0'), 1, 1);
    table.add(held);
    for (auto _ : state)
        benchmark::DoNotOptimize(table.id_or_add(held));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_IdOfAHeldResource)->RangeMultiplier(10)->Range(100, 100000)->Complexity();

}  // namespace

BENCHMARK_MAIN();
