// The cost of drawing each real screen at 1080 x 1920 in software, beside the bare clear of the same
// frame: every screen reports its frame time as a multiple of that floor ("xBare").
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "engine/driver.h"
#include "engine/engine.h"
#include "main.h"
#include "platform/fonts.h"
#include "platform/json.h"
#include "platform/services.h"
#include "scripts/sceneTable.h"

namespace {

namespace fs = std::filesystem;

eng::EngineOptions fullHd() {
    eng::EngineOptions o;
    o.headless = true;
    if (const eng::Device* d = eng::findDevice("android-1080x1920")) o.device = *d;
    o.device.width = 1080;
    o.device.height = 1920;
    o.resources = QUILLORA_RES_DIR;
    int64_t start = 0;
    eng::Clock::parseLocal("2024-05-03T09:00:00", 0, start);
    o.clock = eng::Clock(start, 0);
    o.fontResolver = [](const std::string& f) { return plat::resolveFont(f); };
    o.fontScale = [](const std::string& f) { return plat::fontSizeScale(f); };
    return o;
}

// Milliseconds of one bare frame (the clear of an empty 1080 x 1920 stage), measured once.
double bareFrameMs() {
    static const double ms = [] {
        eng::Engine engine(fullHd());
        engine.draw();
        double best = 1e9;  // the quickest of a few batches, so a busy moment does not skew it
        for (int batch = 0; batch < 10; ++batch) {
            const int n = 100;
            const Uint64 t0 = SDL_GetPerformanceCounter();
            for (int i = 0; i < n; ++i) engine.draw();
            const Uint64 t1 = SDL_GetPerformanceCounter();
            best = std::min(best, double(t1 - t0) * 1000.0 / double(SDL_GetPerformanceFrequency()) / n);
        }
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

double nowMs() { return double(SDL_GetPerformanceCounter()) * 1000.0 / double(SDL_GetPerformanceFrequency()); }

// Draws frames of the engine's current screen; "xBare" is one frame as a multiple of the bare frame.
void drawFrames(benchmark::State& state, eng::Engine& engine) {
    engine.draw();  // warm the texture caches, as a running game has
    const double t0 = nowMs();
    for (auto _ : state) engine.draw();
    const double perFrame = (nowMs() - t0) / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["xBare"] = perFrame / bareFrameMs();
}

void drawScreen(benchmark::State& state, const std::string& lines) {
    Game game;
    if (std::string err = game.run(lines); !err.empty()) {
        state.SkipWithError(err.c_str());
        return;
    }
    drawFrames(state, game.engine());
}

void BM_BareFrame(benchmark::State& state) {
    eng::Engine engine(fullHd());
    drawFrames(state, engine);
}
BENCHMARK(BM_BareFrame)->Unit(benchmark::kMillisecond);

void BM_MainMenu(benchmark::State& state) { drawScreen(state, "wait 1500\nexpect-scene scripts.mainMenu"); }
BENCHMARK(BM_MainMenu)->Unit(benchmark::kMillisecond);

void BM_PlayMenu(benchmark::State& state) {
    drawScreen(state, "wait 1500\ntap name:playButton\nwait 1000\nexpect-scene scripts.playMenu");
}
BENCHMARK(BM_PlayMenu)->Unit(benchmark::kMillisecond);

void BM_RoundWithBank(benchmark::State& state) {
    drawScreen(state, "wait 1500\ngoto scripts.timeAttack fade\nwait 1500\nexpect-scene scripts.timeAttack");
}
BENCHMARK(BM_RoundWithBank)->Unit(benchmark::kMillisecond);

void BM_ResultsOverlay(benchmark::State& state) {
    drawScreen(state, "wait 1500\ngoto scripts.timeAttack fade\nwait 1500\ntap name:xButton\nwait 1500\nexpect Play Again");
}
BENCHMARK(BM_ResultsOverlay)->Unit(benchmark::kMillisecond);

// A screenshot of a real screen, as a test or script takes it: the frame is drawn, then written.
// Budget: 50 ms.
void shotScreen(benchmark::State& state, const std::string& lines) {
    Game game;
    if (std::string err = game.run(lines); !err.empty()) {
        state.SkipWithError(err.c_str());
        return;
    }
    const auto file = fs::temp_directory_path() / "quillora-bench-screen.png";
    for (auto _ : state)
        if (!game.engine().screenshot(file)) state.SkipWithError("the screenshot was not written");
    std::error_code ec;
    state.counters["bytes"] = static_cast<double>(fs::file_size(file, ec));
    fs::remove(file, ec);
}

void BM_ShotPlayMenu(benchmark::State& state) {
    shotScreen(state, "wait 1500\ntap name:playButton\nwait 1000\nexpect-scene scripts.playMenu");
}
BENCHMARK(BM_ShotPlayMenu)->Unit(benchmark::kMillisecond);

void BM_ShotResultsOverlay(benchmark::State& state) {
    shotScreen(state, "wait 1500\ngoto scripts.timeAttack fade\nwait 1500\ntap name:xButton\nwait 1500\nexpect Play Again");
}
BENCHMARK(BM_ShotResultsOverlay)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
