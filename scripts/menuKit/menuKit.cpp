#include "scripts/menuKit/menuKit.h"

#include <cctype>

namespace quill::menus {

namespace {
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

TitleBanner makeTitleBanner(eng::Group& parent, const Layout& L, const std::string& name, const std::string& text) {
    TitleBanner b;
    b.bar = eng::newRect(parent, L.left + L.W / 2, L.top + L.H / 22, L.W / 2, L.H / 11);
    b.bar->setFillColor(kDefaultMain);
    b.bar->name = name;
    tag(b.bar, "buttons");
    setNightRole(b.bar, NightRole::Accent);
    b.title = label(parent, text, "GeosansLight", L.W / 10, b.bar->x, b.bar->y, kDayBackground);
    tag(b.title, "titleText");
    setNightRole(b.title, NightRole::Text);
    return b;
}

BackButton makeBackButton(eng::Group& parent, const Layout& L, int theme) {
    auto back = scaledIcon(parent, L, L.icon("back"), L.left + L.W / 8, 0);
    back->anchorY = 0;
    back->y = L.top + L.H / 100;
    back->name = "backButton";
    tag(back, "buttons");
    const float backW = back->width() * back->xScale;
    auto backing = eng::newCircle(parent, back->x, back->y + back->height() * back->yScale / 2, 0.98f * backW / 2);
    backing->setFillColor(backingCircleColor(theme));
    parent.moveToFront(back.get());
    return {back, backing};
}

LeaderboardButton makeLeaderboardButton(eng::Group& parent, const Layout& L, int theme) {
    const int edge = L.leaderboardFrame();
    auto leader = eng::newSprite(parent, L.icon("leaderboardSprite"), edge, 10, 500);
    leader->xScale = leader->yScale = L.scale;
    leader->x = L.left + 7 * L.W / 8;
    leader->anchorY = 0;
    leader->y = L.top + L.H / 100;
    leader->name = "leaderboardButton";
    tag(leader, "buttons");
    auto backing = eng::newCircle(parent, leader->x, leader->y + edge * L.scale / 2, 0.98f * edge * L.scale / 2);
    backing->setFillColor(backingCircleColor(theme));
    parent.moveToFront(leader.get());
    return {leader, backing};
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
    o->onTap([fn = std::move(fn)](const eng::TapEvent&) {
        fn();
        return true;
    });
}

void playClick(App& app) { app.playSound(kClickSound); }

std::string monthText(int month) {
    static const char* const names[12] = {"jan", "feb", "mar", "apr", "may", "jun",
                                          "jul", "aug", "sep", "oct", "nov", "dec"};
    if (month < 1 || month > 12) return "";
    std::string s = names[month - 1];
    for (auto& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace quill::menus

