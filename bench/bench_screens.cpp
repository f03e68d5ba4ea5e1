// The cost of drawing each real screen at 1080 x 1920 in software, beside a bare SDL frame (clear and
// present of the same size, no engine), as a multiple of that floor:
// - BM_Screen: the steady frame once the screen is in ("steadyXBare"), a 1/60 s step of the game and
//   its draw, so animations run as on a device; only what changed is drawn again, so a still screen
//   costs little.
// - BM_FirstFrame: the first frame after the screen was entered ("firstFrameXBare"), which draws it
//   whole.
// - BM_Shot: a screenshot against libpng at its fastest writing the same pixels, in wall time and in
//   the process's CPU time ("xLibpngWall", "xLibpngCpu"; the game's writer deflates on
//   "encodeThreads" threads).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/driver.h"
#include "engine/engine.h"
#include "main.h"
#include "bench/benchScreens.h"
#include "bench/pngFloor.h"
#include "platform/fonts.h"
#include "platform/json.h"
#include "platform/services.h"
#include "scripts/registry.h"

namespace {

namespace fs = std::filesystem;

eng::EngineOptions fullHd() { return benchscreens::fullHd(true); }

double nowMs() { return double(SDL_GetPerformanceCounter()) * 1000.0 / double(SDL_GetPerformanceFrequency()); }

// Milliseconds of one bare SDL frame: a software renderer's clear and present of 1080 x 1920,
// measured once, the quickest of a few batches so a busy moment does not skew it.
double bareFrameMs() {
    static const double ms = [] {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
        double best = 1e9;
        for (int batch = 0; batch < 10; ++batch) {
            const int n = 100;
            const double t0 = nowMs();
            for (int i = 0; i < n; ++i) {
                SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
                SDL_RenderClear(r);
                SDL_RenderPresent(r);
            }
            best = std::min(best, (nowMs() - t0) / n);
        }
        SDL_DestroyRenderer(r);
        SDL_FreeSurface(s);
        return best;
    }();
    return ms;
}

// A returning player's game on a scratch data folder, driven to one screen.
class Game {
public:
    Game() {
        std::string tmpl = (fs::temp_directory_path() / "quillora-bench-XXXXXX").string();
        if (mkdtemp(tmpl.data())) dir_ = tmpl;
        engine_ = std::make_unique<eng::Engine>(fullHd());
        plat::ServicesOptions so;
        so.dataDir = dir_;
        so.mute = true;
        so.seed = 1;
        services_ = std::make_unique<plat::Services>(*engine_, so);
        services_->store().save("statTable", plat::Value(plat::Table::list({0, 0, 0, 0, 0, 0, 0, 0, 0})));
        app_ = std::make_unique<quill::App>(*engine_, *services_);
        quill::registerScenes(*app_);
        app_->start();
        driver_ = std::make_unique<eng::Driver>(*engine_);
        services_->addDriverCommands(*driver_);
    }
    ~Game() {
        driver_.reset();
        app_.reset();
        services_.reset();
        engine_.reset();
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    // Runs the lines; the first failure, or "".
    std::string run(const std::string& lines) {
        std::istringstream in(lines);
        std::ostringstream out;
        for (std::string line; std::getline(in, line);)
            if (std::string err = driver_->run(line, out); !err.empty()) return line + ": " + err;
        return "";
    }
    eng::Engine& engine() { return *engine_; }

private:
    fs::path dir_;
    std::unique_ptr<eng::Engine> engine_;
    std::unique_ptr<plat::Services> services_;
    std::unique_ptr<quill::App> app_;
    std::unique_ptr<eng::Driver> driver_;
};

// Frames of the engine's current screen once it is in, each a 1/60 s step and its draw;
// "steadyXBare" is one frame as a multiple of the bare frame. A few seconds of play, so the screen
// stays the same screen.
void drawFrames(benchmark::State& state, eng::Engine& engine) {
    engine.draw();  // the first frame is timed apart (BM_FirstFrame)
    const double t0 = nowMs();
    for (auto _ : state) {
        engine.advance(eng::Clock::kFrameMs);
        engine.draw();
    }
    const double perFrame = (nowMs() - t0) / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["steadyXBare"] = perFrame / bareFrameMs();
}

void drawScreen(benchmark::State& state, const std::string& lines) {
    Game game;
    if (std::string err = game.run(lines); !err.empty()) {
        state.SkipWithError(err.c_str());
        return;
    }
    drawFrames(state, game.engine());
}

using benchscreens::kToPlayMenu;
using benchscreens::kToResults;
using benchscreens::screens;

void BM_BareFrame(benchmark::State& state) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
    for (auto _ : state) {
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        SDL_RenderPresent(r);
    }
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(s);
    state.counters["ms"] = bareFrameMs();
}
BENCHMARK(BM_BareFrame)->Unit(benchmark::kMillisecond);

// The first frame after a screen was entered, its pictures decoded while the change ran (as in a
// window; headless nothing else is drawn in between), as a multiple of the bare frame
// ("firstFrameXBare", the mean of the runs). One game per run.
void firstFrame(benchmark::State& state, const std::string& lines) {
    double total = 0, worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto game = std::make_unique<Game>();
        const std::string err = game->run(lines);
        state.ResumeTiming();
        if (!err.empty()) {
            state.SkipWithError(err.c_str());
            return;
        }
        const double t0 = nowMs();
        game->engine().draw();
        const double ms = nowMs() - t0;
        total += ms;
        worst = std::max(worst, ms);
        state.PauseTiming();
        game.reset();
        state.ResumeTiming();
    }
    state.counters["firstFrameXBare"] = total / double(state.iterations()) / bareFrameMs();
    state.counters["firstFrameWorstMs"] = worst;
}

