/*
 * Finds scenes in one constant table and moves the app between them. Game screens take their
 * replay name, screen tag and leaderboard from their row through setScreenNames(); relayTarget()
 * goes the other way, from a replay name to a scene. changeScene() asks the engine's own scene
 * list, not the table, so a row here does not by itself make a scene reachable.
 */
#include "scripts/navigation.h"

#include <array>
#include <iostream>
#include <stdexcept>

#include "round/modeSettings.h"

namespace quill {
namespace {

using namespace scene;

// relayTarget() stops at the first match, so replay names must stay unique among the relayed rows.
// Screen tags may repeat, and "tournament" is the replay name of kTimeAttack but the screen tag of
// kFastForward.
const std::array kScenes{
    SceneRow{kStartScreen, "", false, "", ""},
    SceneRow{kTransitionScreen, "", false, "", ""},
    SceneRow{kMainMenu, "", false, "", ""},
    SceneRow{kPlayMenu, "", false, "", ""},
    SceneRow{kOptions, "", false, "", ""},
    SceneRow{kStatScreen, "", false, "", ""},
    SceneRow{kTutorial, "tutorial", true, "", ""},
    SceneRow{kTimeAttack, "tournament", true, "timeAttack", "tournament"},
    SceneRow{kThreeStrikes, "threestrikes", true, "threeStrikes", "threeStrikes"},
    SceneRow{kDailyPlay, "daily", true, "dailyPlay", "daily"},
    SceneRow{kThemeStore, "", false, "", ""},
    SceneRow{kChallengesMenu, "", false, "", ""},
    SceneRow{kHell, "hellmode", true, "hellmode", ""},
    SceneRow{kObscure, "obscure", true, "obscure", ""},
    SceneRow{kEnigma, "enigma", true, "enigma", ""},
    SceneRow{kCombo, "combination", false, "combination", ""},
    SceneRow{kCrossWord, "crossword", true, "crossWord", ""},
    SceneRow{kSandBox, "freestyle", true, "freestyle", ""},
    SceneRow{kQuickPlay, "timed", true, "timeAttack", "quickPlay"},
    SceneRow{kFastForward, "tournament10", true, "tournament", ""},
    SceneRow{kOneWayRoad, "onewayroad", true, "dailyPlay", ""},
    // A tag the invitation banner leaves alone: nothing takes a player out of a match.
    SceneRow{kMatchHost, "", false, "multiplayer", ""},
    SceneRow{kMatchGuest, "", false, "multiplayer", ""},
};

} // namespace

std::span<const SceneRow> sceneTable() { return kScenes; }

const SceneRow& sceneRow(std::string_view name) {
    for (const auto& row : kScenes)
        if (name == row.name) return row;
    throw std::invalid_argument("no scene " + std::string(name) + " in the scene table");
}

void setScreenNames(qround::ModeSettings& m, std::string_view scene) {
    // The lookup comes first, so an unknown name throws before m is touched.
    const SceneRow& row = sceneRow(scene);
    m.replayName = row.replay;
    m.screenTag = row.screenTag;
    m.leaderboard = row.leaderboard;
}

// Whole names are compared: "tournament10" gives kFastForward and "tournament" gives kTimeAttack.
// "combination" matches only a row that is not relayed, so it ends at the play menu.
std::string relayTarget(const std::string& replayName) {
    if (!replayName.empty())
        for (const auto& row : kScenes)
            if (row.relayed && replayName == row.replay) return row.name;
    return scene::kPlayMenu;
}

std::string sceneOfPage(const std::string& page) { return scene::kPagePrefix + page; }

void changeScene(App& app, const std::string& name, eng::Effect effect) {
    auto& scenes = app.engine().scenes();
    if (scenes.has(name)) {
        scenes.gotoScene(name, effect);
        return;
    }
    std::cerr << "scene " << name << " is not in this build; going to the play menu\n";
    scenes.gotoScene(scene::kPlayMenu, effect);
}

} // namespace quill
