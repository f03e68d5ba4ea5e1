// Every scene of the game under its scene name.
#include "main.h"
#include "round/modes.h"
#include "scripts/menus.h"

namespace quill {

void registerScenes(App& app) {
    registerShellScenes(app);
    registerRoundScenes(app);
    registerMenuScenes(app);
}

} // namespace quill
