/*
 * Holds two constant tables, one for what the menu sells and one for what a run's ending pays and
 * records, and hands out their rows by reference. A Run value is cast straight to an array index,
 * so both tables and the goals' list of names must keep the order of the enum, and callers must
 * pass one of its six values.
 */
#include "scripts/challengeRuns/challengeTable.h"

#include "records/goals.h"
#include "records/records.h"

namespace quill::challenges {

namespace {
using eng::rgb255;
namespace st = rec::stats;
namespace ach = rec::ach;

const std::array<ChallengeCard, kRunCount> kCards{{
    {Run::Obscure, "obscure", rgb255(135, 205, 175), "Obscure", 5,
     "5 Minutes, 10 words. First Letter has to start with K,J,Q,X or Z"},
    {Run::SandBox, "sandbox", rgb255(119, 70, 134), "Sandbox", 5,
     "Spell any word you can, 5 blanks, press skip to get new letters"},
    {Run::CrossWord, "crossword", rgb255(42, 89, 114), "Cross", 5,
     "Spell 2 words at once with only the second letter given, 5 sets, 10 minutes."},
    {Run::Hell, "hell", rgb255(64, 64, 64), "Hell", 10,
     "15 seconds to spell a word, -5s if wrong, -3s for skips."},
    {Run::Enigma, "enigma", rgb255(243, 196, 115), "Enigma", 10,
     "1 Letter given,no skips,10 words,10 minutes."},
    {Run::Combo, "combination", rgb255(14, 172, 189), "Combo", 10,
     "A mix of every game mode. Randomly generated every time you play."},
}};

// The rewards repeat the prices above: Hell costs 10 and pays 10. Change both together, or a
// completed run no longer returns its entry price. Combo alone leaves the ad pacing off.
const std::array<ChallengeRun, kRunCount> kRuns{{
    {scene::kObscure, "Obscure", 5, st::obscureCompl, ach::obscureCompleted, true},
    {scene::kSandBox, "SandBox", 5, st::freestyleCompl, ach::sandBoxCompleted, true},
    {scene::kCrossWord, "CrossWord", 5, st::crosswordCompl, ach::crossWordCompleted, true},
    {scene::kHell, "Hell", 10, st::hellCompl, ach::hellCompleted, true},
    {scene::kEnigma, "Enigma", 10, st::enigmaCompl, ach::enigmaCompleted, true},
    {scene::kCombo, "Combo", 10, st::comboCompl, ach::comboCompleted, false},
}};
} // namespace

const std::array<ChallengeCard, kRunCount>& challengeCards() { return kCards; }
const ChallengeCard& challengeCard(Run run) { return kCards[std::size_t(run)]; }
const ChallengeRun& challengeRun(Run run) { return kRuns[std::size_t(run)]; }
std::string_view runName(Run run) { return rec::listOfChallenges()[std::size_t(run)]; }

} // namespace quill::challenges
