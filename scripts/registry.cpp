/*
 * Builds every scene of the game and lays out its start-up as a list of steps. kMakers pairs each
 * scene name with a plain function that constructs that scene, and registerScenes walks it once,
 * constructing each scene there and then rather than on its first visit. setUpSteps returns
 * closures over the caller's services and app; they have to run in list order, because later ones
 * use what earlier ones filled in.
 */
#include "scripts/registry.h"

#include <array>

#include "sceneNames.h"
#include "scripts/challengeRuns/challengeRuns.h"
#include "scripts/challengeRuns/challengesMenu.h"
#include "scripts/challengeRuns/oneWayRoad.h"
#include "scripts/challengeRuns/tournament10.h"
#include "scripts/dailyPlay.h"
#include "scripts/mainMenu.h"
#include "scripts/multiplayerGame.h"
#include "scripts/options.h"
#include "scripts/playMenu.h"
#include "scripts/quickPlay.h"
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

// Host and guest are the same class, and a plain function pointer can't carry the role, so the
// role is a template argument and each gets its own function.
template <MultiplayerGame::Role R>
std::unique_ptr<eng::Scene> makeMatch(App& app) {
    return std::make_unique<MultiplayerGame>(app, R);
}

const std::array kMakers{
    SceneMaker{scene::kStartScreen, make<StartScreen>},
    SceneMaker{scene::kTransitionScreen, make<TransitionScreen>},
    SceneMaker{scene::kMainMenu, make<MainMenu>},
    SceneMaker{scene::kPlayMenu, make<PlayMenu>},
    SceneMaker{scene::kOptions, make<Options>},
    SceneMaker{scene::kStatScreen, make<StatScreen>},
    SceneMaker{scene::kTutorial, make<Tutorial>},
    SceneMaker{scene::kTimeAttack, make<TimeAttack>},
    SceneMaker{scene::kThreeStrikes, make<ThreeStrikes>},
    SceneMaker{scene::kDailyPlay, make<DailyPlay>},
    SceneMaker{scene::kThemeStore, make<ThemeStore>},
    SceneMaker{scene::kChallengesMenu, make<ChallengesMenu>},
    SceneMaker{scene::kHell, challenges::makeHell},
    SceneMaker{scene::kObscure, challenges::makeObscure},
    SceneMaker{scene::kEnigma, challenges::makeEnigma},
    SceneMaker{scene::kCombo, challenges::makeCombo},
    SceneMaker{scene::kCrossWord, challenges::makeCrossWord},
    SceneMaker{scene::kSandBox, challenges::makeSandBox},
    SceneMaker{scene::kQuickPlay, make<QuickPlay>},
    SceneMaker{scene::kFastForward, make<FastForward>},
    SceneMaker{scene::kOneWayRoad, make<OneWayRoad>},
    SceneMaker{scene::kMatchHost, makeMatch<MultiplayerGame::Role::Host>},
    SceneMaker{scene::kMatchGuest, makeMatch<MultiplayerGame::Role::Guest>},
};

} // namespace

std::span<const SceneMaker> sceneMakers() { return kMakers; }

void registerScenes(App& app) {
    auto& scenes = app.engine().scenes();
    for (const auto& m : kMakers) scenes.add(m.name, m.make(app));
}

std::vector<std::function<void()>> setUpSteps(eng::Engine& engine, const plat::ServicesOptions& options,
                                              std::optional<plat::Services>& services, std::optional<App>& app) {
    // options is captured by value, so the caller's object may be gone when the step runs; engine,
    // services and app are captured by reference and must outlive the steps.
    std::vector<std::function<void()>> steps = {
        [&engine, options, &services] { services.emplace(engine, options); },
        [&engine, &services, &app] {
            // Dereferences services, which is empty until the first step has run.
            app.emplace(engine, *services);
            registerScenes(*app);
        },
    };
    // Each start step is a pointer to a member function of App. app is still empty here, so the
    // closure keeps the reference and dereferences it only when run.
    for (App::StartStep step : App::startSteps()) steps.push_back([&app, step] { ((*app).*step)(); });
    return steps;
}

} // namespace quill
