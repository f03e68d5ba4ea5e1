/*
 * Describes a Time Attack round for the shared round scene: a short clock that starts again with
 * each word, and a score made of the seconds left. Goals and statistics use that score, while
 * coins go by the number of words solved. The callbacks hold no state of their own and read
 * everything from the round context.
 */
#include "scripts/timeAttack.h"

#include <algorithm>

#include "records/records.h"
#include "scripts/navigation.h"
#include "scripts/dailyPlay.h"
#include "scripts/threeStrikes.h"

namespace quill {

using qround::RoundContext;

qround::ModeSettings timeAttackSettings() {
    qround::ModeSettings m;
    m.wordSource = qround::WordSource::GameDictionary;
    m.drawRule = qround::DrawRule::UniformPool;
    // Twenty seconds for each word, not for the round, so play lasts until one word uses them up.
    m.clockRule = {.start = 20, .step = -1, .resetEachWord = true};
    m.scoreRule = qround::ScoreRule::SecondsLeft;
    m.endRule = {.clockZero = true};
    m.title = "Time Attack";
    setScreenNames(m, scene::kTimeAttack);
    m.praise = {"Fantastic!", "Great!", "Good Job!", "Correct!", "You're on a roll!"};
    m.rejection = {"Nope!", "Try Again!", "Not Quite!", "Keep Trying!"};
    m.coinRule = [](RoundContext& r) {
        // Paid by words, so quick solving raises the score but not the coins.
        return std::optional<qround::CoinAward>(qround::CoinAward{.coins = qround::coinsForWords(r.state.numWords)});
    };
    m.clockEndEvents = [](RoundContext& r) { r.app().decideGoals(false, "XPointsTA", r.state.currentScore); };
    // Sent before the statistics change, so "beatTaScore" sees the previous best.
    m.endGoalEvents = [](RoundContext& r) {
        r.app().decideGoals(false, "combTaScore", r.state.currentScore);
        r.app().decideGoals(false, "beatTaScore", r.state.currentScore);
        r.app().decideGoals(false, "XGamesTA", 1);
    };
    m.endRecords = [](RoundContext& r) {
        namespace s = rec::stats;
        auto& st = r.statTable();
        // With a best of 90, a score of 90 changes nothing here, but the total below still rises
        // by 90.
        if (r.state.currentScore > rec::statEntry(st, s::timescore)) st.set(s::timescore, r.state.currentScore);
        st.set(s::timeTot, rec::statEntry(st, s::timeTot) + r.state.currentScore);
        if (r.state.numSkips >= 20) r.markAch(rec::ach::twentySkips);
        if (r.allAtMostOneGuess() && r.state.numWords >= 5) r.markAch(rec::ach::oneAttemptGame);
        // Both counters go up by one for every recorded round, whatever its score.
        st.set(s::nUmtime, rec::statEntry(st, s::nUmtime) + 1);
        st.set(s::timeNumSince, rec::statEntry(st, s::timeNumSince) + 1);
    };
    return m;
}



} // namespace quill
