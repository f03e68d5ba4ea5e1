#pragma once
// The three main modes built on the word round.
#include "main.h"

namespace quill {

// Registers "scripts.timeAttack", "scripts.threeStrikes" and "scripts.dailyPlay".
void registerRoundScenes(App& app);

} // namespace quill
