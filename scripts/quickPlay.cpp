#include "scripts/quickPlay.h"

#include "scripts/leanRound.h"
#include "scripts/navigation.h"

namespace quill {

using qround::RoundContext;

QuickPlay::QuickPlay(App& app) : RoundScene(app, settings(this)) {}

qround::ModeSettings QuickPlay::settings(QuickPlay* self) {
    qround::ModeSettings m = leanSettings();
    m.clockRule = {.start = 60, .step = -1, .resetEachWord = false};
    m.endRule = {.clockZero = true};
    m.title = "Quick Play";
    setScreenNames(m, scene::kQuickPlay);
    // Set from the clock before it moves: the worth of a solve rises as the minute runs out.
    m.beforeTick = [self](RoundContext& r) {
        const int t = r.state.totTime;
        if (t >= 40 && t <= 60) self->scoreIncrementer_ = 50;
        else if (t >= 20 && t < 40) self->scoreIncrementer_ = 100;
        else if (t > 0 && t < 20) self->scoreIncrementer_ = 150;
    };
    m.solved = [self](RoundContext& r) {
        r.state.currentScore += self->scoreIncrementer_;
        r.showLines();
    };
    m.judge = [self](RoundContext& r, const std::string& guess) {
        if (!isOtherWord(r, guess)) return qround::Judgement{};
        // Half a solve, rounded up, as often as it is entered.
        r.state.currentScore += (self->scoreIncrementer_ + 1) / 2;
        r.showLines();
        return otherWordJudgement();
    };
    return m;
}

} // namespace quill
