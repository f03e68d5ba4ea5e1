// Start-up cost of the records store: opening a file of 10,000 records against opening an empty
// one ("addedMs" is the difference; "xEmpty" the ratio).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/kvStore.h"
#include "platform/json.h"

namespace {

namespace fs = std::filesystem;

double nowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

fs::path storeOf(int records) {
    const fs::path dir = fs::temp_directory_path() / ("quillora-bench-records-" + std::to_string(records));
    const fs::path file = dir / "records.db";
    if (fs::exists(file)) return file;
    fs::create_directories(dir);
    plat::KeyValueStore store(file);
    std::vector<std::pair<std::string, plat::Value>> items;
    for (int i = 0; i < records; ++i) {
        // Records as the game writes them: small tables of numbers and strings.
        auto t = plat::Table::list({i, i * 2, i * 3, 0, 0, 0, 0, 0, 0});
        items.emplace_back("record" + std::to_string(i), plat::Value(t));
    }
    if (!items.empty()) store.save(std::move(items));
    return file;
}

// The open alone: the store is let go after the clock stops, as the game keeps it for the run.
double openMs(const fs::path& file) {
    const double t0 = nowMs();
    auto store = std::make_unique<plat::KeyValueStore>(file);
    benchmark::DoNotOptimize(store->isPersistent());
    const double ms = nowMs() - t0;
    store.reset();
    return ms;
}

void BM_OpenRecords(benchmark::State& state) {
    const fs::path empty = storeOf(0), full = storeOf(static_cast<int>(state.range(0)));
    openMs(full);
    openMs(empty);
    double best = 1e9, bestEmpty = 1e9;
    for (auto _ : state) {
        best = std::min(best, openMs(full));
        bestEmpty = std::min(bestEmpty, openMs(empty));
    }
    state.counters["addedMs"] = best - bestEmpty;
    state.counters["xEmpty"] = best / bestEmpty;
}
BENCHMARK(BM_OpenRecords)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
