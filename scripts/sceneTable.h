#pragma once
// Every scene of the game in one table: its scene name, the replay name the "Play Again" relay knows
// it by, and how to make it. A scene not built into this version has no maker; changing to it lands
// on the play menu.
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "main.h"
#include "round/modeSettings.h"

namespace quill {

struct SceneRow {
    const char* name;         // the scene name, e.g. "scripts.timeAttack"
    const char* replay;       // the relay's name for it, or "" when the relay never starts it
    const char* screenTag;    // `currentScreen` while a game screen is shown ("" for the others)
    const char* leaderboard;  // the board its score goes to ("" for none)
    std::unique_ptr<eng::Scene> (*make)(App&);
};

std::span<const SceneRow> sceneTable();
// The row of a scene name; a name not in the table is a programming error and throws.
const SceneRow& sceneRow(std::string_view name);
// Names a game screen's settings from its row: replay name, screen tag and leaderboard.
void nameFromTable(qround::ModeSettings& m, std::string_view scene);

// Adds every scene that has a maker.
void registerScenes(App& app);

// The scene of a replay name (compared exactly), or "scripts.playMenu" for any other value.
std::string relayTarget(const std::string& replayName);

// Changes scene; an unregistered name is logged and lands on the play menu.
void changeScene(App& app, const std::string& name, eng::Effect effect = eng::Effect::None);
void changeScene(App& app, const std::string& name, const std::string& effect);

} // namespace quill
