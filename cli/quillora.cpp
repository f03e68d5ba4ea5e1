// The game's executable: a window, or headless under the scripted driver.
#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "engine/driver.h"
#include "engine/engine.h"
#include "main.h"
#include "scripts/playMenu.h"
#include "scripts/registry.h"
#include "platform/fonts.h"
#include "platform/services.h"

namespace {

const char* kUsage = R"(usage: quillora [options]
  --headless               no window: offscreen drawing, a virtual clock the script advances
  --script FILE            run driver commands from FILE ("-" reads standard input as it arrives)
  --device NAME            device preset (see --list-devices); default android-540x960
  --size WxH               override the preset's screen size
  --store google|apple|amazon   override the preset's target store
  --list-devices           list the device presets and exit
  --data-dir DIR           where the records live (default: the user's data folder)
  --res DIR                the resource folder (default: res beside the executable)
  --now YYYY-MM-DDTHH:MM:SS    start the clock at this local time
  --tz-offset MINUTES      local time zone, minutes east of UTC
  --seed N                 fix the general random generator
  --mute                   no sound (calls are still logged)
  --service local|redis://HOST:PORT   where leaderboards, players and rooms are shared (default
                           local; also QUILLORA_SERVICE, or "service = ..." in DATA/service.conf;
                           a password only from QUILLORA_SERVICE_PASSWORD or that file)
  --present-log FILE       in a window, append a line at each frame shown: the monotonic time
                           and the process's CPU time, in milliseconds
)";

// SDL_GetBasePath() may return null, and the current folder then stands in. The path has its own
// copy of the text by the time SDL's buffer is freed.
std::filesystem::path exeDir() {
    char* base = SDL_GetBasePath();
    std::filesystem::path p = base ? base : ".";
    SDL_free(base);
    return p;
}

// The first variable that is set and not empty wins: XDG_DATA_HOME=/data gives /data/quillora,
// else HOME=/home/u gives /home/u/.local/share/quillora. With neither, the folder is relative to
// wherever the game was started.
std::filesystem::path defaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::filesystem::path(x) / "quillora";
    if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h) / ".local/share/quillora";
    return "quillora-data";
}

double clockMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Set-up's work between two frames of the window, at most about this much (one step may take longer).
constexpr double kStartUpBudgetMs = 8.0;

// What a window run with nothing to show on says, and `./dev play` without a display too.
constexpr const char* kNoDisplay =
    "No display here: the game runs headless with a script: quillora --headless --script FILE (or - for standard input)\n";

// A SIGTERM or SIGINT of a headless run: the driver ends the run as `quit` does once it sees it.
volatile std::sig_atomic_t gStopSignal = 0;

// A handler may do very little, so it just stores the signal number; main() reads it through the
// driver's stop test and around opening the script.
void onStopSignal(int sig) { gStopSignal = sig; }

// SA_RESETHAND: a second signal ends the process at once, should the orderly end hang.
void catchStopSignals() {
    for (int sig : {SIGTERM, SIGINT}) {
        struct sigaction now {};
        sigaction(sig, nullptr, &now);
        if (now.sa_handler == SIG_IGN) continue;  // as a shell's background job is started
        struct sigaction sa {};
        sa.sa_handler = onStopSignal;
        sigemptyset(&sa.sa_mask);
        // Without SA_RESTART a blocking open() comes back with EINTR, which main() needs in order
        // to stop while it waits for a named pipe's writer.
        sa.sa_flags = SA_RESETHAND;
        sigaction(sig, &sa, nullptr);
    }
}

// WxH, each a whole number from 64 to 8192, and nothing else.
bool parseSize(const std::string& s, int& w, int& h) {
    // For 1080x1920 the first number stops at the x and the second must end exactly at e, so
    // "1080x" and "1080x1920p" both fail. A minus sign parses but fails the lower bound, and a
    // number too large for int sets ec. w and h may be changed even when the result is false.
    const char* e = s.data() + s.size();
    auto a = std::from_chars(s.data(), e, w);
    if (a.ec != std::errc() || a.ptr == e || *a.ptr != 'x') return false;
    auto b = std::from_chars(a.ptr + 1, e, h);
    return b.ec == std::errc() && b.ptr == e && w >= 64 && h >= 64 && w <= 8192 && h <= 8192;
}

// stoll throws on text without a number and on one out of range, and both become false. It stops
// quietly at trailing text, so the used count is compared: "12abc" uses 2 of 5 and is refused. out
// may already be written by then.
bool parseInt(const std::string& s, long long& out) {
    try {
        size_t used = 0;
        out = std::stoll(s, &used);
        return used == s.size();
    } catch (...) {
        return false;
    }
}

} // namespace

