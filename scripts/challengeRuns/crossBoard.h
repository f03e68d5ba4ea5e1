#pragma once
// The CrossWord board: two five-letter words crossing at their second letter, one across and one
// down through the across word's second cell. Only the crossing letter is given; the eight other
// cells fill in a fixed order (across 1, 3, 4, 5, then down 1, 3, 4, 5) from a bank of two random
// fillers and the eight missing letters.
#include <array>
#include <string>

#include "main.h"
#include "round/wordBoard.h"

namespace quill::challenges {

// Where the board and the info panel beside it stand on a screen.
struct CrossGeometry {
    std::array<eng::Point, 9> cells;  // across 1-5, then down 1, 3, 4, 5
    float cell = 0;                   // the distance between two cells
    eng::Point info;                  // the info panel's centre
    float infoWidth = 0, infoHeight = 0;
    eng::Point help;                  // the help line
};
// `topRowDrop`: how far a notched screen lowered the title banner and the skip control, which the
// info panel keeps clear of.
CrossGeometry crossGeometry(const ScreenLayout& layout, float cellSize, float topRowDrop = 0);

class CrossBoard : public qround::WordBoard {
public:
    qround::BoardSet deal(qround::RoundContext& r) override;
    qround::Judgement judge(qround::RoundContext& r, const qround::BoardSet& set, const std::string& placed) override;
    std::vector<std::string> goalWords(const qround::BoardSet& set, const std::string& placed) const override;

    // The across and the down guess as built: placed letters in lower case, the crossing letter a capital.
    static std::array<std::string, 2> guesses(char crossLetter, const std::string& placed);

private:
    char letter_ = 'A';
};

// The cell size the board is laid out with: the blank outline as the screen shows it.
float crossCellSize(App& app, const ScreenLayout& layout);

} // namespace quill::challenges
