// Word-list costs on the hot paths: loading both main lists (every game-scene
// entry), judging a guess (every filled guess row) and dealing a target.
// Needs QUILLORA_WORDS_DIR (the resources/words folder), links qround and
// benchmark::benchmark_main.

#include "round/seededRandom.h"
#include "round/wordLists.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

using namespace qround;

const std::filesystem::path kWords = QUILLORA_WORDS_DIR;

void BM_LoadMainLists(benchmark::State& state) {
    for (auto _ : state) {
        WordList dict = buildDictionary(kWords);
        WordPool pool(buildGameDictionary(kWords).words());
        benchmark::DoNotOptimize(dict.size() + pool.size());
    }
}
BENCHMARK(BM_LoadMainLists)->Unit(benchmark::kMicrosecond);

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

void BM_DealFromPool(benchmark::State& state) {
    const std::vector<std::string> words = buildGameDictionary(kWords).words();
    WordPool pool(words);
    SeededGenerator gen(20240503);
    for (auto _ : state) {
        if (pool.empty()) {
            state.PauseTiming();
            pool = WordPool(words);
            state.ResumeTiming();
        }
        const int i = gen.random(1, static_cast<int>(pool.size()));
        benchmark::DoNotOptimize(pool.take(static_cast<std::size_t>(i - 1)));
    }
}
BENCHMARK(BM_DealFromPool);

} // namespace
