#include "round/wordRound.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "engine/engine.h"
#include "platform/services.h"
#include "records/records.h"
#include "round/coinBanner.h"
#include "round/hearts.h"
#include "round/results.h"

// The end of a game: the steps stopped, the records it changes in one batch, the leaderboard, and
// the results with their coins and the interstitial.
namespace qround {

namespace {
const std::string kCompleted = "soundFx/Event 3.mp3";
} // namespace

bool paceInterstitial(int draw, int& counter) {
    if (counter > 0 || (draw > 70 && counter > -2)) {
        counter -= 1;
        return false;
    }
    counter = 3;
    return true;
}

int coinsForWords(int numWords) { return std::min(10, std::max(0, numWords * 10 / 12)); }

void WordRound::killClock() {
    if (state_.ended) return;
    state_.ended = true;
    // Every pending step of the screen, not only the clock: nothing deals or repaints under the results.
    steps_.cancelAll();
    nightTimer.cancel();
    state_.word.myActives = 0;
    if (skipButton) skipButton->clearListeners();
    if (xButton) xButton->clearListeners();
    if (settings_.endSound && !settings_.quiet) app().playSound(kCompleted);
    if (hearts_) hearts_->stop();
    else state_.heartbeatStopped = true;
    // Every record the end changes (statistics, achievements, coins, goals, the day played) reaches
    // the file in one transaction: a kill during the end keeps all of it or none.
    plat::SaveBatch batch(app().records().store());
    if (settings_.customEnd) settings_.customEnd(context_);
    else standardEnd();
}

void WordRound::submitScore(const std::string& key, double value) {
    auto& services = app().services();
    const std::string id = services.config().leaderboardId(key, targetStore());
    if (id.empty()) {
        std::cerr << "word round: no leaderboard id for \"" << key << "\"\n";
        return;
    }
    services.gameService().submitScore(id, std::int64_t(std::llround(value)), [](bool) {});
}

void WordRound::standardEnd() {
    if (!settings_.leaderboard.empty()) {
        submitScore(settings_.leaderboard, settings_.leaderboardValue ? settings_.leaderboardValue(context_) : state_.currentScore);
        state_.currentBoard = settings_.leaderboard;
    }
    destroyLetters();
    if (settings_.endGoalEvents && settings_.keepsRecords) settings_.endGoalEvents(context_);
    resultsScreen();
    if (!settings_.keepsRecords) return;
    if (settings_.endRecords) settings_.endRecords(context_);
    saveRecord(rec::keys::achTable);
    saveRecord(rec::keys::statTable);
}

void WordRound::openResults() {
    destroyLetters();
    resultsScreen();
}

bool WordRound::won() const {
    const EndRule& end = settings_.endRule;
    if (end.wordsToWin > 0) return state_.numWords >= end.wordsToWin;
    if (end.allSolved && !state_.completionTable.empty())
        return std::all_of(state_.completionTable.begin(), state_.completionTable.end(), [](bool b) { return b; });
    return false;
}

bool WordRound::allAtMostOneGuess() const {
    return std::all_of(state_.attemptTable.begin(), state_.attemptTable.end(), [](int a) { return a <= 1; });
}

void WordRound::markAch(std::size_t slot) {
    if (achTable_) rec::setUnlockMe(*achTable_, slot);
}

void WordRound::saveRecord(const char* key) {
    if (settings_.keepsRecords) app().records().save(key);
}

// ---------------------------------------------------------------- results

void WordRound::resultsScreen() {
    std::optional<CoinAward> award;
    if (settings_.coinRule && settings_.keepsRecords) award = settings_.coinRule(context_);
    if (settings_.pacesAds) {
        const int draw = int(app().services().random().range(1, 100));
        if (paceInterstitial(draw, g().numCanAdPlay)) {
            auto& ads = app().services().ads();
            if (ads.isLoaded("interstitial")) ads.show("interstitial");
        }
    }
    results_ = std::make_unique<ResultsOverlay>(context_);
    results_->show();
    if (titleText) applyTheme();
    if (award) payCoins(*award);
}

// Credits the award and counts it up on the banner, in the order the award asks for.
void WordRound::payCoins(const CoinAward& award) {
    const double balance = rec::statEntry(*themeTable_, rec::theme::coins);
    auto credit = [&] {
        themeTable_->set(rec::theme::coins, balance + award.coins);
        saveRecord(rec::keys::themeTable);
    };
    if (award.creditFirst && !award.credited) credit();
    banner_ = std::make_unique<CoinBanner>(scene_, layout(), *themeTable_);
    banner_->show(award.coins, award.credited || award.creditFirst ? award.oldTotal : balance);
    if (!award.credited && !award.creditFirst) credit();
}

} // namespace qround
