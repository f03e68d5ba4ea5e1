#include "scripts/challengeRuns/challengeEnding.h"

#include <functional>
#include <memory>

#include "engine/engine.h"
#include "platform/kvStore.h"
#include "platform/services.h"
#include "records/records.h"
#include "scripts/menuKit/menuServices.h"
#include "scripts/navigation.h"

namespace quill::challenges {

bool tenWordsSolved(qround::RoundContext& r) { return r.state.numWords >= 10; }

ChallengeEnding::ChallengeEnding(Run run, CompletionTest completed) : run_(run), completed_(std::move(completed)) {}

qround::ModeSettings ChallengeEnding::configure(ChallengeEnding* ending, Run run, qround::ModeSettings s) {
    const ChallengeRun& c = challengeRun(run);
    s.title = c.title;
    setScreenNames(s, c.scene);
    s.showPlayAgain = false;
    s.exitButton = {.label = "Return to Challenges", .scene = scene::kChallengesMenu, .effect = eng::Effect::Fade};
    s.pacesAds = c.pacesAds;
    s.leaderboard.clear();
    // The end step has credited and saved the reward; the banner counts it from the balance before.
    s.coinRule = [ending](qround::RoundContext&) {
        return std::optional<qround::CoinAward>({.coins = ending->myCValue_, .oldTotal = ending->paidFrom_, .credited = true});
    };
    s.customEnd = [ending](qround::RoundContext& r) { ending->endStep(r); };
    // The ending plays the completed or the failed sound itself.
    s.endSound = false;
    // A word list too short for the run's draw: the player gets the entry back and the menu.
    s.tooFewWords = [run](qround::RoundContext& r, std::size_t drawn) {
        const ChallengeCard& card = challengeCard(run);
        auto& themes = r.themeTable();
        themes.set(rec::theme::coins, rec::statEntry(themes, rec::theme::coins) + card.price);
        r.saveRecord(rec::keys::themeTable);
        const std::string why = "This challenge needs " + std::to_string(r.settings().preDrawCount) + " words and found " +
                                std::to_string(drawn) + ". Your " + std::to_string(card.price) + " coins are back.";
        // The way in may still be on its transition, which would swallow the change.
        auto leave = std::make_shared<std::function<void()>>();
        *leave = [&r, why, weak = std::weak_ptr<std::function<void()>>(leave)] {
            if (r.app().engine().scenes().isTransitioning()) {
                r.sched().after(50, [self = weak.lock()] { (*self)(); });
                return;
            }
            changeScene(r.app(), scene::kChallengesMenu, eng::Effect::Fade);
            menus::svc::alert(r.app(), "Not Enough Words", why, {"Okay"}, {});
        };
        (*leave)();
    };
    return s;
}

void ChallengeEnding::reset() {
    myCValue_ = 0;
    paidFrom_ = 0;
    result_ = -1;
    leftPanel_.reset();
    rightPanel_.reset();
    challengeText_.reset();
    resultText_.reset();
}

void ChallengeEnding::endStep(qround::RoundContext& r) {
    if (result_ != -1) return;
    const ChallengeRun& c = info();
    const bool completed = completed_ && completed_(r);
    result_ = completed ? 1 : 0;
    // The completion and its reward reach the file in one transaction, now: a game closed during the
    // curtain keeps both or neither, never a completed run that paid nothing.
    plat::SaveBatch batch(r.app().records().store());
    if (completed) {
        // The goal counts only while the run's flag is still 0, so it goes first.
        r.app().decideGoals(false, "compCha", std::string(runName(run_)));
        r.statTable().set(c.statFlag, 1);
        r.markAch(c.achSlot);
        r.saveRecord(rec::keys::achTable);
    }
    // Also after a failed run: what it counted in play (Obscure's refused words) ends with it.
    r.saveRecord(rec::keys::statTable);
    // Paid also when it is 0: the banner then shows "+0" and the record is saved unchanged.
    myCValue_ = completed ? c.reward : 0;
    auto& themes = r.themeTable();
    paidFrom_ = rec::statEntry(themes, rec::theme::coins);
    themes.set(rec::theme::coins, paidFrom_ + myCValue_);
    r.saveRecord(rec::keys::themeTable);
    r.app().playSound(completed ? kCompletedSound : kIncompleteSound);
    comChallengeTrans(r);
}

void ChallengeEnding::comChallengeTrans(qround::RoundContext& r) {
    r.freezeTiles();

    auto& view = r.group();
    const auto& geo = r.layout().geometry;
    const float W = float(geo.screenWidth), H = float(geo.screenHeight);
    const float left = float(geo.screenLeft), top = float(geo.screenTop);
    const float cx = float(geo.centerX), cy = float(geo.centerY);
    // Each panel starts just beyond its own edge and stops at the middle: they meet, never cross.
    leftPanel_ = eng::newRect(view, left - W / 4, cy, W / 2, H);
    rightPanel_ = eng::newRect(view, left + W + W / 4, cy, W / 2, H);
    for (auto* p : {&leftPanel_, &rightPanel_}) {
        (*p)->setFillColor(0, 0, 0, 1);
        (*p)->name = "curtain";
    }
    auto makeLabel = [&](const char* text, float y) {
        auto t = eng::newText(view, {.text = text, .font = "Anton", .size = W / 5, .x = cx, .y = y,
                                     .align = eng::Align::Center});
        t->isVisible = false;
        return t;
    };
    challengeText_ = makeLabel("CHALLENGE", top + 4 * H / 11);
    resultText_ = makeLabel(result_ == 1 ? "COMPLETED!" : "FAILED!", top + 6 * H / 11);
    challengeText_->name = "challengeLabel";
    resultText_->name = "challengeResult";

    auto& sched = r.sched();
    sched.tween(leftPanel_, {.x = left + W / 4, .time = kCurtainClosedMs});
    sched.tween(rightPanel_, {.x = left + 3 * W / 4, .time = kCurtainClosedMs, .onComplete = [this, &r] { dummyFunc(r); }});
}

void ChallengeEnding::dummyFunc(qround::RoundContext& r) {
    r.removeTiles();
    const eng::Color c = result_ == 1 ? kCompletedGold : kFailedRed;
    challengeText_->setFillColor(c);
    resultText_->setFillColor(c);
    auto& sched = r.sched();
    sched.after(100, [this, &r] {
        challengeText_->isVisible = true;
        challengeText_->alpha = 0;
        r.sched().tween(challengeText_, {.alpha = 1.f, .time = 1});
        r.app().playSound(kHeavyClickSound);
    });
    sched.after(600, [this, &r] {
        resultText_->isVisible = true;
        swipeAway(r);
    });
}

void ChallengeEnding::swipeAway(qround::RoundContext& r) {
    r.app().playSound(kHeavyClickSound);
    const float W = float(r.layout().geometry.screenWidth);
    auto& sched = r.sched();
    sched.tween(challengeText_, {.x = challengeText_->x - W, .time = 1000, .delay = 500});
    sched.tween(resultText_, {.x = resultText_->x + W, .time = 1000, .delay = 500, .onComplete = [&r] { r.openResults(); }});
}

ChallengeRunScene::ChallengeRunScene(App& app, Run run, qround::ModeSettings settings, CompletionTest completed)
    : RoundScene(app, ChallengeEnding::configure(&ending_, run, std::move(settings))), ending_(run, std::move(completed)) {}

void ChallengeRunScene::loaded() {
    ending_.reset();
    auto& audio = app().services().audio();
    audio.loadSound(kIncompleteSound);
    audio.loadSound(kHeavyClickSound);
}

} // namespace quill::challenges
