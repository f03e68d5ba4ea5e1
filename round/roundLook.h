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

// The objects of a look that the round writes to or takes taps from, and that a screen may move or
// hide (through `WordRound::lookObjects`). Any may be null.
struct LookObjects {
    std::shared_ptr<eng::Text> clockLine, wordsLine, scoreLine, helpLine, title;
    eng::ObjPtr xButton, skipButton;
    eng::ObjPtr infoPanel;  // the banner the clock and words lines stand on
};

class RoundLook {
public:
    virtual ~RoundLook() = default;
    // Lays the look out under `view`, below where the board goes.
    virtual LookObjects build(eng::Group& view, quill::App& app, const ModeSettings& settings) = 0;
    // After the board and the hearts exist: last placements (a notch), the veil and anything drawn over
    // the board. `hearts` belong to the round but sit in the look's info area.
    virtual void finish(eng::Group& view, quill::App& app, const std::vector<eng::ObjPtr>& hearts) = 0;
    // The last thing the build adds, after the first night pass: what must lie over the veil at the
    // first word (the cross-promotion banner). Later night passes lay the veil over it.
    virtual void addLast(eng::Group& view, quill::App& app) { (void)view; (void)app; }
    // The texts of the info lines.
    virtual std::string clockText(const std::string& time) const = 0;
    virtual std::string wordsText(int words, int outOf) const = 0;
    virtual std::string scoreText(int score) const = 0;
    // The look's own objects that the theme colouring repaints.
    virtual std::vector<eng::ObjPtr> themed() const = 0;
    // Day or night: `extra` are the round's objects (tiles, word row, hearts) to colour with the look's.
    virtual void paint(eng::Group& view, quill::App& app, const std::vector<eng::ObjPtr>& extra) = 0;

    // The board's pictures and places. By default the image set of the screen's profile, the word
    // row half way down with its places W/5 apart.
    virtual std::string tilePicture(const quill::ScreenLayout& s, char letter) const { return quill::letterTilePath(s.profile, letter); }
    virtual std::string outlinePicture(const quill::ScreenLayout& s) const { return quill::iconPath(s.profile, "blankLetterOutlineFlat"); }
    virtual float tileScale(const quill::ScreenLayout& s) const { return float(s.ratios.scale); }
    // Whether a white circle lies behind each letter, and its radius: 0.4 of the picture's height
    // times `backingScale`.
    virtual bool tileBacking() const { return true; }
    virtual float backingScale(const quill::ScreenLayout& s) const { return float(s.geometry.screenWidth / s.profile.hizzy); }
    // Place k (1-5) of the word row.
    virtual eng::Point rowPlace(const quill::ScreenLayout& s, int k) const {
        const auto& g = s.geometry;
        return {float(g.screenLeft + (2 * k - 1) * g.screenWidth / 10), float(g.screenTop + g.screenHeight / 2)};
    }
    // Whether the theme colours the round's objects, and whether a night veil covers the round (a
    // tile tapped at night then stays under it).
    virtual bool wearsTheme() const { return true; }
    virtual bool veiled() const { return true; }
};

// How far a notched screen moves the themed look's top row (X, skip, their discs, the title banner),
// its info banner with the lines and hearts, and its help line, as shares of the screen height.
struct NotchShift {
    float topRow = 1.f / 18, info = 1.f / 35, help = 1.f / 50;
};

// The themed look: theme colours and pictures, a veil at night.
struct ThemedOptions {
    NotchShift notch;               // the challenge runs move less than the main modes
    bool whiteBannerTitle = false;  // Daily Play: the banner's title in pure white, not the light cream
    // Daily Play: info lines at W/15 only on the four iPad pixel sizes, not on every iPad-class screen.
    bool infoSizeByPixels = false;
    int wordsLeftFrom = 0;          // Combo: above 0 the words line counts down, "Words: <left>"
};
std::unique_ptr<RoundLook> themedLook(ThemedOptions options = {});

// The lean look: no banners, themes or veil; its own night colours and the large letter pictures.
struct LeanOptions {
    bool endCircle = true;        // the black circle that ends the game, top left
    bool skip = true;             // the skip circle takes taps (else it is there, fully transparent)
    std::string letterFolder = "Android";  // "images/<folder>/letter<L>Flat-2560.png"
    bool match = false;           // the match's counters: own words and score left, the opponent's right
};
std::unique_ptr<RoundLook> leanLook(LeanOptions options = {});

} // namespace qround
