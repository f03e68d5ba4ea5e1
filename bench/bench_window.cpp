// The game in a window, beside a bare SDL window of the same size and renderer (bare_window),
// under an X server: Xvfb is started here when there is no display, and the figures are skipped,
// saying so, when none can be had.
// - BM_WindowStartUp: the game's process from its start to its first frame shown, and its memory
//   once its main menu shows, against the bare window's ("xBare", "addedRssMiB"); medians of
//   runs taken in turn.
// - BM_WindowScreen/<screen>: each screen entered in a fresh game, as a player gets there; the
//   longest frame from the tap or scene change that enters it until it has settled ("enterWorstMs",
//   two refreshes are 33.4 ms), then the steady CPU a frame once it shows, against the bare window's
//   ("steadyXBareWindow").
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/driver.h"
#include "engine/engine.h"
#include "main.h"
#include "bench/benchScreens.h"
#include "platform/fonts.h"
#include "platform/json.h"
#include "platform/kvStore.h"
#include "platform/services.h"
#include "scripts/registry.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1080, kHeight = 1920;

double clockMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

fs::path scratchDir(const char* what) {
    std::string tmpl = (fs::temp_directory_path() / (std::string("quillora-bench-") + what + "-XXXXXX")).string();
    return mkdtemp(tmpl.data()) ? fs::path(tmpl) : fs::path();
}

// An X server for the run: the one in DISPLAY, or an Xvfb of our own, large enough that a
// 1080 x 1920 window is shown unscaled.
class XServer {
public:
    bool start() {
        if (const char* d = std::getenv("DISPLAY"); d && *d) return true;
        int fds[2];
        if (pipe(fds) != 0) return false;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x2200x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (pid_ < 0) return false;
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&p, 1, 5000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return false;
        setenv("DISPLAY", (":" + number).c_str(), 1);
        return true;
    }
    ~XServer() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }

private:
    pid_t pid_ = 0;
};

// A program run until it has shown `frames` frames (its log has that many lines) or the time is
// up; then its memory is read and it is asked to quit.
struct Watched {
    double visibleMs = -1;  // from the start of the process to its first frame shown
    double rssMiB = 0;
    double cpuMsPerFrame = 0;  // over its last frames
    double worstMs = 0;        // the longest time between two frames shown
    bool ok = false;
};

std::vector<std::pair<double, double>> readLog(const fs::path& log) {
    std::vector<std::pair<double, double>> out;
    std::ifstream in(log);
    double mono = 0, cpu = 0;
    while (in >> mono >> cpu) out.emplace_back(mono, cpu);
    return out;
}

