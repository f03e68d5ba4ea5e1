#pragma once
// Pieces every menu screen shares: the screen layout for the device, the fixed colours,
// the backing-circle palette, theme backgrounds and small object helpers.
#include <string>
#include <vector>

#include "engine/display.h"
#include "main.h"
#include "records/menuEntry.h"
#include "round/screenGeometry.h"

namespace quill::menus {

// Fixed colours of the game (8-bit values as fractions).
inline constexpr eng::Color kDayBack = eng::rgb255(239, 250, 240);
inline constexpr eng::Color kMainDefault = eng::rgb255(149, 41, 56);
inline constexpr eng::Color kNightBack = eng::rgb255(29, 30, 26);
inline constexpr eng::Color kNightAccent = eng::rgb255(205, 55, 100);
inline constexpr eng::Color kBlack{0, 0, 0, 1};
inline constexpr eng::Color kWhite{1, 1, 1, 1};

// The screen as a menu lays itself out: geometry, image set and scale, recomputed at each load.
struct Layout {
    float W = 0, H = 0;          // visible width and height
    float left = 0, top = 0;     // visible origin
    qround::DeviceProfile profile;
    float scale = 1;             // `scaleMe`: the image set's scale on this screen
    float ratioW = 1;            // screenWidth / reference width
    float ratioH = 1;            // screenHeight / reference height
    bool iPadClass = false;
    std::string icon(const std::string& name) const { return qround::iconPath(profile, name); }
    std::string letter(char c) const { return qround::letterTilePath(profile, c); }
    // The square frame edge of the menus' picture sheets for this image set.
    int leaderboardFrame() const;
    int goalFrame() const { return leaderboardFrame(); }
    int modeSheetFrame() const;
};

// Computes the layout and stores geometry and the notch flag in the shared globals.
Layout computeLayout(App& app);

// Backing-circle colour of the active theme (`myBColors`).
eng::Color backingColor(int theme);
// "images/<name>.png" of a theme that has a background picture, "" for the plain colour.
std::string themeBackgroundPicture(int theme);
int activeTheme(App& app);

// A full-screen background tagged "backgroundR", with the theme's picture when it has one.
std::shared_ptr<eng::Rect> makeBackground(eng::Group& parent, App& app, const Layout& L);
// A picture scaled by the image set's scale.
std::shared_ptr<eng::Image> scaledIcon(eng::Group& parent, const Layout& L, const std::string& path, float x,
                                       float y, float factor = 1.f);
std::shared_ptr<eng::Text> label(eng::Group& parent, const std::string& text, const std::string& font,
                                 float size, float x, float y, eng::Color color, float boxWidth = 0);
// A full-screen black veil at 40 % that takes no taps; hidden while night mode is off.
std::shared_ptr<eng::Rect> makeVeil(eng::Group& parent, const Layout& L, bool night);

void tag(const eng::ObjPtr& o, const std::string& themeType);
// Binds a tap that always consumes it.
void onTapDo(const eng::ObjPtr& o, std::function<void()> fn);
// A rectangle that swallows every tap reaching it.
void swallowTaps(const eng::ObjPtr& o);

// The click and completed sounds, heard only while sound effects are on.
void playClick(App& app);

// The month abbreviations and day text of the play menu's calendar.
std::string monthText(int month);

} // namespace quill::menus

namespace quill::menus {
// Changes scene by name; a scene this build does not have leads to the play menu, as the relay does.
void changeScene(App& app, const std::string& name, const std::string& effect = "");
} // namespace quill::menus
