#pragma once
// What a mode's hook sees of the round: the game's state, the live records, and the few round
// services an end step or a rule needs. Hooks get this, never the round itself.
#include <cstddef>
#include <string>

#include "main.h"
#include "platform/value.h"
#include "round/modeSettings.h"
#include "round/roundState.h"
#include "round/seededRandom.h"

namespace qround {

class RoundLook;
class WordRound;

class RoundContext {
public:
    RoundContext(WordRound& round, RoundState& state) : state(state), round_(round) {}
    RoundContext(const RoundContext&) = delete;
    RoundContext& operator=(const RoundContext&) = delete;

    RoundState& state;

    const ModeSettings& settings() const;
    quill::App& app();
    quill::Globals& g();
    plat::Table& statTable();
    plat::Table& themeTable();
    void markAch(std::size_t slot);  // "UnlockMe" in the live table, not saved
    void saveRecord(const char* key);
    void submitScore(const std::string& key, double value);
    std::string targetStore() const;
    void showHelp(const std::string& text);
    // For an end step of the mode's own: the round's group, layout and scheduler, the tiles taken
    // out of play or off the screen, and the results.
    eng::Group& group();
    const quill::ScreenLayout& layout() const;
    eng::Scheduler& sched();
    void freezeTiles();
    void removeTiles();
    void openResults();
    // Stops the round's steps and their pause watch (leaving the results).
    void stopSteps();
    bool won() const;
    // The round's valid-word test for `guess` against the target on show: the target, an undealt
    // pool word, or a dictionary word.
    bool isValidWord(const std::string& guess) const;
    // `guess` is an undealt pool word other than the target.
    bool isPoolWord(const std::string& guess) const;
    // `guess`, upper-cased, is in "fiveWordList.txt".
    bool isDictionaryWord(const std::string& guess) const;
    // The clock, words and score lines as the state has them now.
    void showLines();
    // "fiveWordList.txt", upper case.
    const WordList& dictionary() const;
    bool allAtMostOneGuess() const;
    // For a board's deal: the look the board's cells are placed by, and the screen's seeded
    // generator (seeded with 0 when the screen gave it no seed).
    const RoundLook& look() const;
    SeededGenerator& seeded();

private:
    WordRound& round_;
};

} // namespace qround
