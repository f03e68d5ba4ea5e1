/*
 * Describes a 3 Strikes round as data for the shared round scene: plain values for the rules, and
 * callbacks for the coins, goals, leaderboard and records. The number of words solved drives all
 * of these, so there is no separate points score. The callbacks capture nothing and work only on
 * the round context they are handed.
 */
#include "scripts/threeStrikes.h"

#include "records/records.h"
#include "scripts/navigation.h"

namespace quill {

using qround::RoundContext;

qround::ModeSettings threeStrikesSettings() {
    qround::ModeSettings m;
    m.wordSource = qround::WordSource::GameDictionary;
    m.drawRule = qround::DrawRule::UniformPool;
    // The 120 seconds cover the whole round; a solved word does not refill them.
    m.clockRule = {.start = 120, .step = -1, .resetEachWord = false};
    m.scoreRule = qround::ScoreRule::WordsSolved;
    m.skipRule.cost = qround::SkipCost::BreaksHeart;
    m.livesRule = {.hearts = 3, .mendAfter = 5};
    // Whichever comes first ends the round.
    m.endRule = {.clockOut = true, .heartsGone = true};
    m.showsScoreLine = false;
    m.title = "3 Strikes";
    setScreenNames(m, scene::kThreeStrikes);
    m.watchesPause = true;
    m.praise = {"Fantastic!", "Great!", "Good Job!", "Correct!"};
    m.rejection = {"Nope!", "Try Again!", "Not Quite!"};
    // The leading space parts it from the rejection, as in "Nope! Life Lost".
    m.rejectionSuffix = " Life Lost";
    m.coinRule = [](RoundContext& r) {
        return std::optional<qround::CoinAward>(qround::CoinAward{.coins = qround::coinsForWords(r.state.numWords)});
    };
    m.clockEndEvents = [](RoundContext& r) {
        r.app().decideGoals(false, "XGames3S");
        r.app().decideGoals(false, "XPoints3S", r.state.numWords);
    };
    m.leaderboardValue = [](RoundContext& r) {
        // Not just a getter: it also copies the word count into the score, so later readers of
        // `currentScore` see words.
        r.state.currentScore = r.state.numWords;
        return double(r.state.numWords);
    };
    m.endGoalEvents = [](RoundContext& r) {
        r.app().decideGoals(false, "comb3sScore", r.state.numWords);
        r.app().decideGoals(false, "beat3sScore", r.state.numWords);
    };
    m.endRecords = [](RoundContext& r) {
        namespace s = rec::stats;
        auto& st = r.statTable();
        // A tie leaves the best alone, while the total below grows by this round's words either
        // way.
        if (r.state.numWords > rec::statEntry(st, s::threeStrikesscore)) st.set(s::threeStrikesscore, r.state.numWords);
        st.set(s::threeStrikesTot, rec::statEntry(st, s::threeStrikesTot) + r.state.numWords);
        if (r.state.numSkips >= 20) r.markAch(rec::ach::twentySkips);
        if (r.state.numLives == 1 && r.state.numWords >= 10) r.markAch(rec::ach::threeStrikesNoHeartLost);
        if (r.state.numWords == 0) st.set(s::num3steikesBroken, rec::statEntry(st, s::num3steikesBroken) + 1);
        // The five-word minimum keeps a round with few or no words from earning this.
        if (r.allAtMostOneGuess() && r.state.numWords >= 5) r.markAch(rec::ach::oneAttemptGame);
        st.set(s::num3strikes, rec::statEntry(st, s::num3strikes) + 1);
        st.set(s::threeStrikesNumSince, rec::statEntry(st, s::threeStrikesNumSince) + 1);
    };
    return m;
}


} // namespace quill
