#pragma once
// Where the placed tiles go and how a full board is judged. The round always plays on a board: its
// own is the word row (round/wordRow.h), one target with its blanks; a screen may bring another (two
// crossing words, say). The round deals the board's sets, flies the k-th placed tile to the board's
// k-th open cell, and asks the board to judge once every open cell holds a letter. The tiles, the
// shuffle and the steps around a judgement (sounds, messages, the clock, the next set, the end)
// stay the round's.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/display.h"
#include "round/modeSettings.h"

namespace qround {

class RoundContext;

struct BoardCell {
    eng::Point at;
    char shown = 0;  // the given letter of a given cell (drawn as its capital); 0 for an open cell
};

// One deal of a board.
struct BoardSet {
    static constexpr std::size_t kAppend = std::size_t(-1);
    std::vector<std::string> words;      // the set's entries in the results, each judged at every check
    std::vector<BoardCell> cells;        // every cell of the board
    std::vector<std::size_t> fillOrder;  // the open cells, in the order placed tiles fill them
    std::string tiles;                   // the ten bank letters, lower case, before the shuffle
    int shufflePasses = 1;               // passes of the round's shuffle over `tiles`
    std::string pattern;                 // the board's tag "pattern" for the driver ("" = none)
    // The set's first row in the results; `kAppend`: the round appends `words` as new rows.
    std::size_t entry = kAppend;
    bool empty() const { return words.empty(); }
};

// How the first deal of a game goes.
enum class BoardStart {
    Deal,     // deal the first set
    Nothing,  // nothing to deal: the game ends the normal way once the screen is up
    TooFew,   // a draw too short for the mode: the game never starts (`ModeSettings::tooFewWords`)
};

class WordBoard {
public:
    virtual ~WordBoard() = default;
    // Before the first deal of a game.
    virtual BoardStart start(RoundContext& r) { (void)r; return BoardStart::Deal; }
    // A new set; an empty one means nothing is left to deal, and the game ends the normal way.
    virtual BoardSet deal(RoundContext& r) = 0;
    // Whether a next set can be dealt. A board that knows only at its deal says yes and deals an
    // empty set.
    virtual bool hasNext(RoundContext& r) const { (void)r; return true; }
    // Moves the game's position on (`iteratorCheck`) before the next deal.
    virtual void moveOn(RoundContext& r);
    // Where the permanent outlines of the build lie (default: every cell of the first set).
    virtual std::vector<eng::Point> outlines(RoundContext& r, const BoardSet& first) const;
    // Tile `letter` (lower case) placed into open cell `k` (0-based, in fill order).
    virtual void place(RoundContext& r, const BoardSet& set, std::size_t k, char letter) { (void)r, (void)set, (void)k, (void)letter; }
    // The set full: `placed` holds the placed letters (lower case) in fill order.
    virtual Judgement judge(RoundContext& r, const BoardSet& set, const std::string& placed) = 0;
    // The words an accepted set sends to the letter goals, in order.
    virtual std::vector<std::string> goalWords(const BoardSet& set, const std::string& placed) const = 0;
    // An accepted set: the board's own results rows and statistics.
    virtual void solved(RoundContext& r, const BoardSet& set, const std::string& placed) { (void)r, (void)set, (void)placed; }
};

} // namespace qround
