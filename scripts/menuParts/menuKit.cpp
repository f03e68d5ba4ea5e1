/*
 * Works out the screen layout for a menu and builds the basic objects placed on it. computeLayout
 * comes first: it returns the Layout that the background, veil and icon helpers measure by, and
 * publishes the same geometry and the notch flag in app.g for code that has no Layout. Theme
 * numbers select a backing colour and, for some themes, a background picture. The remaining
 * helpers bind taps, tag objects, format months and change scenes.
 */
#include "scripts/menuParts/menuKit.h"

#include <algorithm>
#include <cctype>

#include "platform/value.h"
#include "records/records.h"

namespace quill::menus {

namespace {
// Finds the frame edge whose position matches the image suffix, so `edges` must follow the order
// of `suffixes`, largest first. The array reference fixes the length at five, and a table of
// another size does not compile.
int frameBySuffix(const std::string& suffix, const int (&edges)[5]) {
    static const char* const suffixes[5] = {"-2560", "-1920", "-1136", "-1024", "-960"};
    for (int i = 0; i < 5; ++i)
        if (suffix == suffixes[i]) return edges[i];
    // An unknown suffix gets the smallest set's edge, the same as "-960".
    return edges[4];
}
} // namespace

int Layout::leaderboardFrame() const {
    // Edges for the leaderboard and goal sheets: suffix "-1136" is third in the list and gives 80.
    // These must match the picture sheets, or frames would be cut at the wrong places.
    static const int edges[5] = {182, 136, 80, 72, 68};
    return frameBySuffix(profile.ImageSuffix, edges);
}

int Layout::modeSheetFrame() const {
    static const int edges[5] = {513, 384, 222, 205, 192};
    return frameBySuffix(profile.ImageSuffix, edges);
}

Layout computeLayout(App& app) {
    auto& e = app.engine();
    qround::ScreenInput in;
    in.contentWidth = e.width();
    in.contentHeight = e.height();
    in.isAndroid = e.device().platformName == "Android";
    // The notch offset is optional; when it has not been set, the input keeps its own default.
    if (app.g.geo.screenYNotch) in.screenYNotch = *app.g.geo.screenYNotch;
    const auto sl = qround::screenLayout(in);
    Layout L;
    L.W = float(sl.geometry.screenWidth);
    L.H = float(sl.geometry.screenHeight);
    L.left = float(sl.geometry.screenLeft);
    L.top = float(sl.geometry.screenTop);
    L.profile = sl.profile;
    L.scale = float(sl.ratios.scale);
    L.ratioW = float(sl.ratios.ratioP1);
    L.ratioH = float(sl.ratios.ratioP2);
    L.iPadClass = qround::isIPadClassScreen(L.W, L.H, app.g.oniPad);

    // Written at each call, so code reading app.g.geo sees the latest layout. The ad listener
    // takes its banner position and its notch test from here, so the layout must be computed
    // before a banner loads.
    auto& geo = app.g.geo;
    geo.centerX = float(sl.geometry.centerX);
    geo.centerY = float(sl.geometry.centerY);
    geo.screenX = float(sl.geometry.screenX);
    geo.screenY = float(sl.geometry.screenY);
    geo.screenWidth = L.W;
    geo.screenHeight = L.H;
    geo.screenLeft = L.left;
    geo.screenTop = L.top;
    geo.screenRight = float(sl.geometry.screenRight);
    geo.screenBottom = float(sl.geometry.screenBottom);
    app.g.isNotched = sl.profile.isNotched;
    return L;
}

eng::Color backingColor(int theme) {
    static const int rows[19][3] = {
        {239, 250, 240}, {247, 202, 201}, {145, 168, 208}, {250, 224, 60},  {118, 206, 148},
        {240, 128, 128}, {216, 191, 216}, {255, 235, 205}, {216, 191, 216}, {245, 222, 179},
        {230, 193, 92},  {115, 250, 194}, {77, 184, 72},   {64, 64, 65},    {178, 162, 138},
        {59, 85, 97},    {121, 71, 136},  {179, 163, 139}, {93, 186, 184}};
    // Keeps the index inside the 19 rows: a theme of -1 uses row 0 and 25 uses row 18, the colour
    // 93, 186, 184.
    const int t = std::clamp(theme, 0, 18);
    return eng::rgb255(rows[t][0], rows[t][1], rows[t][2]);
}

std::string themeBackgroundPicture(int theme) {
    static const char* const holiday[6] = {"halBackground", "thanksBackground", "christBackground",
                                           "valBackground", "patrickBackground", "easterBackground"};
    if (theme == 8) return "images/spaceBackground.png";
    // Themes 13 to 18 map to entries 0 to 5, so 13 gives halBackground and 18 easterBackground.
    // Theme 8 is handled above, and the other themes have no picture.
    if (theme >= 13 && theme <= 18) return std::string("images/") + holiday[theme - 13] + ".png";
    return "";
}

int activeTheme(App& app) {
    // The options already in memory win over the stored table, and with neither present the theme
    // is 0.
    auto themes = app.g.themeOptions ? app.g.themeOptions : app.records().read(rec::keys::themeTable);
    return themes ? rec::activeTheme(*themes) : 0;
}

std::shared_ptr<eng::Rect> makeBackground(eng::Group& parent, App& app, const Layout& L) {
    // Placed by its centre, so half the size is added to the visible origin, which need not be
    // zero: with left -20 and W 360 the centre is 160 and the rectangle spans -20 to 340.
    auto bg = eng::newRect(parent, L.left + L.W / 2, L.top + L.H / 2, L.W, L.H);
    bg->setFillColor(kDayBack);
    bg->fillImage = themeBackgroundPicture(activeTheme(app));
    bg->name = "background";
    tag(bg, "backgroundR");
    return bg;
}

std::shared_ptr<eng::Image> scaledIcon(eng::Group& parent, const Layout& L, const std::string& path, float x,
                                       float y, float factor) {
    auto img = eng::newImage(parent, path, x, y);
    // Both axes get the same scale, so the picture keeps its proportions; `factor` enlarges or
    // shrinks it relative to the image set.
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

// Builds a black sheet over the visible screen, at 40 percent opacity by night and hidden by day.
// It darkens what was added to the group before it, so it belongs after the objects it should
// cover.
std::shared_ptr<eng::Rect> makeVeil(eng::Group& parent, const Layout& L, bool night) {
    auto veil = eng::newRect(parent, L.left + L.W / 2, L.top + L.H / 2, L.W, L.H);
    veil->setFillColor(0, 0, 0, 1);
    veil->alpha = night ? 0.4f : 0.f;
    veil->isVisible = night;
    veil->name = "nightVeil";
    return veil;
}

void tag(const eng::ObjPtr& o, const std::string& themeType) { o->setTag("themeType", themeType); }

void onTapDo(const eng::ObjPtr& o, std::function<void()> fn) {
    o->onTap([fn = std::move(fn)](const eng::TapEvent&) {
        // `fn` is called unchecked, so it must hold a callable; an empty std::function would throw
        // at the tap.
        fn();
        return true;
    });
}

// Handles both taps and touches and does nothing with them, so neither reaches the objects
// beneath.
void swallowTaps(const eng::ObjPtr& o) {
    o->onTap([](const eng::TapEvent&) { return true; });
    o->onTouch([](const eng::TouchEvent&) { return true; });
}

void playClick(App& app) { app.playSound(kClickSound); }

std::string monthText(int month) {
    static const char* const names[12] = {"jan", "feb", "mar", "apr", "may", "jun",
                                          "jul", "aug", "sep", "oct", "nov", "dec"};
    // Months count from 1, so 3 reads entry 2 and returns "MAR"; a number outside 1 to 12 gives an
    // empty string.
    if (month < 1 || month > 12) return "";
    std::string s = names[month - 1];
    // toupper is defined for unsigned char values and EOF, hence the cast before the call.
    for (auto& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace quill::menus

namespace quill::menus {
void changeScene(App& app, const std::string& name, const std::string& effect) {
    auto& scenes = app.engine().scenes();
    // A scene name the engine does not know leads to the play menu with the same effect, so the
    // player still lands on a screen.
    scenes.gotoScene(scenes.has(name) ? name : "scripts.playMenu", effect);
}
} // namespace quill::menus
