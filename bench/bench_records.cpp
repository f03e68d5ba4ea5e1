// Start-up cost of the records store: opening a file of 10,000 records and reading the records the
// game reads at start, against the same on a store of those records alone. "addedMs" is the median
// difference over the runs, "worstAddedMs" the largest, "xEmpty" the ratio of the medians.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/kvStore.h"
#include "platform/json.h"

namespace {

namespace fs = std::filesystem;

double nowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// What start-up reads (the records' own checks), stored in both files.
const char* const kStartKeys[] = {"statTable", "achTable", "themeTable", "avatarTable", "settingsTable",
                                   "goalSaveTable", "operativeLetters", "myScreenShots"};

fs::path storeOf(int records) {
    const fs::path dir = fs::temp_directory_path() / ("quillora-bench-records-" + std::to_string(records));
    const fs::path file = dir / "records.db";
    if (fs::exists(file)) return file;
    fs::create_directories(dir);
    plat::KeyValueStore store(file);
    std::vector<std::pair<std::string, plat::Value>> items;
    for (const char* key : kStartKeys) items.emplace_back(key, plat::Value(plat::Table::list({0, 1, 2, 3, 4, 5, 6, 7, 8})));
    for (int i = 0; i < records; ++i) {
        // Records as the game writes them: small tables of numbers and strings.
        auto t = plat::Table::list({i, i * 2, i * 3, 0, 0, 0, 0, 0, 0});
        items.emplace_back("record" + std::to_string(i), plat::Value(t));
    }
    store.save(std::move(items));
    return file;
}

// The open and the start-up's reads; the store is let go after the clock stops, as the game keeps
// it for the run.
double openMs(const fs::path& file) {
    const double t0 = nowMs();
    auto store = std::make_unique<plat::KeyValueStore>(file);
    for (const char* key : kStartKeys) benchmark::DoNotOptimize(store->table(key));
    const double ms = nowMs() - t0;
    store.reset();
    return ms;
}

void BM_OpenRecords(benchmark::State& state) {
    const fs::path empty = storeOf(0), full = storeOf(static_cast<int>(state.range(0)));
    openMs(full);
    openMs(empty);
    std::vector<double> added, fulls, empties;
    for (auto _ : state) {
        const double f = openMs(full), e = openMs(empty);
        fulls.push_back(f);
        empties.push_back(e);
        added.push_back(f - e);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["addedMs"] = median(added);
    state.counters["worstAddedMs"] = *std::max_element(added.begin(), added.end());
    state.counters["xEmpty"] = median(fulls) / median(empties);
}
BENCHMARK(BM_OpenRecords)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

BENCHMARK_MAIN();
