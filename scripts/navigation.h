#pragma once
// Getting from one scene to another: the one table of every scene's names, the relay's lookup and
// the scene change the screens call. The makers of the scenes are in scripts/registry.h, so a menu
// that only leaves for another screen does not depend on every scene there is.
#include <span>
#include <string>
#include <string_view>

#include "main.h"
#include "sceneNames.h"

namespace qround {
struct ModeSettings;
}

namespace quill {

struct SceneRow {
    const char* name;         // the scene name, one of scene::k...
    const char* replay;       // what its "Play Again" puts in `lastScreen` ("" for none)
    bool relayed;             // the relay enters this scene by `replay`; Combo's name leads to the play menu
    const char* screenTag;    // `currentScreen` while a game screen is shown ("" for the others)
    const char* leaderboard;  // the board its score goes to ("" for none)
};

std::span<const SceneRow> sceneTable();
// The row of a scene name; a name not in the table is a programming error and throws.
const SceneRow& sceneRow(std::string_view name);
// Gives a game screen's settings the names in its scene's row: replay name, screen tag and leaderboard.
void setScreenNames(qround::ModeSettings& m, std::string_view scene);

// The scene a relayed replay name stands for (compared exactly), or the play menu for any other value.
std::string relayTarget(const std::string& replayName);
// The scene of a page name as `lastPage` and `lastScreen` hold it ("mainMenu" -> "scripts.mainMenu").
std::string sceneOfPage(const std::string& page);

// Changes scene; an unregistered name is logged and lands on the play menu.
void changeScene(App& app, const std::string& name, eng::Effect effect = eng::Effect::None);

} // namespace quill
