// The shell's own scenes under their scene names.
#include <memory>

#include "main.h"
#include "scripts/startScreen.h"
#include "scripts/transitionScreen.h"

namespace quill {

void registerShellScenes(App& app) {
    auto& scenes = app.engine().scenes();
    scenes.add("scripts.transitionScreen", std::make_unique<TransitionScreen>(app));
    scenes.add("scripts.startScreen", std::make_unique<StartScreen>(app));
}

} // namespace quill
