#pragma once
// The round's own board: the five-slot word row. A target drawn from the pool (or from the
// pre-drawn positions), some of its letters blanked by the blank rule, and a bank of the blanked
// letters with fillers. The blanks fill left to right; a full row is judged by the accept rule, or
// by the mode's judge.
#include "round/wordBoard.h"

namespace qround {

class WordRow : public WordBoard {
public:
    BoardStart start(RoundContext& r) override;
    BoardSet deal(RoundContext& r) override;
    bool hasNext(RoundContext& r) const override;
    void moveOn(RoundContext& r) override;
    std::vector<eng::Point> outlines(RoundContext& r, const BoardSet& first) const override;
    void place(RoundContext& r, const BoardSet& set, std::size_t k, char letter) override;
    Judgement judge(RoundContext& r, const BoardSet& set, const std::string& placed) override;
    std::vector<std::string> goalWords(const BoardSet& set, const std::string& placed) const override;
    void solved(RoundContext& r, const BoardSet& set, const std::string& placed) override;

    // The pattern with the placed letters written over its blanks, left to right.
    static std::string filled(const std::string& pattern, const std::string& placed);

private:
    void choosePositions(RoundContext& r);
    void drawTarget(RoundContext& r);
    std::string drawTiles(RoundContext& r) const;
};

// The blank layouts of `blanks` blanks: the mode's own, else the round's table (`blankLayouts`).
const std::vector<std::vector<std::size_t>>& layoutsFor(const BlankRule& rule, int blanks);

} // namespace qround
