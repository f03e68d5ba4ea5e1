/*
 * Answers lookups about scenes from one constant table and carries out scene changes.
 * registerScenes constructs the scenes and adds them to the engine, after which changeScene can
 * reach them by name. The lookups go both ways: sceneRow and nameFromTable start from a scene
 * name, relayTarget from a replay name. An unknown scene name throws in the first two but leads to
 * the play menu in changeScene.
 */
#include "scripts/sceneTable.h"

#include <array>
#include <iostream>
#include <stdexcept>

#include "scripts/challengeRuns/challengeRuns.h"
#include "scripts/challengeRuns/challengesMenu.h"
#include "scripts/challengeRuns/oneWayRoad.h"
#include "scripts/challengeRuns/tournament10.h"
#include "scripts/multiplayerGame.h"
#include "scripts/quickPlay.h"
#include "scripts/dailyPlay.h"
#include "scripts/mainMenu.h"
#include "scripts/options.h"
#include "scripts/playMenu.h"
#include "scripts/startScreen.h"
#include "scripts/statScreen.h"
#include "scripts/themeStore.h"
#include "scripts/threeStrikes.h"
#include "scripts/timeAttack.h"
#include "scripts/transitionScreen.h"
#include "scripts/tutorial.h"

namespace quill {
namespace {

template <class S>
std::unique_ptr<eng::Scene> make(App& app) {
    return std::make_unique<S>(app);
}

template <MultiplayerGame::Role R>
std::unique_ptr<eng::Scene> makeMatch(App& app) {
    return std::make_unique<MultiplayerGame>(app, R);
}

// Columns are scene name, replay name, screen tag, leaderboard and maker. Both searches take the
// first match, so scene names and non-empty replay names have to stay unique.
const std::array kScenes{
    SceneRow{"scripts.startScreen", "", "", "", make<StartScreen>},
    SceneRow{"scripts.transitionScreen", "", "", "", make<TransitionScreen>},
    SceneRow{"scripts.mainMenu", "", "", "", make<MainMenu>},
    SceneRow{"scripts.playMenu", "", "", "", make<PlayMenu>},
    SceneRow{"scripts.options", "", "", "", make<Options>},
    SceneRow{"scripts.statScreen", "", "", "", make<StatScreen>},
    SceneRow{"scripts.tutorial", "tutorial", "", "", make<Tutorial>},
    SceneRow{"scripts.timeAttack", "tournament", "timeAttack", "tournament", make<TimeAttack>},
    SceneRow{"scripts.threeStrikes", "threestrikes", "threeStrikes", "threeStrikes", make<ThreeStrikes>},
    SceneRow{"scripts.dailyPlay", "daily", "dailyPlay", "daily", make<DailyPlay>},
    SceneRow{"scripts.themeStore", "", "", "", make<ThemeStore>},
    SceneRow{"scripts.challengeRuns.challengesMenu", "", "", "", make<ChallengesMenu>},
    SceneRow{"scripts.challengeRuns.destruction", "hellmode", "hellmode", "", challenges::makeHell},
    SceneRow{"scripts.challengeRuns.obscure", "obscure", "obscure", "", challenges::makeObscure},
    SceneRow{"scripts.challengeRuns.enigma", "enigma", "enigma", "", challenges::makeEnigma},
    SceneRow{"scripts.challengeRuns.combination", "", "combination", "", challenges::makeCombo},
    SceneRow{"scripts.challengeRuns.crossWord", "crossword", "crossWord", "", challenges::makeCrossWord},
    SceneRow{"scripts.challengeRuns.freestyle", "freestyle", "freestyle", "", challenges::makeSandBox},
    SceneRow{"scripts.quickPlay", "timed", "", "", make<QuickPlay>},
    SceneRow{"scripts.challengeRuns.tournament10", "tournament10", "", "", make<FastForward>},
    SceneRow{"scripts.challengeRuns.oneWayRoad", "onewayroad", "", "", make<OneWayRoad>},
    SceneRow{"scripts.multiplayerGameP1", "", "", "", makeMatch<MultiplayerGame::Role::Host>},
    SceneRow{"scripts.multiplayerGameP2", "", "", "", makeMatch<MultiplayerGame::Role::Guest>},
};

} // namespace

std::span<const SceneRow> sceneTable() { return kScenes; }

const SceneRow& sceneRow(std::string_view name) {
    for (const auto& row : kScenes)
        if (name == row.name) return row;
    throw std::invalid_argument("no scene " + std::string(name) + " in the scene table");
}

// sceneRow throws before the first assignment, so an unknown scene leaves m as it was. For
// "scripts.timeAttack" the three fields become "tournament", "timeAttack" and "tournament".
void nameFromTable(qround::ModeSettings& m, std::string_view scene) {
    const SceneRow& row = sceneRow(scene);
    m.replayName = row.replay;
    m.screenTag = row.screenTag;
    m.leaderboard = row.leaderboard;
}

void registerScenes(App& app) {
    auto& scenes = app.engine().scenes();
    // A row with a null maker is passed over, and changeScene then sends its name to the play
    // menu.
    for (const auto& row : kScenes)
        if (row.make) scenes.add(row.name, row.make(app));
}

std::string relayTarget(const std::string& replayName) {
    // Many rows have "" as their replay name; without this test an empty name would match the
    // first row and lead to the start screen. "timed" gives "scripts.quickPlay".
    if (!replayName.empty())
        for (const auto& row : kScenes)
            if (replayName == row.replay) return row.name;
    return "scripts.playMenu";
}

void changeScene(App& app, const std::string& name, eng::Effect effect) {
    auto& scenes = app.engine().scenes();
    if (scenes.has(name)) {
        scenes.gotoScene(name, effect);
        return;
    }
    std::cerr << "scene " << name << " is not in this build; going to the play menu\n";
    // Goes straight to the engine without a has test, so the play menu itself has to be
    // registered; its row has a maker.
    scenes.gotoScene("scripts.playMenu", effect);
}

void changeScene(App& app, const std::string& name, const std::string& effect) {
    // The converted effect selects the overload above, so both forms share one fallback.
    changeScene(app, name, eng::effectFromName(effect));
}

} // namespace quill
