/*
 * Constructs the menu and tutorial screens and hands them to the engine's scene table, keyed by
 * name.
 */
#include "scripts/menus.h"

#include <memory>

#include "scripts/mainMenu.h"
#include "scripts/options.h"
#include "scripts/playMenu.h"
#include "scripts/statScreen.h"
#include "scripts/tutorial.h"

namespace quill {

// Ownership of each screen passes to the table through its unique_ptr; nothing is kept here.
void registerMenuScenes(App& app) {
    auto& scenes = app.engine().scenes();
    // Scenes are reached by name, so a changed string here must change wherever that scene is
    // requested.
    scenes.add("scripts.mainMenu", std::make_unique<MainMenu>(app));
    scenes.add("scripts.playMenu", std::make_unique<PlayMenu>(app));
    scenes.add("scripts.options", std::make_unique<Options>(app));
    scenes.add("scripts.statScreen", std::make_unique<StatScreen>(app));
    scenes.add("scripts.tutorial", std::make_unique<Tutorial>(app));
}

} // namespace quill
