#pragma once
// The harness of every game test: a headless engine on a device preset, the platform services on a
// scratch data folder, the app, and a driver with the platform's commands. Pick the device, the start
// time and any stand-in scenes before calling start(); the fixture starts nothing by itself.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "engine/driver.h"
#include "engine/engine.h"
#include "main.h"
#include "platform/json.h"
#include "platform/kvStore.h"
#include "platform/services.h"
#include "platform/value.h"
#if __has_include("platform/fonts.h")
#include "platform/fonts.h"
#define QUILLORA_FIXTURE_HAS_FONTS 1
#endif

namespace gametest {

// A scene that only shows its own name, standing in for scenes another area builds.
class StandInScene : public quill::GameScene {
public:
    StandInScene(quill::App& app, std::string name) : quill::GameScene(app), name_(std::move(name)) {}
    void load() override { ++loads; }
    void build(eng::Group& view) override {
        auto bg = eng::newRect(view, engine().width() / 2.f, engine().height() / 2.f, float(engine().width()),
                               float(engine().height()));
        bg->setFillColor(0.95f, 0.95f, 0.95f);
        auto t = eng::newText(view, {.text = name_, .font = "Roboto", .size = 28, .x = engine().width() / 2.f,
                                     .y = engine().height() / 2.f});
        t->setFillColor(0, 0, 0);
    }
    int loads = 0;

private:
    std::string name_;
};

// What makes one game instance: the device, the clock, the store and the room hub it meets others on.
struct GameSetup {
    std::string deviceName;
    std::string startTime;
    int tzOffsetMinutes = 0;
    std::optional<std::uint64_t> seed;
    std::string targetStore;
    std::shared_ptr<plat::RoomHub> hub;
    plat::ServiceSettings service; // local unless a test points it at a server
    std::string resDir;  // "" = the build's resources
    bool mute = true;
};

struct GameParts {
    std::unique_ptr<eng::Engine> engine;
    std::unique_ptr<plat::Services> services;
    std::unique_ptr<quill::App> app;
    std::unique_ptr<eng::Driver> driver;
};

inline GameParts makeGame(const GameSetup& setup, const std::filesystem::path& dataDir) {
    eng::EngineOptions o;
    o.headless = true;
    if (const eng::Device* d = eng::findDevice(setup.deviceName)) o.device = *d;
    else ADD_FAILURE() << "no device preset " << setup.deviceName;
    o.resources = setup.resDir.empty() ? std::string(QUILLORA_TEST_RES_DIR) : setup.resDir;
    int64_t start = 0;
    if (!eng::Clock::parseLocal(setup.startTime, setup.tzOffsetMinutes, start)) ADD_FAILURE() << "bad start time " << setup.startTime;
    o.clock = eng::Clock(start, setup.tzOffsetMinutes);
#ifdef QUILLORA_FIXTURE_HAS_FONTS
    o.fontResolver = [](const std::string& f) { return plat::resolveFont(f); };
    o.fontScale = [](const std::string& f) { return plat::fontSizeScale(f); };
#endif
    GameParts p;
    p.engine = std::make_unique<eng::Engine>(std::move(o));
    plat::ServicesOptions so;
    so.dataDir = dataDir;
    so.mute = setup.mute;
    so.seed = setup.seed;
    so.targetStore = setup.targetStore;
    so.hub = setup.hub;
    so.service = setup.service;
    p.services = std::make_unique<plat::Services>(*p.engine, so);
    p.app = std::make_unique<quill::App>(*p.engine, *p.services);
    p.driver = std::make_unique<eng::Driver>(*p.engine);
    p.services->addDriverCommands(*p.driver);
    return p;
}

inline std::filesystem::path makeScratchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "quillora-game-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) {
        ADD_FAILURE() << "cannot make a scratch folder";
        return {};
    }
    return tmpl;
}