Watched watch(const std::vector<std::string>& args, const fs::path& log, size_t frames) {
    Watched w;
    std::error_code ec;
    fs::remove(log, ec);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const double t0 = clockMs(CLOCK_MONOTONIC);
    const pid_t pid = fork();
    if (pid == 0) {
        // Quiet: the game's own notes (no sound device here) are not the benchmark's output.
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (pid < 0) return w;
    std::vector<std::pair<double, double>> seen;
    while (clockMs(CLOCK_MONOTONIC) - t0 < 20000) {
        usleep(2000);
        seen = readLog(log);
        if (seen.size() >= frames) {
            std::ifstream status("/proc/" + std::to_string(pid) + "/status");
            for (std::string line; std::getline(status, line);)
                if (line.rfind("VmRSS:", 0) == 0) w.rssMiB = std::atof(line.c_str() + 6) / 1024.0;
            w.ok = true;
            break;
        }
        if (waitpid(pid, nullptr, WNOHANG) == pid) return w;  // it ended by itself
    }
    kill(pid, SIGTERM);
    for (int i = 0; i < 200 && waitpid(pid, nullptr, WNOHANG) == 0; ++i) usleep(10000);
    if (waitpid(pid, nullptr, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    if (!seen.empty()) w.visibleMs = seen.front().first - t0;
    for (size_t i = 1; i < seen.size(); ++i) w.worstMs = std::max(w.worstMs, seen[i].first - seen[i - 1].first);
    if (seen.size() > 40) {
        const auto& a = seen[seen.size() - 31];
        const auto& b = seen.back();
        w.cpuMsPerFrame = (b.second - a.second) / 30.0;
    }
    fs::remove(log, ec);
    return w;
}

std::vector<std::string> bareArgs(const fs::path& log, int width = kWidth, int height = kHeight, bool textured = false) {
    std::vector<std::string> out = {QUILLORA_BARE_WINDOW_EXE, log.string(), std::to_string(width), std::to_string(height)};
    if (textured) out.emplace_back("textured");
    return out;
}

// A returning player's data folder: the main menu opens, not the tutorial.
fs::path returningPlayer() {
    const fs::path dir = scratchDir("window-data");
    plat::KeyValueStore store(dir / "records.db");
    store.save("statTable", plat::Value(plat::Table::list({0, 0, 0, 0, 0, 0, 0, 0, 0})));
    return dir;
}

// The game as a player starts it (sound included), on the phone of `width` pixels across.
std::vector<std::string> gameArgs(const fs::path& data, const fs::path& log, int width = kWidth) {
    return {QUILLORA_GAME_EXE, "--device", width == 540 ? "android-540x960" : "android-1080x1920", "--data-dir",
            data.string(), "--present-log", log.string()};
}

// The bare window's CPU a frame, once for the run.
double bareCpuMsPerFrame() {
    static const double ms = [] {
        const fs::path log = fs::temp_directory_path() / "quillora-bench-bare-frames.log";
        std::vector<double> runs;
        for (int i = 0; i < 3; ++i) runs.push_back(watch(bareArgs(log), log, 200).cpuMsPerFrame);
        return median(runs);
    }();
    return ms;
}

// Args: the phone's width, 540 (the game's default) or 1080; 1 for a first run (an empty data
// folder each time: the tutorial opens and the records are made), 0 for a returning player.
void BM_WindowStartUp(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = width * 16 / 9;
    const bool firstRun = state.range(1) != 0;
    const fs::path data = firstRun ? scratchDir("window-data") : returningPlayer();
    const fs::path log = fs::temp_directory_path() / "quillora-bench-startup.log";
    // Once each first: the files are then in the page cache for both, and the game's records made.
    watch(bareArgs(log, width, height), log, 5);
    watch(gameArgs(data, log, width), log, 5);
    std::vector<double> bare, game, bareRss, texturedRss, gameRss, gameWorst;
    for (auto _ : state) {
        if (firstRun) {
            std::error_code ec;
            for (const auto& f : fs::directory_iterator(data, ec)) fs::remove_all(f.path(), ec);
        }
        // The main menu shows after the start's fade: memory is read a second and a half in.
        const Watched b = watch(bareArgs(log, width, height), log, 90);
        const Watched t = watch(bareArgs(log, width, height, true), log, 90);
        const Watched g = watch(gameArgs(data, log, width), log, 90);
        if (!b.ok || !t.ok || !g.ok) {
            state.SkipWithError("a window did not show its frames");
            break;
        }
        bare.push_back(b.visibleMs);
        game.push_back(g.visibleMs);
        bareRss.push_back(b.rssMiB);
        texturedRss.push_back(t.rssMiB);
        gameRss.push_back(g.rssMiB);
        gameWorst.push_back(g.worstMs);
    }
    std::error_code ec;
    fs::remove_all(data, ec);
    state.counters["bareMs"] = median(bare);
    state.counters["gameMs"] = median(game);
    state.counters["xBare"] = median(bare) > 0 ? median(game) / median(bare) : 0;
    // The longest frame of the start, its set-up and the first screen's fade in, median and worst
    // of the runs (two refreshes are 33.4 ms).
    state.counters["startWorstMs"] = median(gameWorst);
    state.counters["startWorstOfRunsMs"] = gameWorst.empty() ? 0 : *std::max_element(gameWorst.begin(), gameWorst.end());
    state.counters["bareRssMiB"] = median(bareRss);
    state.counters["gameRssMiB"] = median(gameRss);
    state.counters["addedRssMiB"] = median(gameRss) - median(bareRss);
    // A bare window that draws a picture through a frame texture, as the game's does: what the
    // GL driver itself takes to draw pictures at all.
    state.counters["texturedRssMiB"] = median(texturedRss);
    state.counters["addedOverTexturedMiB"] = median(gameRss) - median(texturedRss);
}

// The game in this process, in a window, driven by the scripted driver's commands; `wait` lets
// real frames go by.
class WindowGame {
public:
    bool open() {
        dir_ = returningPlayer();
        eng::EngineOptions o = benchscreens::fullHd(false);
        engine_ = std::make_unique<eng::Engine>(o);
        engine_->onPresent([this] { frames_.emplace_back(clockMs(CLOCK_MONOTONIC), clockMs(CLOCK_PROCESS_CPUTIME_ID)); });
        if (!engine_->openWindow()) return false;
        plat::ServicesOptions so;
        so.dataDir = dir_;
        so.mute = true;
        so.seed = 1;
        // Set up in steps, as the game's window does.
        engine_->runSteps(quill::setUpSteps(*engine_, so, services_, app_), 8.0);
        driver_ = std::make_unique<eng::Driver>(*engine_);
        services_->addDriverCommands(*driver_);
        return true;
    }
    ~WindowGame() {
        driver_.reset();
        app_.reset();
        services_.reset();
        engine_.reset();
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    // Real frames for ms of time.
    void frames(double ms) {
        const double until = clockMs(CLOCK_MONOTONIC) + ms;
        while (clockMs(CLOCK_MONOTONIC) < until && engine_->windowFrame()) {
        }
    }
    // Runs the script; the frames shown after its last command that is not a wait or a check are
    // `entered` on. The first failure, or "".
    std::string play(const std::string& lines, size_t& entered) {
        std::istringstream in(lines);
        std::ostringstream out;
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("wait ", 0) == 0) {
                frames(std::atof(line.c_str() + 5));
                continue;
            }
            if (line.rfind("expect", 0) != 0) entered = frames_.size();
            if (std::string err = driver_->run(line, out); !err.empty()) return line + ": " + err;
        }
        return "";
    }
    const std::vector<std::pair<double, double>>& shown() const { return frames_; }

private:
    fs::path dir_;
    std::unique_ptr<eng::Engine> engine_;
    std::optional<plat::Services> services_;
    std::optional<quill::App> app_;
    std::unique_ptr<eng::Driver> driver_;
    std::vector<std::pair<double, double>> frames_;  // monotonic and CPU ms at each present
};

using benchscreens::screens;

void windowScreen(benchmark::State& state, const std::string& lines) {
    double worst = 0, cpu = 0;
    for (auto _ : state) {
        WindowGame game;
        if (!game.open()) {
            state.SkipWithError("no window could be opened");
            return;
        }
        size_t entered = 0;
        if (std::string err = game.play(lines, entered); !err.empty()) {
            state.SkipWithError(err.c_str());
            return;
        }
        const auto& f = game.shown();
        for (size_t i = std::max<size_t>(entered, 1); i < f.size(); ++i) worst = std::max(worst, f[i].first - f[i - 1].first);
        // Two seconds on the screen as it plays.
        const size_t from = f.size();
        game.frames(2000);
        const auto& g = game.shown();
        if (g.size() > from + 10) cpu = (g.back().second - g[from].second) / double(g.size() - 1 - from);
    }
    state.counters["enterWorstMs"] = worst;
    state.counters["steadyCpuMsPerFrame"] = cpu;
    state.counters["steadyXBareWindow"] = bareCpuMsPerFrame() > 0 ? cpu / bareCpuMsPerFrame() : 0;
}

void BM_WindowBare(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(bareCpuMsPerFrame());
    state.counters["cpuMsPerFrame"] = bareCpuMsPerFrame();
}

void registerAll() {
    benchmark::RegisterBenchmark("BM_WindowBare", BM_WindowBare)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_WindowStartUp", BM_WindowStartUp)
        ->Args({540, 0})
        ->Args({1080, 0})
        ->Args({1080, 1})
        ->Iterations(7)
        ->Unit(benchmark::kMillisecond);
    for (const auto& c : screens()) {
        const std::string lines = c.lines;
        benchmark::RegisterBenchmark((std::string("BM_WindowScreen/") + c.name).c_str(),
                                     [lines](benchmark::State& s) { windowScreen(s, lines); })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char** argv) {
    XServer x;
    if (!x.start()) {
        std::printf("bench_window: skipped, no X server (DISPLAY is unset and Xvfb could not be started; "
                    "install xvfb for the window figures)\n");
        return 0;
    }
    registerAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
