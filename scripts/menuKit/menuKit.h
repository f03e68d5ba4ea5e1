#pragma once
// Pieces every menu screen shares: the screen layout as a menu reads it and small object helpers.
// Colours, backgrounds and the night look come from theme.h, the screen from the shell's screen.h.
#include <string>
#include <vector>

#include "engine/display.h"
#include "main.h"
#include "menuEntry.h"
#include "screen.h"
#include "scripts/sceneTable.h"
#include "theme.h"

namespace quill::menus {

// The screen as a menu lays itself out: geometry, image set and scale, recomputed at each load.
struct Layout {
    float W = 0, H = 0;          // visible width and height
    float left = 0, top = 0;     // visible origin
    DeviceProfile profile;
    ScreenGeometry geometry;
    float scale = 1;             // `scaleMe`: the image set's scale on this screen
    float ratioW = 1;            // screenWidth / reference width
    float ratioH = 1;            // screenHeight / reference height
    bool iPadClass = false;
    std::string icon(const std::string& name) const { return iconPath(profile, name); }
    std::string letter(char c) const { return letterTilePath(profile, c); }
    // The square frame edge of the menus' picture sheets for this image set.
    int leaderboardFrame() const;
    int goalFrame() const { return leaderboardFrame(); }
    int modeSheetFrame() const;
};

// Lays the screen out for this load (the shell publishes geometry and the notch flag) and reads it
// the way the menus use it.
Layout computeLayout(App& app);

// A full-screen background tagged "backgroundR", with the theme's picture when it has one.
std::shared_ptr<eng::Rect> makeBackground(eng::Group& parent, App& app, const Layout& L);
// The banner across the top middle of a menu screen with its title, themed and with night roles.
struct TitleBanner {
    std::shared_ptr<eng::Rect> bar;
    std::shared_ptr<eng::Text> title;
};
TitleBanner makeTitleBanner(eng::Group& parent, const Layout& L, const std::string& name, const std::string& text);
// The back arrow at the top left over its backing disc in the theme's backing colour.
struct BackButton {
    std::shared_ptr<eng::Image> button;
    std::shared_ptr<eng::Circle> backing;
};
BackButton makeBackButton(eng::Group& parent, const Layout& L, int theme);
// The leaderboard button at the top right, a twinkling sprite over its backing disc.
struct LeaderboardButton {
    std::shared_ptr<eng::Sprite> button;
    std::shared_ptr<eng::Circle> backing;
};
LeaderboardButton makeLeaderboardButton(eng::Group& parent, const Layout& L, int theme);
// A picture scaled by the image set's scale.
std::shared_ptr<eng::Image> scaledIcon(eng::Group& parent, const Layout& L, const std::string& path, float x,
                                       float y, float factor = 1.f);
std::shared_ptr<eng::Text> label(eng::Group& parent, const std::string& text, const std::string& font,
                                 float size, float x, float y, eng::Color color, float boxWidth = 0);

void tag(const eng::ObjPtr& o, const std::string& themeType);
// Binds a tap that always consumes it.
void onTapDo(const eng::ObjPtr& o, std::function<void()> fn);

// The click and completed sounds, heard only while sound effects are on.
void playClick(App& app);

// The month abbreviations and day text of the play menu's calendar.
std::string monthText(int month);

} // namespace quill::menus


