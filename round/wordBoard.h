#pragma once
// Where the placed tiles go and how a full board is judged. The round's own board is its word row:
// one target with its blanks. A screen may bring another board (two crossing words, say): the round
// then deals the board's sets, flies the k-th placed tile to the board's k-th open cell, and asks the
// board to judge once every open cell holds a letter. Dealing rules, tiles and the steps around a
// judgement (sounds, messages, the clock, the next set, the end) stay the round's.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/display.h"
#include "round/modeSettings.h"

namespace qround {

class RoundContext;

struct BoardCell {
    eng::Point at;
    char shown = 0;  // the given letter (capital) of a given cell; 0 for an open cell
};

// One deal of a board.
struct BoardSet {
    std::vector<std::string> words;      // the set's entries in the results, each judged at every check
    std::vector<BoardCell> cells;        // every cell of the board
    std::vector<std::size_t> fillOrder;  // the open cells, in the order placed tiles fill them
    std::string tiles;                   // the ten bank letters, lower case, before the shuffle
    int shufflePasses = 1;               // passes of the round's shuffle over `tiles`
    bool empty() const { return words.empty(); }
};

class WordBoard {
public:
    virtual ~WordBoard() = default;
    // A new set; an empty one means nothing is left to deal, and the game ends the normal way.
    virtual BoardSet deal(RoundContext& r) = 0;
    // The set full: `placed` holds the placed letters (lower case) in fill order.
    virtual Judgement judge(RoundContext& r, const BoardSet& set, const std::string& placed) = 0;
    // The words an accepted set sends to the letter goals, in order.
    virtual std::vector<std::string> goalWords(const BoardSet& set, const std::string& placed) const = 0;
};

} // namespace qround
