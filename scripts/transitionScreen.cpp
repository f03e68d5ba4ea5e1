#include "scripts/transitionScreen.h"

#include <array>
#include <utility>

namespace quill {

std::string relayTarget(const std::string& replayName) {
    static const std::array<std::pair<const char*, const char*>, 12> kRelay{{
        {"tutorial", "scripts.tutorial"},
        {"daily", "scripts.dailyPlay"},
        {"timed", "scripts.quickPlay"},
        {"tournament", "scripts.timeAttack"},
        {"enigma", "scripts.challengeRuns.enigma"},
        {"freestyle", "scripts.challengeRuns.freestyle"},
        {"tournament10", "scripts.challengeRuns.tournament10"},
        {"threestrikes", "scripts.threeStrikes"},
        {"onewayroad", "scripts.challengeRuns.oneWayRoad"},
        {"obscure", "scripts.challengeRuns.obscure"},
        {"hellmode", "scripts.challengeRuns.destruction"},
        {"crossword", "scripts.challengeRuns.crossWord"},
    }};
    for (const auto& [name, scene] : kRelay)
        if (replayName == name) return scene;
    return "scripts.playMenu";
}

void TransitionScreen::build(eng::Group&) {
    sched().after(100, [this] { goToAnotherScreen(); });
}

void TransitionScreen::goToAnotherScreen() {
    std::string target = relayTarget(g().lastScreen);
    // A mode not built into this version would strand the player on an empty screen.
    if (!engine().scenes().has(target)) target = "scripts.playMenu";
    engine().scenes().gotoScene(target, "fade");
    g().lastScreen = "else";
}

} // namespace quill