// A screenshot of a real screen, as a test or script takes it: the frame is drawn, then written.
// The medians of the shots in wall and process CPU time, against libpng's on the last shot's pixels.
void shotScreen(benchmark::State& state, const std::string& lines) {
    Game game;
    if (std::string err = game.run(lines); !err.empty()) {
        state.SkipWithError(err.c_str());
        return;
    }
    const auto file = fs::temp_directory_path() / "quillora-bench-screen.png";
    std::vector<pngfloor::Cost> shots;
    for (auto _ : state) {
        const pngfloor::Timer t;
        if (!game.engine().screenshot(file)) {
            state.SkipWithError("the screenshot was not written");
            break;
        }
        shots.push_back(t.elapsed());
        // A frame of the game between shots, as a script's wait gives.
        state.PauseTiming();
        game.engine().advance(eng::Clock::kFrameMs);
        state.ResumeTiming();
    }
    if (!state.error_occurred()) pngfloor::report(state, shots, file);
    std::error_code ec;
    fs::remove(file, ec);
}

void registerAll() {
    for (const auto& c : screens()) {
        const std::string lines = c.lines;
        benchmark::RegisterBenchmark((std::string("BM_Screen/") + c.name).c_str(),
                                     [lines](benchmark::State& s) { drawScreen(s, lines); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(300);
    }
    for (const auto& c : screens()) {
        const std::string lines = c.lines;
        benchmark::RegisterBenchmark((std::string("BM_FirstFrame/") + c.name).c_str(),
                                     [lines](benchmark::State& s) { firstFrame(s, lines); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    // The CPU column counts the writer's helper threads too.
    benchmark::RegisterBenchmark("BM_Shot/PlayMenu", [](benchmark::State& s) { shotScreen(s, kToPlayMenu); })
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime();
    benchmark::RegisterBenchmark("BM_Shot/ResultsOverlay", [](benchmark::State& s) { shotScreen(s, kToResults); })
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime();
}

} // namespace

int main(int argc, char** argv) {
    registerAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
