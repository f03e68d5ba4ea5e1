#pragma once
// What a round screen is dressed in around its board: the background, the banners, the clock, words
// and score lines, the help line, the X and the skip, and how it all looks by day, by theme and at
// night. The round owns the rules, the board and the steps; a look owns only what it draws. The
// themed look is the one the main modes and the challenge runs wear.
#include <memory>
#include <string>
#include <vector>

#include "engine/display.h"
#include "round/modeSettings.h"
#include "screen.h"

namespace quill {
class App;
}

namespace qround {

// The objects of a look that the round writes to or takes taps from. Any may be null.
struct LookObjects {
    std::shared_ptr<eng::Text> clockLine, wordsLine, scoreLine, helpLine, title;
    eng::ObjPtr xButton, skipButton;
};

class RoundLook {
public:
    virtual ~RoundLook() = default;
    // Lays the look out under `view`, below where the board goes.
    virtual LookObjects build(eng::Group& view, quill::App& app, const ModeSettings& settings) = 0;
    // After the board and the hearts exist: last placements (a notch), the veil and anything drawn over
    // the board. `hearts` belong to the round but sit in the look's info area.
    virtual void finish(eng::Group& view, quill::App& app, const std::vector<eng::ObjPtr>& hearts) = 0;
    // The texts of the info lines.
    virtual std::string clockText(const std::string& time) const = 0;
    virtual std::string wordsText(int words, int outOf) const = 0;
    virtual std::string scoreText(int score) const = 0;
    // The look's own objects that the theme colouring repaints.
    virtual std::vector<eng::ObjPtr> themed() const = 0;
    // Day or night: `extra` are the round's objects (tiles, word row, hearts) to colour with the look's.
    virtual void paint(eng::Group& view, quill::App& app, const std::vector<eng::ObjPtr>& extra) = 0;
};

// The themed look: theme colours and pictures, a veil at night.
std::unique_ptr<RoundLook> themedLook();

} // namespace qround
