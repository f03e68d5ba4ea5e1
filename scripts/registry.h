#pragma once
// The makers of every scene: the one unit that includes them all. Only start-up (and the tests'
// fixtures) need it; a scene leaves for another through scripts/navigation.h.
#include <memory>
#include <span>

#include "main.h"

namespace quill {

struct SceneMaker {
    const char* name;  // its row's name in the scene table
    std::unique_ptr<eng::Scene> (*make)(App&);
};

std::span<const SceneMaker> sceneMakers();

// Adds every scene to the app's engine under its name.
void registerScenes(App& app);

} // namespace quill
