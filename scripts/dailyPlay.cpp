/*
 * Runs the daily round: settings describes the mode with callbacks into the scene, loaded fixes
 * the day's key and seeds the word draw with it, and beforeBuild clears the flags that endStep
 * sets. Everything turns on comparing tempString_, the key of this load, with
 * lastSavedRandomSeed_, the key of the last day whose round ended. endStep has to compare them
 * before it overwrites the saved key, because a match means the day is used up and brings neither
 * score nor coins.
 */
#include "scripts/dailyPlay.h"

#include <algorithm>

#include "engine/engine.h"
#include "records/dayKey.h"
#include "records/records.h"
#include "round/roundLook.h"
#include "scripts/navigation.h"
#include "round/seededRandom.h"

namespace quill {

using qround::RoundContext;

// settings runs before the members of this class are constructed, so it may capture the pointer in
// callbacks but must not read a member through it.
DailyPlay::DailyPlay(App& app) : RoundScene(app, settings(this)) {}

qround::ModeSettings DailyPlay::settings(DailyPlay* self) {
    qround::ModeSettings m;
    m.wordSource = qround::WordSource::BuiltinList;
    m.drawRule = qround::DrawRule::PreDrawnSeeded;
    m.preDrawCount = 25;
    m.clockRule = {.start = 0, .step = +1, .resetEachWord = false};
    m.scoreRule = qround::ScoreRule::None;
    m.endRule = {.allSolved = true};
    m.showsScoreLine = false;
    m.wordsOutOf = 25;
    m.title = "Daily Play";
    m.bannerTitle = "Daily";
    m.look = [] { return qround::themedLook({.whiteBannerTitle = true, .infoSizeByPixels = true}); };
    setScreenNames(m, scene::kDailyPlay);
    m.firstAttemptSlot = rec::ach::dailyFirstAttempt;
    m.praise = {"Fantastic!", "Great!", "Good Job!", "Correct!"};
    m.rejection = {"Nope!", "Try Again!", "Not Quite!"};
    // The letter goals count only until the day's first play has ended.
    m.sendsLetterGoals = [self](RoundContext&) { return self->lastSavedRandomSeed_ != self->tempString_; };
    // Coins need canShow_, which endStep leaves set only when this is the day's first ending and
    // every word was solved.
    m.coinRule = [self](RoundContext&) -> std::optional<qround::CoinAward> {
        if (!self->canShow_) return std::nullopt;
        return qround::CoinAward{.coins = 20, .oldTotal = self->lastAmount_, .creditFirst = true};
    };
    m.customEnd = [self](RoundContext& r) { self->endStep(r); };
    return m;
}

void DailyPlay::loaded() {
    // The day the play menu was entered; the clock's local date only if nothing was handed over.
    tempString_ = qround::dayKeyFromDate(g().myDate);
    if (tempString_.empty()) {
        const auto d = engine().clock().local();
        tempString_ = rec::dayKey(d.year, d.month, d.day);
    }
    round().seedWith(qround::seedFromDayKey(tempString_));
    lastSavedRandomSeed_ = app().records().savedRandomSeed();
}

void DailyPlay::beforeBuild() {
    firstDayVar_ = false;
    canShow_ = false;
    lastAmount_ = 0;
}

void DailyPlay::endStep(RoundContext& r) {
    namespace s = rec::stats;
    auto& records = app().records();
    auto& st = r.statTable();
    auto bump = [&st](std::size_t e, double by) { st.set(e, rec::statEntry(st, e) + by); };
    // all_of is true for an empty range, so the second test keeps a round without words from
    // counting as solved.
    const bool allSolved = std::all_of(r.state.completionTable.begin(), r.state.completionTable.end(), [](bool c) { return c; }) &&
                           !r.state.completionTable.empty();
    const std::string store = r.targetStore();
    auto submit = [&] {
        // Google boards take milliseconds, the other services seconds.
        r.submitScore("daily", store == "google" ? r.state.currentScore : double(r.state.totTime));
        r.state.currentBoard = "daily";
    };
    auto scoreComplete = [&](bool sendGoals) {
        // Scores are kept in milliseconds: 250 seconds become 250000, which the google board gets
        // as it is, while the other stores get 250.
        r.state.currentScore = double(r.state.totTime) * 1000;
        const double best = rec::statEntry(st, s::dailyscore);
        // Lower is better, and 0 stands for no time yet, so a first finish is taken as the best.
        if (best == 0 || best > r.state.currentScore) {
            if (sendGoals) app().decideGoals(false, "beatDaScore", 1);
            st.set(s::dailyscore, r.state.currentScore);
        }
        bump(s::dailyTot, r.state.currentScore);
        bump(rec::stats::dailySummedPlays, 1);
        if (r.state.totTime < 300) r.markAch(rec::ach::dailyUnder300s);
        submit();
    };

    canShow_ = false;
    // The first ending ever has no earlier day to compare with. Storing the key here also keeps
    // the new-day branch below from running.
    if (!lastSavedRandomSeed_) {
        bump(s::numdailyRet, 1);
        records.save(rec::keys::statTable);
        lastSavedRandomSeed_ = tempString_;
        records.setSavedRandomSeed(tempString_);
        firstDayVar_ = true;
        canShow_ = true;
    }
    lastAmount_ = r.themeTable().num(rec::theme::coins, 0);
    if (*lastSavedRandomSeed_ != tempString_) {
        canShow_ = true;
        if (!st.get(s::bestDailyStreak).isNumber()) {
            st.set(s::bestDailyStreak, rec::statEntry(st, s::numdailyRet));
            records.save(rec::keys::statTable);
        }
        // A run of 3 becomes 4 on the following day; after a longer gap it goes to 0, while the
        // best stays as it was.
        if (qround::isNextDay(*lastSavedRandomSeed_, tempString_)) bump(s::numdailyRet, 1);
        else st.set(s::numdailyRet, 0);
        records.save(rec::keys::statTable);
        if (rec::statEntry(st, s::numdailyRet) > rec::statEntry(st, s::bestDailyStreak)) {
            st.set(s::bestDailyStreak, rec::statEntry(st, s::numdailyRet));
            records.save(rec::keys::statTable);
        }
        if (allSolved) {
            app().decideGoals(false, "complDa", 1);
            scoreComplete(true);
        }
    }
    if (firstDayVar_ && allSolved) scoreComplete(false);
    // An unfinished round pays no coins, yet the key stored next still uses up the day.
    if (!allSolved) canShow_ = false;
    lastSavedRandomSeed_ = tempString_;
    records.setSavedRandomSeed(tempString_);
    r.openResults();
    if (r.state.numSkips >= 20) r.markAch(rec::ach::twentySkips);
    if (r.allAtMostOneGuess() && r.state.numWords >= 6) r.markAch(rec::ach::oneAttemptGame);
    records.save(rec::keys::achTable);
    bump(s::NumDaily, 1);
    bump(s::dailyNumSince, 1);
    // scoreComplete changes the stat table without saving it, so this save has to come after it.
    records.save(rec::keys::statTable);
}

} // namespace quill