// Runs each line through the driver; the first error (with its line), or "" when all passed.
inline std::string runLines(eng::Driver& driver, const std::string& scriptLines, std::ostringstream& out) {
    std::istringstream in(scriptLines);
    std::string line;
    while (std::getline(in, line)) {
        std::string err = driver.run(line, out);
        if (!err.empty()) return line + ": " + err;
    }
    return "";
}

// What was written to `out` since the last call, which empties it.
inline std::string takeText(std::ostringstream& out) {
    std::string s = out.str();
    out.str("");
    out.clear();
    return s;
}

// The tag `key` of the shown object `name`. A missing object is a failure and reads as "", so a
// renamed object fails the test that reads it instead of crashing the whole suite.
inline std::string shownTag(const eng::Driver& driver, const std::string& name, const std::string& key) {
    const eng::ObjPtr o = driver.findName(name);
    if (!o) {
        ADD_FAILURE() << "nothing named " << name << " on screen";
        return "";
    }
    return o->tag(key);
}

// Registers a stand-in scene under `name` that shows its name.
inline StandInScene* addStandIn(quill::App& app, const std::string& name) {
    auto s = std::make_unique<StandInScene>(app, name);
    auto* raw = s.get();
    app.engine().scenes().add(name, std::move(s));
    return raw;
}

// A second phone beside the fixture's game, for tests of two players: its own engine, services,
// app and driver on its own scratch folder. Share the fixture's `hub` to let the two meet.
class SecondGame {
public:
    explicit SecondGame(GameSetup setup) : dataDir_(makeScratchDir()), parts_(makeGame(setup, dataDir_)) {}
    ~SecondGame() {
        parts_.driver.reset();
        parts_.app.reset();
        parts_.services.reset();
        parts_.engine.reset();
        std::error_code ec;
        if (!dataDir_.empty()) std::filesystem::remove_all(dataDir_, ec);
    }
    SecondGame(const SecondGame&) = delete;
    SecondGame& operator=(const SecondGame&) = delete;

    eng::Engine& engine() { return *parts_.engine; }
    plat::Services& services() { return *parts_.services; }
    quill::App& app() { return *parts_.app; }
    quill::Globals& g() { return parts_.app->g; }
    eng::Driver& driver() { return *parts_.driver; }

    StandInScene* standIn(const std::string& name) { return addStandIn(app(), name); }
    // Runs each line through the driver; the first error, or "" when all passed.
    std::string run(const std::string& scriptLines) { return runLines(driver(), scriptLines, out_); }
    // Everything the commands printed since the last call.
    std::string out() { return takeText(out_); }

private:
    std::filesystem::path dataDir_;
    GameParts parts_;
    std::ostringstream out_;
};

class GameFixture : public ::testing::Test {
protected:
    // Set these (or call the setters) before the first use of app(), engine() or run().
    std::string deviceName = "android-540x960";
    std::string startTime = "2024-05-03T09:00:00";
    int tzOffsetMinutes = 0;
    std::optional<std::uint64_t> seed = 1;
    std::string targetStore; // "" = the device's
    std::shared_ptr<plat::RoomHub> hub;
    plat::ServiceSettings service;
    std::string resDir;  // a resource folder of the test's own ("" = the build's)
    bool mute = true;  // sounds and music off (their calls are then not logged)

    void TearDown() override {
        driver_.reset();
        app_.reset();
        services_.reset();
        engine_.reset();
        std::error_code ec;
        if (!dataDir_.empty()) std::filesystem::remove_all(dataDir_, ec);
    }

    // The scratch data folder, made on first use; survives reopen() so a test can relaunch on it.
    const std::filesystem::path& dataDir() {
        if (dataDir_.empty()) {
            std::string tmpl = (std::filesystem::temp_directory_path() / "quillora-game-XXXXXX").string();
            if (mkdtemp(tmpl.data()) == nullptr) ADD_FAILURE() << "cannot make a scratch folder";
            dataDir_ = tmpl;
        }
        return dataDir_;
    }

    eng::Engine& engine() { build(); return *engine_; }
    plat::Services& services() { build(); return *services_; }
    quill::App& app() { build(); return *app_; }
    quill::Globals& g() { return app().g; }
    eng::Driver& driver() { build(); return *driver_; }

