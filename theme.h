#pragma once
// The theme palettes, the theme's music loop and the night look. Palettes are data: one row per
// active theme, 0 (the default look) to 18.
#include <array>
#include <string>

#include "engine/display.h"

namespace quill {

inline constexpr int kThemeCount = 19;

struct ThemeRow {
    eng::Color background, main, buttonText;
};

// Row of active theme t (0..18); anything outside that range gets theme 0's row.
const ThemeRow& themeRow(int t);
const std::array<ThemeRow, kThemeCount>& themeRows();
// The backing circles under the round icons, one per theme.
eng::Color backingCircleColor(int t);
// The theme's music loop; "" outside 0..18.
std::string themeMusic(int t);
// The picture a themed screen fills its background with, or "" for a plain colour.
std::string themeBackground(int t);
// Themes 13 to 18 fill their "backgroundR" object with a picture that setTheme leaves alone.
inline bool isPictureTheme(int t) { return t >= 13 && t <= 18; }

// The fixed night look that screens paint over the theme colours.
namespace night {
inline constexpr eng::Color background = eng::rgb255(29, 30, 26);
inline constexpr eng::Color accent = eng::rgb255(205, 55, 100);
inline constexpr eng::Color helpText{0.69f, 0.69f, 0.69f, 1};
inline constexpr eng::Color text{1, 1, 1, 1};
inline constexpr float veilAlpha = 0.4f;
}
// The day background of the untouched screens (tutorial, splash) and theme 0's main colour.
inline constexpr eng::Color kDayBackground = eng::rgb255(239, 250, 240);
inline constexpr eng::Color kDefaultMain = eng::rgb255(149, 41, 56);

// A full-screen black veil over `parent` that takes no taps; shown at 40 % in night mode.
std::shared_ptr<eng::Rect> newNightVeil(eng::Group& parent, float width, float height, bool nightMode);
// Shows or hides the veil and moves it above everything else in its group.
void setNightVeil(eng::Rect& veil, bool nightMode);

} // namespace quill
