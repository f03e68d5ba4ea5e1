#pragma once
// The makers of every scene: the one unit that includes them all. Only start-up (and the tests'
// fixtures) need it; a scene leaves for another through scripts/navigation.h.
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "main.h"
#include "platform/services.h"

namespace quill {

struct SceneMaker {
    const char* name;  // its row's name in the scene table
    std::unique_ptr<eng::Scene> (*make)(App&);
};

std::span<const SceneMaker> sceneMakers();

// Adds every scene to the app's engine under its name.
void registerScenes(App& app);

// A game's whole set-up in its order, services to the first scene, as steps for
// `Engine::runSteps`; the steps fill in `services` and `app`.
std::vector<std::function<void()>> setUpSteps(eng::Engine& engine, const plat::ServicesOptions& options,
                                              std::optional<plat::Services>& services, std::optional<App>& app);

} // namespace quill
