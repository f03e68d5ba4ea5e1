#pragma once
// A headless 540 x 960 engine with the real fonts, its Services on a scratch data folder and a
// driver with the platform commands; screens are compared with the pictures in tests/platform/golden.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "engine/driver.h"
#include "engine/engine.h"
#include "platform/fonts.h"
#include "platform/services.h"
#include "golden.h"
#include "scratchDir.h"

namespace plattest {

inline eng::EngineOptions phone(int w = 540, int h = 960) {
    eng::EngineOptions o;
    o.headless = true;
    o.device = eng::defaultDevice();
    o.device.width = w;
    o.device.height = h;
    o.resources = QUILLORA_TEST_RES_DIR;
    o.clock = eng::Clock(1'700'000'000'000, 0); // 2023-11-14 22:13 UTC
    o.fontResolver = [](const std::string& name) { return plat::resolveFont(name); };
    o.fontScale = [](const std::string& name) { return plat::fontSizeScale(name); };
    return o;
}

// One game instance: engine, services, driver.
struct Instance {
    std::unique_ptr<eng::Engine> engine;
    std::unique_ptr<plat::Services> services;
    std::unique_ptr<eng::Driver> driver;
    std::string out;

    Instance(const std::filesystem::path& dataDir, plat::ServicesOptions o = {}, eng::EngineOptions e = phone()) {
        engine = std::make_unique<eng::Engine>(e);
        o.dataDir = dataDir;
        o.mute = true;
        services = std::make_unique<plat::Services>(*engine, std::move(o));
        driver = std::make_unique<eng::Driver>(*engine);
        services->addDriverCommands(*driver);
    }
    ~Instance() {
        driver.reset();
        services.reset();
        engine.reset();
    }
    // Runs driver lines; "" when all passed, else the first failure. What they print goes to `out`.
    std::string run(const std::string& script) {
        std::istringstream in(script);
        std::ostringstream o;
        std::string line, err;
        while (std::getline(in, line)) {
            err = driver->run(line, o);
            if (!err.empty()) break;
        }
        out = o.str();
        return err;
    }
    void advance(double ms) { engine->advance(ms); }
    plat::CallLog& log() { return services->log(); }
    // The calls logged since the last take.
    std::vector<std::string> calls() { return services->log().takeCalls(); }
};

struct ServicesTest : ScratchDir {
    std::unique_ptr<Instance> app;
    void SetUp() override {
        ScratchDir::SetUp();
        app = std::make_unique<Instance>(dir);
    }
    void TearDown() override {
        app.reset();
        ScratchDir::TearDown();
    }
    // Compares the screen with the committed picture `name` (and writes it into QUILLORA_SHOTS's
    // folder when that names one, for a look by eye).
    void shot(const std::string& name) {
        const auto taken = dir / name;
        ASSERT_TRUE(app->engine->screenshot(taken));
        EXPECT_TRUE(gametest::matchesGolden(taken, std::filesystem::path(QUILLORA_PLATFORM_GOLDEN_DIR) / name));
        if (const char* d = std::getenv("QUILLORA_SHOTS"))
            std::filesystem::copy_file(taken, std::filesystem::path(d) / name, std::filesystem::copy_options::overwrite_existing);
    }
};

inline bool contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

} // namespace plattest
