#pragma once
// The challenge runs: each one the word round under its own settings, ending through the challenge
// ending. Obscure and Enigma are Hell with a few rules changed.
#include <array>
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

// The Combo rules as the rule draw leaves them, and the three time values the run draws itself.
struct ComboRules {
    int handicap = 1;  // 1 Hearts, 2 No Skips, 3 Time Punish
    int blanks = 1;    // 1, 2, 3: 2, 3 or 4 blanks a word
    int clock = 1;     // 1 Fixed Time, 2 Time Reset, 3 Time Addition
    int words = 10;    // words to solve
    int numSeconds = 120, timeReset = 15, incrementTime = 10;
};
inline constexpr std::array<int, 4> kComboSeconds{120, 180, 240, 300};
inline constexpr std::array<int, 4> kComboResetSeconds{15, 20, 25, 30};
inline constexpr std::array<int, 3> kComboIncrementSeconds{10, 15, 20};
// Combo: every target drawn up front, five for each word to solve, dealt once each in draw order.
qround::ModeSettings comboSettings(const ComboRules& rules);
// SandBox: no target; ten drawn tiles a deal and any listed word counts, ten of them in five minutes.
qround::ModeSettings sandBoxSettings();

// CrossWord: five sets of two crossing words on a ten-minute clock.
qround::ModeSettings crossWordSettings();

// The CrossWord screen sets its info panel beside the board.
class CrossWordRun : public ChallengeRunScene {
public:
    explicit CrossWordRun(App& app);

protected:
    void afterBuild() override;
};

// The Combo run reads its rules when it is entered.
class ComboRun : public ChallengeRunScene {
public:
    explicit ComboRun(App& app);
    const ComboRules& rules() const { return rules_; }

protected:
    void beforeBuild() override;

private:
    ComboRules rules_;
};

inline constexpr char kRareLetters[] = "JKQXZ";
inline constexpr char kRareLetterMessage[] = "Must start with J,K,Q,X,Z!";
bool startsWithRareLetter(const std::string& upperWord);

std::unique_ptr<eng::Scene> makeHell(App& app);
std::unique_ptr<eng::Scene> makeObscure(App& app);
std::unique_ptr<eng::Scene> makeEnigma(App& app);
std::unique_ptr<eng::Scene> makeCombo(App& app);
std::unique_ptr<eng::Scene> makeSandBox(App& app);
std::unique_ptr<eng::Scene> makeCrossWord(App& app);

} // namespace quill::challenges