// Works in a fixed order: options, clock, resources, data folder, engine, window, services and
// app, then the script or the window loop. Status 2 means a bad option or setting, 1 a folder,
// file or window that could not be had; a script's own status is passed on.
int main(int argc, char** argv) {
    eng::EngineOptions eo;
    eo.headless = false;
    std::optional<std::string> script, now, store, service, presentLog;
    std::optional<long long> tz, seed;
    std::filesystem::path dataDir = defaultDataDir(), res;
    bool mute = false;
    std::optional<std::pair<int, int>> size;

    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Captures i by reference, so taking a value also steps the loop past it. The next
        // argument is taken whatever it looks like, which lets "-" serve as a script name. A
        // missing one exits right here, as the string returned has no way to say so.
        auto value = [&](const char* what) -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs %s\n", a.c_str(), what);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--headless") eo.headless = true;
        else if (a == "--script") script = value("a file");
        else if (a == "--device") {
            const std::string name = value("a preset name");
            const eng::Device* d = eng::findDevice(name);
            if (!d) {
                std::fprintf(stderr, "unknown device \"%s\" (see --list-devices)\n", name.c_str());
                return 2;
            }
            eo.device = *d;
        } else if (a == "--size") {
            int w = 0, h = 0;
            const std::string v = value("WxH");
            if (!parseSize(v, w, h)) {
                std::fprintf(stderr, "--size wants WxH, e.g. 1080x1920\n");
                return 2;
            }
            size = {w, h};
        } else if (a == "--store") {
            store = value("google, apple or amazon");
            if (*store != "google" && *store != "apple" && *store != "amazon") {
                std::fprintf(stderr, "--store wants google, apple or amazon\n");
                return 2;
            }
        } else if (a == "--list-devices") {
            for (const auto& d : eng::devicePresets())
                std::printf("%-20s %4d x %-4d  %-10s %-16s %s\n", d.name.c_str(), d.width, d.height,
                            d.platformName.c_str(), d.model.c_str(), d.targetStore.c_str());
            return 0;
        } else if (a == "--data-dir") dataDir = value("a folder");
        else if (a == "--res") res = value("a folder");
        else if (a == "--now") now = value("YYYY-MM-DDTHH:MM:SS");
        else if (a == "--tz-offset") {
            long long v = 0;
            // The range is tested only once parsing has worked, by the order of the || tests. The
            // bound of 840 also means the later cast to int loses nothing.
            if (!parseInt(value("minutes"), v) || v < -14 * 60 || v > 14 * 60) {
                std::fprintf(stderr, "--tz-offset wants minutes east of UTC (-840 to 840)\n");
                return 2;
            }
            tz = v;
        } else if (a == "--seed") {
            long long v = 0;
            if (!parseInt(value("a number"), v) || v < 0) {
                std::fprintf(stderr, "--seed wants a whole number\n");
                return 2;
            }
            seed = v;
        } else if (a == "--service") {
            service = value("local or redis://HOST:PORT");
            // Parsed just to refuse a bad address early; the result is dropped, and
            // resolveServiceSettings() gets the text again once the data folder exists.
            plat::ServiceSettings check;
            if (std::string e = plat::parseServiceAddress(*service, check); !e.empty()) {
                std::fprintf(stderr, "--service: %s\n", e.c_str());
                return 2;
            }
        } else if (a == "--present-log") presentLog = value("a file");
        else if (a == "--mute") mute = true;
        else if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            std::fprintf(stderr, "unknown option %s\n%s", a.c_str(), kUsage);
            return 2;
        }
    }
    if (script && !eo.headless) {
        std::fprintf(stderr, "--script runs headless; add --headless\n");
        return 2;
    }
    // Overrides are kept aside until all options are read, so --size before --device has the same
    // effect as after it. Applied at once, they would be overwritten by the preset's copy.
    if (size) {
        eo.device.width = size->first;
        eo.device.height = size->second;
    }
    if (store) eo.device.targetStore = *store;

    const int offset = tz ? static_cast<int>(*tz) : eng::Clock::systemTzOffsetMinutes();
    eo.clock = eng::Clock::fromSystem();
    eo.clock.setTzOffset(offset);
    if (now) {
        int64_t ms = 0;
        if (!eng::Clock::parseLocal(*now, offset, ms)) {
            std::fprintf(stderr, "--now wants YYYY-MM-DDTHH:MM:SS\n");
            return 2;
        }
        eo.clock.setStart(ms);
    }
    // The --res option wins, then a non-empty QUILLORA_RES, then res beside the executable. The
    // word list is a probe for the right folder: its absence prints a warning and the run goes on.
    if (res.empty()) {
        if (const char* env = std::getenv("QUILLORA_RES"); env && *env) res = env;
        else res = exeDir() / "res";
    }
    if (!std::filesystem::exists(res / "fiveWordList.txt"))
        std::fprintf(stderr, "warning: no game resources in %s (set --res)\n", res.string().c_str());
    eo.resources = res;
    eo.fontResolver = [](const std::string& name) { return plat::resolveFont(name); };
    eo.fontScale = [](const std::string& name) { return plat::fontSizeScale(name); };

    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) {
        std::fprintf(stderr, "cannot use the data folder %s: %s\n", dataDir.string().c_str(), ec.message().c_str());
        return 1;
    }

    if (eo.headless) {
        // Set before the engine is built, because SDL reads its driver hint when audio starts.
        // Without --mute the hint is given the value it already has, so a driver picked from
        // outside is kept.
        SDL_SetHint(SDL_HINT_AUDIODRIVER, mute ? "dummy" : SDL_GetHint(SDL_HINT_AUDIODRIVER));
        // SDL's own handlers would only queue an SDL_QUIT, which nothing reads headless. A window
        // keeps them: its loop quits on that event.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        catchStopSignals();
    }
    eng::Engine engine(eo);
    std::FILE* frames = nullptr;
    if (presentLog) {
        frames = std::fopen(presentLog->c_str(), "a");
        if (!frames) {
            std::fprintf(stderr, "cannot write %s\n", presentLog->c_str());
            return 1;
        }
        std::setvbuf(frames, nullptr, _IOLBF, 0);  // a line as each frame shows, for a reader
        // The callback holds the bare pointer, so the file has to stay open while frames are
        // shown. Lines of "1000.000 200.000" and "1016.000 204.000" mean 4 ms of processor time,
        // summed over the process's threads, in a 16 ms frame.
        engine.onPresent([frames] {
            std::fprintf(frames, "%.3f %.3f\n", clockMs(CLOCK_MONOTONIC), clockMs(CLOCK_PROCESS_CPUTIME_ID));
        });
    }
    // The window opens first and shows at once; the records, sound and first scene come after.
    // With no display it stops here, before the records or the game service are opened.
    if (!eo.headless && !engine.openWindow()) {
        if (engine.noDisplay()) std::fputs(kNoDisplay, stderr);
        return 1;
    }
    plat::ServicesOptions so;
    so.dataDir = dataDir;
    so.mute = mute || eo.headless;
    if (seed) so.seed = static_cast<std::uint64_t>(*seed);
    std::string serviceError;
    so.service = plat::resolveServiceSettings(service, dataDir, serviceError);
    if (!serviceError.empty()) {
        std::fprintf(stderr, "game service: %s\n", serviceError.c_str());
        return 2;
    }
    if (so.service.isRedis()) std::fprintf(stderr, "game service: %s\n", so.service.describe().c_str());
    // Set-up in steps, in a window a few milliseconds a frame, so the window never stalls on it.
    std::optional<plat::Services> services;
    // Declared after engine and services, so it is destroyed before them. Both optionals start
    // empty and are dereferenced below without a test: the steps must have filled them by the time
    // runSteps() returns.
    std::optional<quill::App> app;
    engine.runSteps(quill::setUpSteps(engine, so, services, app), kStartUpBudgetMs);

    if (eo.headless) {
        if (!script) {
            std::fprintf(stderr, "headless needs --script FILE (or - for standard input)\n");
            return 2;
        }
        // Local to this branch, so it is destroyed before the app and the services that add
        // commands to it. They are added before runScript() starts, so that the first line read
        // can already use them.
        eng::Driver driver(engine);
        services->addDriverCommands(driver);
        quill::addLobbyCommand(*app, driver);
        driver.stopWhen([] { return gStopSignal != 0; });
        if (*script == "-") return driver.runScript(STDIN_FILENO, std::cout, std::cerr);
        // Read through poll as standard input is: a named pipe waits for its writer too.
        int fd = -1;
        // Opening a named pipe blocks until a writer comes. A signal breaks the wait with EINTR:
        // the loop then tries again unless a stop signal was recorded, and any other error ends it
        // at once.
        do fd = ::open(script->c_str(), O_RDONLY | O_CLOEXEC);
        while (fd < 0 && errno == EINTR && gStopSignal == 0);
        if (fd < 0 && gStopSignal != 0) return 0;  // stopped before a writer came, as quit ends it
        if (fd < 0) {
            std::fprintf(stderr, "cannot read %s\n", script->c_str());
            return 1;
        }
        const int status = driver.runScript(fd, std::cout, std::cerr);
        ::close(fd);
        return status;
    }
    engine.runWindow();
    // Closed only after the loop has ended, as the present callback writes through this pointer
    // until then.
    if (frames) std::fclose(frames);
    return 0;
}
