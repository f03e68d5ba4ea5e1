/*
 * Holds the building blocks the menu screens share: the layout in floats, the top row, the
 * background, small helpers for icons, labels and taps, and the social links. computeLayout comes
 * first, because the builders take their sizes and positions from its result. makeMenuFrame puts
 * the requested parts together and returns them, so that a screen can move or recolour them later.
 * The builders also give objects a theme tag and a night role, which let the colours be changed
 * after building.
 */
#include "scripts/menuKit/menuKit.h"

#include <cctype>

#include "records/records.h"
#include "scripts/menuKit/menuServices.h"

namespace quill::menus {

namespace {
// The edges must stand in the same order as the suffixes: "-1136" is the third, which gives 80 for
// the leaderboard sheet. An unknown suffix gets the last edge, the one for "-960".
int frameBySuffix(const std::string& suffix, const int (&edges)[5]) {
    static const char* const suffixes[5] = {"-2560", "-1920", "-1136", "-1024", "-960"};
    for (int i = 0; i < 5; ++i)
        if (suffix == suffixes[i]) return edges[i];
    return edges[4];
}
} // namespace

int Layout::leaderboardFrame() const {
    static const int edges[5] = {182, 136, 80, 72, 68};
    return frameBySuffix(profile.ImageSuffix, edges);
}

int Layout::modeSheetFrame() const {
    static const int edges[5] = {513, 384, 222, 205, 192};
    return frameBySuffix(profile.ImageSuffix, edges);
}

Layout computeLayout(App& app) {
    const ScreenLayout& sl = app.layoutScreen();
    Layout L;
    L.geometry = sl.geometry;
    L.W = float(sl.geometry.screenWidth);
    L.H = float(sl.geometry.screenHeight);
    L.left = float(sl.geometry.screenLeft);
    L.top = float(sl.geometry.screenTop);
    L.profile = sl.profile;
    L.scale = float(sl.ratios.scale);
    L.ratioW = float(sl.ratios.ratioP1);
    L.ratioH = float(sl.ratios.ratioP2);
    L.iPadClass = sl.iPadClass;
    return L;
}

TitleBanner makeTitleBanner(eng::Group& parent, const Layout& L, const std::string& name, const std::string& text,
                            BannerShape shape) {
    TitleBanner b;
    const float h = L.H / shape.heightDiv;
    // Shapes are rectangles placed by their centre, so half the height below the top makes the bar
    // touch the top edge: a height of 1000 with a divisor of 10 gives a bar of 100 centred at 50.
    b.bar = eng::newRect(parent, L.left + L.W / 2, L.top + h / 2, L.W / shape.widthDiv, h);
    b.bar->setFillColor(kDefaultMain);
    b.bar->name = name;
    tag(b.bar, "buttons");
    setNightRole(b.bar, NightRole::Accent);
    b.title = label(parent, text, "GeosansLight", L.W / shape.fontDiv, b.bar->x, b.bar->y, kDayBackground);
    tag(b.title, "titleText");
    setNightRole(b.title, NightRole::Text);
    return b;
}

// The top row's buttons hang a hundredth of the height below the top; each is centred on its disc.
BackButton makeBackButton(eng::Group& parent, const Layout& L, int theme) {
    auto back = scaledIcon(parent, L, L.icon("back"), L.left + L.W / 8, 0);
    // The height comes from the loaded image, so the final y can be set only after the icon
    // exists.
    back->y = L.top + L.H / 100 + back->height() * back->yScale / 2;
    back->name = "backButton";
    tag(back, "buttons");
    setNightRole(back, NightRole::Accent);
    // Slightly smaller than the icon, so that the disc does not show around its rim. It is created
    // later and would cover the icon, hence the move to the front below.
    auto backing = eng::newCircle(parent, back->x, back->y, 0.98f * back->width() * back->xScale / 2);
    backing->setFillColor(backingCircleColor(theme));
    parent.moveToFront(back.get());
    return {back, backing};
}

LeaderboardButton makeLeaderboardButton(eng::Group& parent, const Layout& L, int theme) {
    const int edge = L.leaderboardFrame();
    auto leader = eng::newSprite(parent, L.icon("leaderboardSprite"), edge, 10, 500);
    // The frame edge must match the sheet chosen by the image suffix, because position and disc
    // size are worked out from it and not from the sprite.
    leader->xScale = leader->yScale = L.scale;
    leader->x = L.left + 7 * L.W / 8;
    leader->y = L.top + L.H / 100 + edge * L.scale / 2;
    leader->name = "leaderboardButton";
    tag(leader, "buttons");
    setNightRole(leader, NightRole::Accent);
    auto backing = eng::newCircle(parent, leader->x, leader->y, 0.98f * edge * L.scale / 2);
    backing->setFillColor(backingCircleColor(theme));
    parent.moveToFront(leader.get());
    return {leader, backing};
}

std::vector<eng::ObjPtr> MenuFrame::topRow() const {
    std::vector<eng::ObjPtr> row;
    // Parts that were not requested are null and are left out, so a caller can move the whole row
    // without checking each one.
    for (eng::ObjPtr o : {eng::ObjPtr(back.button), eng::ObjPtr(back.backing), eng::ObjPtr(leader.button),
                          eng::ObjPtr(leader.backing), eng::ObjPtr(banner.bar), eng::ObjPtr(banner.title)})
        if (o) row.push_back(o);
    return row;
}

MenuFrame makeMenuFrame(eng::Group& view, App& app, const Layout& L, const MenuFrameParts& parts) {
    MenuFrame f;
    const int theme = app.activeTheme();
    // The background comes first so that everything built after it is drawn on top.
    f.background = makeBackground(view, app, L);
    if (!parts.bannerName.empty())
        f.banner = makeTitleBanner(view, L, parts.bannerName, parts.title, parts.bannerShape);
    if (parts.back) f.back = makeBackButton(view, L, theme);
    if (parts.leaderboard) f.leader = makeLeaderboardButton(view, L, theme);
    return f;
}

void paintMenuNight(eng::Group& root, eng::Rect& veil, bool night) {
    // By day the objects keep the colours they were built with; nothing here undoes night paint.
    // The veil is set in both cases.
    if (night) paintNight(root);
    setNightVeil(veil, night);
}

std::shared_ptr<eng::Rect> makeBackground(eng::Group& parent, App& app, const Layout& L) {
    auto bg = eng::newRect(parent, L.left + L.W / 2, L.top + L.H / 2, L.W, L.H);
    bg->setFillColor(kDayBackground);
    bg->fillImage = themeBackground(app.activeTheme());
    bg->name = "background";
    tag(bg, "backgroundR");
    setNightRole(bg, NightRole::Background);
    return bg;
}

std::shared_ptr<eng::Image> scaledIcon(eng::Group& parent, const Layout& L, const std::string& path, float x,
                                       float y, float factor) {
    auto img = eng::newImage(parent, path, x, y);
    // The factor multiplies the layout's scale, so a factor of 0.5 halves the icon on every screen
    // size.
    img->xScale = img->yScale = L.scale * factor;
    return img;
}

std::shared_ptr<eng::Text> label(eng::Group& parent, const std::string& text, const std::string& font, float size,
                                 float x, float y, eng::Color color, float boxWidth) {
    auto t = eng::newText(parent, {.text = text, .font = font, .size = size, .x = x, .y = y, .width = boxWidth,
                                   .align = eng::Align::Center});
    t->setFillColor(color);
    return t;
}

void tag(const eng::ObjPtr& o, const std::string& themeType) { o->setTag("themeType", themeType); }

void onTapDo(const eng::ObjPtr& o, std::function<void()> fn) {
    // Returning true marks the tap as handled. fn is called unchecked, so it must not be empty: an
    // empty std::function throws when called.
    o->onTap([fn = std::move(fn)](const eng::TapEvent&) {
        fn();
        return true;
    });
}

void playClick(App& app) { app.playSound(kClickSound); }

void goToSocial(App& app, MenuEntryState& visit, const std::string& type) {
    ++visit.numSocialTaps;
    playClick(app);
    svc::openLink(app, type);
    // The test is for exactly 2, so a third tap in the same visit does not mark the achievement
    // again. The count lives in the caller's entry state.
    if (visit.numSocialTaps == 2) app.records().markAchievement(rec::ach::secondSocialTap);
}

std::string monthText(int month) {
    static const char* const names[12] = {"jan", "feb", "mar", "apr", "may", "jun",
                                          "jul", "aug", "sep", "oct", "nov", "dec"};
    // Months count from 1, so 3 gives "MAR"; a number outside 1 to 12 gives an empty string
    // instead of reading past the table.
    if (month < 1 || month > 12) return "";
    std::string s = names[month - 1];
    for (auto& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace quill::menus

