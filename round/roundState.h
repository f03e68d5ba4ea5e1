#pragma once
// What one game of the word round knows, and what one dealt target knows. The round resets it
// with `state = {}` at every build, so no value leaks from one game (or one word) into the next.
#include <array>
#include <string>
#include <vector>

#include "round/wordLists.h"

namespace qround {

struct WordState {
    std::string choseWord;           // the target
    std::string tempNewString;       // the pattern, "_" in the blanks
    std::vector<int> locationTable;  // 1-based blank positions, ascending
    std::string removedLetters;      // the blanked letters, in position order
    std::string playLetters;         // the ten bank letters
    std::array<std::string, 5> letterChoice;  // the letters placed, one per blank
    int myActives = 0;               // blanks still open to a tap
    std::vector<std::string> usedWords;
    bool isDestroy = false;          // the tiles leave (true) or go home at the next give-back
    std::string guessBuffer;         // what the word row shows
    std::string placed;              // a screen's own board: the placed letters in fill order
};

struct RoundState {
    std::vector<std::string> allWordsTable;  // every dealt target, for the results
    std::vector<int> attemptTable;           // judged guesses per dealt target
    int iteratorCheck = 1;                   // from 1
    std::vector<int> dReps, nReps;           // blank count and layout per target
    WordPool listOfWordsDup;                 // the pool of undealt targets
    int numWords = 0;                        // words solved
    double currentScore = 0;
    int totTime = 0;
    int numSkips = 0;
    int numLives = 1;    // the slot of the next heart to break; hearts + 1 = all broken
    int numCorrect = 0;  // accepted words since the last reset (hearts)
    std::string currentBoard;
    std::vector<std::string> list25;     // pre-drawn targets
    std::vector<bool> completionTable;   // true = solved
    bool ended = false;
    bool heartbeatStopped = false;
    WordState word;
};

} // namespace qround
