// Word-list costs on the hot paths: loading the lists, judging a guess (every filled guess row) and
// dealing a target. Loads of lists 10x and 100x longer than the game's report their time as a
// multiple of the 1x load ("x10", "x100"), and deals from pools of those sizes as a multiple of a
// deal from the 1x pool ("xOne").
// Needs QUILLORA_WORDS_DIR (the resources/words folder), links qround and benchmark::benchmark.

#include "round/seededRandom.h"
#include "round/wordLists.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace qround;
namespace fs = std::filesystem;

const fs::path kWords = QUILLORA_WORDS_DIR;

double nowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The two main lists, `times` as long: every copy after the first shifts each letter by the copy's
// number, so the words stay five letters of one case and mostly differ from each other.
fs::path scaledLists(int times) {
    const fs::path dir = fs::temp_directory_path() / ("quillora-bench-words-x" + std::to_string(times));
    if (fs::exists(dir / gameDictionaryFile)) return dir;
    fs::create_directories(dir);
    for (auto name : {fiveWordListFile, gameDictionaryFile}) {
        const std::vector<std::string> words = readWordFile(kWords / name);
        std::ofstream out(dir / name, std::ios::binary);
        for (int c = 0; c < times; ++c)
            for (std::string w : words) {
                for (char& ch : w) {
                    const char base = (ch >= 'a' && ch <= 'z') ? 'a' : 'A';
                    ch = static_cast<char>(base + (ch - base + c) % 26);
                }
                out << w << '\n';
            }
    }
    return dir;
}

// Both main lists read and indexed from their files, as the first game screen of a run does.
double loadOnceMs(const fs::path& dir) {
    const double t0 = nowMs();
    WordList dict = readWordList(dir / fiveWordListFile);
    WordList game = readWordList(dir / gameDictionaryFile);
    benchmark::DoNotOptimize(dict.size() + game.size());
    return nowMs() - t0;
}

// A run loads its lists once, with nothing of them in the processor's caches: every load here
// starts so, whatever its size, after a pass over a buffer larger than the last cache.
void evictCaches() {
    static std::vector<unsigned char> junk(std::size_t{96} << 20);
    for (std::size_t i = 0; i < junk.size(); i += 64) junk[i] = static_cast<unsigned char>(junk[i] + 1);
    benchmark::ClobberMemory();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Loads of the lists 1x, 10x and 100x as long, taken in turn so a busy moment falls on every size
// alike, each from cold caches; "msN" is the median load of N times the lists, "xN" its multiple
// of the 1x median.
void BM_LoadLists(benchmark::State& state) {
    const int sizes[] = {1, 10, 100};
    std::map<int, fs::path> dirs;
    std::map<int, std::vector<double>> ms;
    for (int n : sizes) loadOnceMs(dirs[n] = scaledLists(n));  // files written and read once
    for (auto _ : state)
        for (int n : sizes) {
            evictCaches();
            ms[n].push_back(loadOnceMs(dirs[n]));
        }
    const double one = median(ms[1]);
    for (int n : sizes) {
        state.counters["ms" + std::to_string(n)] = median(ms[n]);
        if (n > 1) state.counters[std::string("x").append(std::to_string(n))] = median(ms[n]) / one;
    }
}
BENCHMARK(BM_LoadLists)->Unit(benchmark::kMillisecond)->Iterations(21);

// What a game screen's entry costs for its lists after the first: they are shared for the run.
void BM_ListsAtScreenEntry(benchmark::State& state) {
    for (auto _ : state) {
        WordList dict = buildDictionary(kWords);
        WordPool pool(buildGameDictionary(kWords).words());
        benchmark::DoNotOptimize(dict.size() + pool.size());
    }
}
BENCHMARK(BM_ListsAtScreenEntry)->Unit(benchmark::kMicrosecond);

void BM_JudgeGuess(benchmark::State& state) {
    const WordList dict = buildDictionary(kWords);
    const WordPool pool(buildGameDictionary(kWords).words());
    // Half real words, half misses, so both outcomes are measured.
    std::vector<std::string> guesses;
    std::mt19937 rng(1);
    for (std::size_t i = 0; i < 512; ++i) {
        if (i % 2 == 0) {
            guesses.push_back(pool.at(rng() % pool.size()));
        } else {
            std::string w(5, 'a');
            for (char& c : w) c = static_cast<char>('a' + rng() % 26);
            guesses.push_back(w);
        }
    }
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string& g = guesses[i++ % guesses.size()];
        benchmark::DoNotOptimize(isValidGuess(g, "crane", pool, dict));
    }
}
BENCHMARK(BM_JudgeGuess);

// Nanoseconds a deal of a pool of the game list `times` as long, over its first tenth of deals.
double dealNs(int times, int deals) {
    const std::vector<std::string> words = readWordFile(scaledLists(times) / gameDictionaryFile);
    WordPool pool(words);
    SeededGenerator gen(20240503);
    const double t0 = nowMs();
    for (int d = 0; d < deals; ++d) {
        const int i = gen.random(1, static_cast<int>(pool.size()));
        benchmark::DoNotOptimize(pool.take(static_cast<std::size_t>(i - 1)));
    }
    return (nowMs() - t0) * 1e6 / deals;
}

void BM_DealFromPool(benchmark::State& state) {
    const int times = static_cast<int>(state.range(0));
    double ns = 0;
    for (auto _ : state) ns = dealNs(times, 200);
    state.counters["nsPerDeal"] = ns;
    state.counters["xOne"] = ns / dealNs(1, 200);
}
BENCHMARK(BM_DealFromPool)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
