// Frame costs of the headless renderer and of stepping the schedulers.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "bench/pngFloor.h"
#include "engine/engine.h"

namespace {

eng::EngineOptions fullHd() {
    eng::EngineOptions o;
    o.headless = true;
    o.device = eng::defaultDevice();
    o.device.width = 1080;
    o.device.height = 1920;
    o.resources = std::filesystem::temp_directory_path();
    return o;
}

// Adds n objects, the five kinds in turn, so 500 gives 100 of each. Places come from i alone and
// are the same on each run: i = 12 lands at x = 1164 % 1080 = 84, y = 636.
void addMixedObjects(eng::Group& stage, int n) {
    for (int i = 0; i < n; ++i) {
        const float x = static_cast<float>((i * 97) % 1080), y = static_cast<float>((i * 53) % 1920);
        switch (i % 5) {
        case 0: eng::newRect(stage, x, y, 120, 60)->fill = eng::rgb255(149, 41, 56); break;
        case 1: eng::newRoundedRect(stage, x, y, 160, 80, 20)->fill = eng::rgb255(239, 250, 240); break;
        case 2: eng::newCircle(stage, x, y, 40)->fill = eng::rgb255(205, 55, 100); break;
        case 3: {
            auto r = eng::newRect(stage, x, y, 100, 20);
            // Only i = 3, 8, 13 and so on get here, so the angle runs from 3 to 88 in steps of 5
            // and is never 0: each of these bars is drawn turned.
            r->rotation = static_cast<float>(i % 90);
            break;
        }
        // With i % 5 == 4, i % 20 can only be 4, 9, 14 or 19, so all the texts share four strings.
        default: eng::newText(stage, {.text = "Word " + std::to_string(i % 20), .size = 48, .x = x, .y = y}); break;
        }
    }
}

// Draws an empty stage, the floor for the 500-object frames below.
void BM_BareFrame(benchmark::State& state) {
    eng::Engine engine(fullHd());
    for (auto _ : state) engine.draw();
}
BENCHMARK(BM_BareFrame)->Unit(benchmark::kMillisecond);

void BM_Frame500Objects(benchmark::State& state) {
    eng::Engine engine(fullHd());
    addMixedObjects(engine.stage(), 500);
    engine.draw(); // warm the texture caches, as a running game has
    for (auto _ : state) engine.draw();
}
BENCHMARK(BM_Frame500Objects)->Unit(benchmark::kMillisecond);

void BM_Build500ObjectsAndDraw(benchmark::State& state) {
    eng::Engine engine(fullHd());
    for (auto _ : state) {
        auto g = eng::newGroup(engine.stage());
        addMixedObjects(*g, 500);
        engine.draw();
        // Without this the stage would grow by 500 objects an iteration and later runs would time
        // a larger scene. The removal is part of the measured time.
        g->removeSelf();
    }
}
BENCHMARK(BM_Build500ObjectsAndDraw)->Unit(benchmark::kMillisecond);

// A 1080 x 1920 screenshot of a busy frame, written as tests and scripts write them (the frame is
// drawn already, so this is the writing). Budget: 50 ms. Against libpng at its fastest on the same
// pixels, in wall and process CPU time ("xLibpngWall", "xLibpngCpu"): the game's writer deflates
// on "encodeThreads" threads.
void BM_Screenshot(benchmark::State& state) {
    eng::Engine engine(fullHd());
    addMixedObjects(engine.stage(), 500);
    engine.draw();
    const auto file = std::filesystem::temp_directory_path() / "quillora-bench-shot.png";
    std::vector<pngfloor::Cost> shots;
    for (auto _ : state) {
        const pngfloor::Timer t;
        if (!engine.screenshot(file)) {
            state.SkipWithError("the screenshot was not written");
            break;
        }
        shots.push_back(t.elapsed());
    }
    if (!state.error_occurred()) pngfloor::report(state, shots, file);
    std::error_code ec;
    std::filesystem::remove(file, ec);
}
// The CPU column counts the writer's helper threads too.
BENCHMARK(BM_Screenshot)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_Step1000TweensAndTimers(benchmark::State& state) {
    eng::Engine engine(fullHd());
    eng::Scheduler& s = engine.appSched();
    int fired = 0;
    for (int i = 0; i < 500; ++i) {
        auto r = eng::newRect(engine.stage(), 0, 0, 10, 10);
        // At about 16.7 ms a step, 1e9 ms is some 60 million steps away, so the tweens and timers
        // stay pending and each iteration steps the same 1000 entries.
        s.tween(r, {.x = 1000.f, .alpha = 0.5f, .time = 1e9});
        s.every(1e9, [&fired] { ++fired; });
    }
    for (auto _ : state) engine.stepFrame(eng::Clock::kFrameMs);
    benchmark::DoNotOptimize(fired);
}
BENCHMARK(BM_Step1000TweensAndTimers)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
