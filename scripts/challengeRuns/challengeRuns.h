#pragma once
// The challenge runs: each one the word round under its own settings, ending through the challenge
// ending. Obscure and Enigma are Hell with a few rules changed.
#include <memory>

#include "main.h"
#include "round/modeSettings.h"
#include "scripts/challengeRuns/challengeEnding.h"

namespace quill::challenges {

// Hell: one clock for the whole run, 15 s to start, +10 a solve, -5 a wrong word, -2 a skip;
// ten words before it runs out.
qround::ModeSettings hellSettings();
// Obscure: Hell's screen on a five-minute clock that nothing else moves, targets from the obscure
// list, and only words that start with J, K, Q, X or Z solve.
qround::ModeSettings obscureSettings();
// Enigma: ten words drawn at the start, one letter given (never the fourth), ten minutes, every
// skipped word coming back until solved; one tile permutation a UTC day.
qround::ModeSettings enigmaSettings();

inline constexpr char kRareLetters[] = "JKQXZ";
inline constexpr char kRareLetterMessage[] = "Must start with J,K,Q,X,Z!";
bool startsWithRareLetter(const std::string& upperWord);

std::unique_ptr<eng::Scene> makeHell(App& app);
std::unique_ptr<eng::Scene> makeObscure(App& app);
std::unique_ptr<eng::Scene> makeEnigma(App& app);

} // namespace quill::challenges
