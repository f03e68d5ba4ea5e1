#pragma once
// The one home of the game's colours: the theme palettes, the backing circles, the theme's music and
// background picture, the fixed day and night colours, the night veil and night colouring by tag.
// Palettes are data: one row per active theme, 0 (the default look) to 18.
#include <array>
#include <memory>
#include <string>

#include "engine/display.h"
#include "screen.h"

namespace quill {

inline constexpr int kThemeCount = 19;

struct ThemeRow {
    eng::Color background, main, buttonText;
};

// Row of active theme t (0..18); anything outside that range gets theme 0's row.
const ThemeRow& themeRow(int t);
const std::array<ThemeRow, kThemeCount>& themeRows();
// The backing circles under the round icon buttons (`myBColors`), one per theme; neither the theme
// colouring nor night mode repaints them.
eng::Color backingCircleColor(int t);
// The theme's music loop; "" outside 0..18.
std::string themeMusic(int t);
// Themes 13 to 18 fill their "backgroundR" object with a picture that setTheme leaves alone.
inline bool isPictureTheme(int t) { return t >= 13 && t <= 18; }
// The picture a themed screen fills its background with, or "" for a plain colour. Screens that
// show only the space picture (and no holiday ones) pass `withHolidays` false.
std::string themeBackground(int t, bool withHolidays = true);

// Fixed colours of the game.
inline constexpr eng::Color kDayBackground = eng::rgb255(239, 250, 240);  // also the light text of banners
inline constexpr eng::Color kDefaultMain = eng::rgb255(149, 41, 56);      // theme 0's main colour
inline constexpr eng::Color kBlack{0, 0, 0, 1};
inline constexpr eng::Color kWhite{1, 1, 1, 1};
inline constexpr eng::Color kGrey{0.69f, 0.69f, 0.69f, 1};                // help lines and attempts

// The fixed night look that screens paint over the theme colours.
inline constexpr eng::Color kNightBackground = eng::rgb255(29, 30, 26);
inline constexpr eng::Color kNightAccent = eng::rgb255(205, 55, 100);
inline constexpr eng::Color kNightHelp = kGrey;
inline constexpr eng::Color kNightText = kWhite;
inline constexpr float kNightVeilAlpha = 0.4f;

// What an object becomes at night. A screen tags its objects once with `setNightRole` (the fill)
// and `setNightStrokeRole` (the outline), and `paintNight` recolours them all; only a screen's
// exceptions need code of their own.
enum class NightRole { Background, Accent, Text, Help, Black, Day };
void setNightRole(const eng::ObjPtr& o, NightRole role);
void setNightStrokeRole(const eng::ObjPtr& o, NightRole role);
// Recolours every object under `root` that carries a night role, fill and outline.
void paintNight(eng::Group& root);

// A full-screen black veil at its place in `parent`'s drawing order; it takes no taps.
std::shared_ptr<eng::Rect> newNightVeil(eng::Group& parent, const ScreenGeometry& screen, bool nightMode);
// Shows the veil at 40 % in night mode and hides it otherwise; it keeps its place in the drawing order.
void setNightVeil(eng::Rect& veil, bool nightMode);

} // namespace quill
