#pragma once
// The menus and the tutorial: main menu, play menu, settings, statistics, tutorial.
#include "main.h"

namespace quill {

// Registers "scripts.mainMenu", "scripts.playMenu", "scripts.options", "scripts.statScreen" and
// "scripts.tutorial".
void registerMenuScenes(App& app);

} // namespace quill