    // Registers a stand-in under `name` (before start()).
    StandInScene* standIn(const std::string& name) { return addStandIn(app(), name); }

    // Runs each line through the driver; the first error, or "" when all passed.
    std::string run(const std::string& scriptLines) { return runLines(driver(), scriptLines, out_); }
    // Everything the commands printed since the last call.
    std::string out() { return takeText(out_); }
    // A screenshot for a look by eye, written only when QUILLORA_SHOTS names a folder.
    void lookShot(const std::string& name) {
        const char* dir = std::getenv("QUILLORA_SHOTS");
        if (!dir) return;
        std::filesystem::create_directories(dir);
        EXPECT_EQ(run("shot " + (std::filesystem::path(dir) / (name + ".png")).string()), "");
    }
    // The live record under `key` (null when absent or not a table).
    plat::TablePtr record(const std::string& key) { return services().store().table(key); }

    // This game's clock and `other`'s move on together in 50 ms steps, as they do for two people.
    void advanceTogether(SecondGame& other, double ms) {
        for (double t = 0; t < ms; t += 50) {
            engine().advance(50);
            other.engine().advance(50);
        }
    }

    // How a forked copy of this test's game ended (see `playStoppedAt`).
    enum class ChildEnd { Stopped, Finished, Failed };
    // Runs `setUp`, then `work`, in a forked copy of this test's game whose records stop the process
    // just before the `stopAt`-th statement that writes the file once `work` starts. The records file
    // starts empty each time; afterwards the parent reads what reached it. `work` fails the child with
    // the usual EXPECT/ASSERT macros.
    ChildEnd playStoppedAt(int stopAt, const std::function<void()>& setUp, const std::function<void()>& work) {
        const std::filesystem::path db = dataDir() / "records.db";
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(db.string() + suffix);
        const pid_t child = fork();
        if (child < 0) {
            ADD_FAILURE() << "fork failed";
            return ChildEnd::Failed;
        }
        if (child == 0) {
            setUp();
            int n = 0;
            plat::KeyValueStore::statementHook() = [&n, stopAt] {
                if (++n == stopAt) _exit(kStoppedStatus);
            };
            work();
            _exit(::testing::Test::HasFailure() ? 3 : 0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status)) return ChildEnd::Failed;
        if (WEXITSTATUS(status) == kStoppedStatus) return ChildEnd::Stopped;
        return WEXITSTATUS(status) == 0 ? ChildEnd::Finished : ChildEnd::Failed;
    }

    // Another player's game on the same hub (made here when the fixture has none yet), with this
    // fixture's device, clock and store.
    std::unique_ptr<SecondGame> secondGame() {
        if (!hub) {
            if (engine_) ADD_FAILURE() << "set up the hub before the first game is built";
            hub = std::make_shared<plat::RoomHub>();
        }
        return std::make_unique<SecondGame>(
            GameSetup{deviceName, startTime, tzOffsetMinutes, seed, targetStore, hub, service, resDir, mute});
    }

    // Ends this launch and builds a fresh one on the same data folder (a relaunch of the app).
    void relaunch() {
        driver_.reset();
        app_.reset();
        services_.reset();
        engine_.reset();
    }

private:
    static constexpr int kStoppedStatus = 42;
    void build() {
        if (engine_) return;
        GameParts p = makeGame({deviceName, startTime, tzOffsetMinutes, seed, targetStore, hub, service, resDir, mute}, dataDir());
        engine_ = std::move(p.engine);
        services_ = std::move(p.services);
        app_ = std::move(p.app);
        driver_ = std::move(p.driver);
    }

    std::filesystem::path dataDir_;
    std::unique_ptr<eng::Engine> engine_;
    std::unique_ptr<plat::Services> services_;
    std::unique_ptr<quill::App> app_;
    std::unique_ptr<eng::Driver> driver_;
    std::ostringstream out_;
};

} // namespace gametest
