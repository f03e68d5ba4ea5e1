#pragma once
// A headless engine on a small screen with a scratch resource folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/engine.h"

namespace enginetest {

inline eng::EngineOptions smallScreen(int w = 200, int h = 300) {
    eng::EngineOptions o;
    o.headless = true;
    o.device = eng::defaultDevice();
    o.device.width = w;
    o.device.height = h;
    o.resources = std::filesystem::temp_directory_path();
    o.clock = eng::Clock(1'700'000'000'000, 0);
    return o;
}

// A scene whose set-up and builder are lambdas, counting how often each ran.
class LambdaScene : public eng::Scene {
public:
    std::function<void(LambdaScene&)> onLoad;
    std::function<void(LambdaScene&, eng::Group&)> onBuild;
    int loads = 0, builds = 0;
    void load() override {
        ++loads;
        if (onLoad) onLoad(*this);
    }
    void build(eng::Group& view) override {
        ++builds;
        if (onBuild) onBuild(*this, view);
    }
};

struct EngineFixture : ::testing::Test {
    std::unique_ptr<eng::Engine> engine = std::make_unique<eng::Engine>(smallScreen());
    LambdaScene* addScene(const std::string& name) {
        auto s = std::make_unique<LambdaScene>();
        auto* raw = s.get();
        engine->scenes().add(name, std::move(s));
        return raw;
    }
};

} // namespace enginetest
