/*
 * Builds the rules of a round played against a ten-second countdown that restarts for each word.
 * Leftover time becomes score, and other accepted words buy more time.
 */
#include "scripts/challengeRuns/tournament10.h"

#include "scripts/leanRound.h"
#include "scripts/navigation.h"

namespace quill {

using qround::RoundContext;

qround::ModeSettings fastForwardSettings() {
    qround::ModeSettings m = leanSettings();
    m.clockRule = {.start = 10, .step = -1, .resetEachWord = true};
    m.endRule = {.clockZero = true};
    m.skipRule.tilesLater = true;
    m.title = "Fast Forward Challenge";
    setScreenNames(m, scene::kFastForward);
    m.exitButton = {.label = "Continue", .scene = scene::kChallengesMenu, .effect = eng::Effect::Fade};
    // Adds what is left in `totTime` to the score: 7 left gives 7 points.
    m.beforeNextWord = [](RoundContext& r) {
        r.state.currentScore += r.state.totTime;
        r.showLines();
    };
    // An empty judgement comes back for guesses that aren't other words. Otherwise `totTime` grows
    // by 5, from 4 to 9 for instance, and may pass the starting 10.
    m.judge = [](RoundContext& r, const std::string& guess) {
        if (!isOtherWord(r, guess)) return qround::Judgement{};
        r.state.totTime += 5;
        r.showLines();
        return otherWordJudgement();
    };
    return m;
}

} // namespace quill
