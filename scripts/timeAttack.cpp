#include "scripts/timeAttack.h"

#include <algorithm>

#include "records/records.h"
#include "scripts/dailyPlay.h"
#include "scripts/threeStrikes.h"

namespace quill {

using qround::WordRound;

qround::ModeSettings timeAttackSettings() {
    qround::ModeSettings m;
    m.wordSource = qround::WordSource::GameDictionary;
    m.drawRule = qround::DrawRule::UniformPool;
    m.clockRule = {.start = 20, .step = -1, .resetEachWord = true};
    m.scoreRule = qround::ScoreRule::SecondsLeft;
    m.skipRule = qround::SkipRule::Free;
    m.endRule = {.clockZero = true};
    m.title = "Time Attack";
    m.replayName = "tournament";
    m.screenTag = "timeAttack";
    m.leaderboard = "tournament";
    m.praise = {"Fantastic!", "Great!", "Good Job!", "Correct!", "You're on a roll!"};
    m.rejection = {"Nope!", "Try Again!", "Not Quite!", "Keep Trying!"};
    m.coinRule = [](WordRound& r) {
        return std::optional<qround::CoinAward>(qround::CoinAward{.coins = qround::coinsForWords(r.numWords)});
    };
    m.clockEndEvents = [](WordRound& r) { r.app().decideGoals(false, "XPointsTA", r.currentScore); };
    // Sent before the statistics change, so "beatTaScore" sees the previous best.
    m.endGoalEvents = [](WordRound& r) {
        r.app().decideGoals(false, "combTaScore", r.currentScore);
        r.app().decideGoals(false, "beatTaScore", r.currentScore);
        r.app().decideGoals(false, "XGamesTA", 1);
    };
    m.endRecords = [](WordRound& r) {
        namespace s = rec::stats;
        auto& st = r.statTable();
        if (r.currentScore > rec::statEntry(st, s::timescore)) st.set(s::timescore, r.currentScore);
        st.set(s::timeTot, rec::statEntry(st, s::timeTot) + r.currentScore);
        if (r.numSkips >= 20) r.markAch(rec::ach::twentySkips);
        if (r.allAtMostOneGuess() && r.numWords >= 5) r.markAch(rec::ach::oneAttemptGame);
        st.set(s::nUmtime, rec::statEntry(st, s::nUmtime) + 1);
        st.set(s::timeNumSince, rec::statEntry(st, s::timeNumSince) + 1);
    };
    return m;
}



} // namespace quill
