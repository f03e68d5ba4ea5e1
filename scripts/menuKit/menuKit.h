#pragma once
// Pieces every menu screen shares: the screen layout as a menu reads it and small object helpers.
// Colours, backgrounds and the night look come from theme.h, the screen from the shell's screen.h.
#include <string>
#include <vector>

#include "engine/display.h"
#include "main.h"
#include "menuEntry.h"
#include "screen.h"
#include "scripts/navigation.h"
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
// The banner hanging from the top middle of a menu screen with its title, themed and with night
// roles (accent banner, white title). Its size divides the screen: width W / widthDiv, height
// H / heightDiv, title font W / fontDiv.
struct BannerShape {
    float widthDiv = 2, heightDiv = 11, fontDiv = 10;
};
// The store's narrower banner, which leaves room for the coin count beside it.
inline constexpr BannerShape kStoreBanner{3, 13, 11};
struct TitleBanner {
    std::shared_ptr<eng::Rect> bar;
    std::shared_ptr<eng::Text> title;
};
TitleBanner makeTitleBanner(eng::Group& parent, const Layout& L, const std::string& name, const std::string& text,
                            BannerShape shape = {});
// The back arrow at the top left over its backing disc in the theme's backing colour; the arrow
// takes the night accent, the disc keeps its colour.
struct BackButton {
    std::shared_ptr<eng::Image> button;
    std::shared_ptr<eng::Circle> backing;
};
BackButton makeBackButton(eng::Group& parent, const Layout& L, int theme);
// The leaderboard button at the top right, a twinkling sprite over its backing disc, coloured as
// the back arrow is.
struct LeaderboardButton {
    std::shared_ptr<eng::Sprite> button;
    std::shared_ptr<eng::Circle> backing;
};
LeaderboardButton makeLeaderboardButton(eng::Group& parent, const Layout& L, int theme);

// What a menu screen stands in: its background, then the title banner, the back arrow and the
// leaderboard button as far as the screen has them.
struct MenuFrameParts {
    std::string bannerName;  // the banner's object name; no banner when empty
    std::string title;
    BannerShape bannerShape;
    bool back = true;
    bool leaderboard = false;
};
struct MenuFrame {
    std::shared_ptr<eng::Rect> background;
    TitleBanner banner;
    BackButton back;
    LeaderboardButton leader;
    // The frame's objects of the top row, which a notched screen lowers.
    std::vector<eng::ObjPtr> topRow() const;
};
MenuFrame makeMenuFrame(eng::Group& view, App& app, const Layout& L, const MenuFrameParts& parts);

// Night mode by tag: at night every object under `root` with a night role takes its night colour
// and the veil shows; by day the veil hides and the colours stay as the theme set them.
void paintMenuNight(eng::Group& root, eng::Rect& veil, bool night);
// A picture scaled by the image set's scale.
std::shared_ptr<eng::Image> scaledIcon(eng::Group& parent, const Layout& L, const std::string& path, float x,
                                       float y, float factor = 1.f);
std::shared_ptr<eng::Text> label(eng::Group& parent, const std::string& text, const std::string& font,
                                 float size, float x, float y, eng::Color color, float boxWidth = 0);

void tag(const eng::ObjPtr& o, const std::string& themeType);
// Binds a tap that always consumes it.
void onTapDo(const eng::ObjPtr& o, std::function<void()> fn);

// The click, heard only while sound effects are on.
void playClick(App& app);

// A tap on one of the maker's links (`type` "tw", "fb", ...): the click, the page opened, and the
// social achievement at the second link tap of the visit.
void goToSocial(App& app, MenuEntryState& visit, const std::string& type);

// The month abbreviations and day text of the play menu's calendar.
std::string monthText(int month);

} // namespace quill::menus


