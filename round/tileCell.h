#pragma once
// The one maker of a letter cell: a tile of the bank, a given letter of a board, or an open cell's
// outline, each over a white backing circle when the look has one. The look decides the picture,
// the scale and the backing, so every cell of a screen wears the same letters.
#include <memory>

#include "engine/display.h"
#include "main.h"
#include "round/roundLook.h"

namespace qround {

struct TileCell {
    std::shared_ptr<eng::Image> image;
    std::shared_ptr<eng::Circle> backing;  // null when the look has none
};

// A cell at `at` in `into`: `letter`'s picture tinted in the main colour, or with `letter` 0 an
// open cell's outline with its backing hidden.
TileCell makeCell(eng::Group& into, quill::App& app, const RoundLook& look, eng::Point at, char letter);

} // namespace qround
