#pragma once
// What the lean screens (Quick Play, Fast Forward, One Way Road and the match) share: the word round
// with the lean look, no sounds, coins, records or ads, and the lean results.
#include <string>

#include "round/roundContext.h"
#include "round/modeSettings.h"

namespace quill {

qround::ModeSettings leanSettings();

// "Another valid word": not the target, but still undealt in the pool or in "fiveWordList.txt".
bool isOtherWord(qround::RoundContext& r, const std::string& guess);

// A verdict for such a word: the tiles go home as after a miss, silently.
inline qround::Judgement otherWordJudgement() { return {.verdict = qround::Verdict::Refused, .sound = false}; }

} // namespace quill
