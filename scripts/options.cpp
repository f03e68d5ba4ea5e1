/*
 * Builds the settings screen and keeps its three switches in step with the shared flags in g() and
 * the stored settings. build() lays out the icons, links and tiles, creates the veil, attaches the
 * taps, then applies the theme and lets nightMode() paint over it. Each switch flips its flag,
 * saves it and repaints through nightMode(), while swapIcon() does the exchange of icons. load()
 * has to run before build(), which measures everything from the layout computed there.
 */
#include "scripts/options.h"

#include "records/records.h"
#include "scripts/menuKit/menuServices.h"

namespace quill {

using namespace menus;

void Options::load() {
    entry_ = menuEntryOptions(app());
    L_ = computeLayout(app());
}

void Options::build(eng::Group& view) {
    // swapIcon() and nightMode() work on this group after build() has returned, so its address is
    // kept; the group is not owned here.
    view_ = &view;
    // Without this a second build would keep the labels of the earlier one in the list and theme
    // them too.
    texts_.clear();
    const float W = L_.W, H = L_.H, x0 = L_.left, y0 = L_.top;

    // The frame: the background and the back arrow; the title is plain text, not a banner.
    const MenuFrame frame = makeMenuFrame(view, app(), L_, {});
    background_ = frame.background;
    back_ = frame.back.button;
    const auto backing = frame.back.backing;
    // This disc follows the screen's width ratio rather than the image set's scale.
    backing->setRadius(0.98f * back_->width() * L_.ratioW / 2);

    const float titleY = y0 + H / 14;
    auto addTitle = [&](const std::string& text, float y) {
        auto t = label(view, text, "GeosansLight", W / 11, x0 + W / 2, y, kBlack);
        tag(t, "buttonText");
        setNightRole(t, NightRole::Text);
        texts_.push_back(t);
    };
    addTitle("Settings", titleY);

    // Row 1: the three switches and the tutorial.
    const float row1 = y0 + 0.22f * H;
    // Centres of four equal columns: with W = 800 and x0 = 0 they fall at 100, 300, 500 and 700.
    auto cell4 = [&](int i) { return x0 + W * (2 * i + 1) / 8.f; };
    // nightMode() later searches this icon's path for "noffday" to learn which face is showing, so
    // the names here and there must agree.
    nightIcon_ = scaledIcon(view, L_, L_.icon(g().isNightMode ? "noff" : "noffday"), cell4(0), row1);
    soundIcon_ = scaledIcon(view, L_, L_.icon(g().isSoundFxOn ? "soff" : "soff_off"), cell4(1), row1);
    musicIcon_ = scaledIcon(view, L_, L_.icon(g().isMusicOn ? "moff" : "moff_off"), cell4(2), row1);
    auto tutorial = scaledIcon(view, L_, L_.icon("tu"), cell4(3), row1);
    nightIcon_->name = "nightModeButton";
    soundIcon_->name = "soundFxButton";
    musicIcon_->name = "musicButton";
    tutorial->name = "tutorialButton";
    // The tutorial icon and the links take their colour once, at the build: a fresh build is what
    // the night switch must give back when it is turned on and off again.
    tutorial->setFillColor(g().isNightMode ? kNightAccent : g().mainCo);

    // Row 2: the social links.
    addTitle("Social", y0 + 0.36f * H);
    const float row2 = y0 + 0.45f * H;
    const char* const socials[5][2] = {{"twitter", "tw"}, {"facebook", "fb"}, {"instagram", "ig"}, {"youtube", "yt"}, {"web", "wb"}};
    for (int i = 0; i < 5; ++i) {
        auto b = scaledIcon(view, L_, L_.icon(socials[i][0]), x0 + W * (2 * i + 1) / 10.f, row2, 0.8f);
        b->setTag("type", socials[i][1]);
        b->name = socials[i][0];
        // Drawn white; the main colour keeps them visible on the light background.
        b->setFillColor(g().isNightMode ? kNightAccent : g().mainCo);
        // The tap runs after the loop has ended, so it holds its own copy of the type code.
        const std::string type = socials[i][1];
        onTapDo(b, [this, type] { goToSocial(app(), entry_, type); });
    }

    // The about/themes grid.
    addTitle("About/Themes", y0 + 0.55f * H);
    // A seventh of the height would run under the promotion banner on phone screens.
    const float side = H / 9;
    const struct { const char* pic; const char* text; const char* type; float fx, fy; } grid[4] = {
        {"games", "Games", "mg", 0.3f, 0.63f}, {"artist", "Artist", "aa", 0.7f, 0.63f},
        {"developer", "Developer", "ad", 0.3f, 0.79f}, {"themes", "Themes", "TS", 0.7f, 0.79f}};
    for (const auto& c : grid) {
        auto b = eng::newImage(view, std::string("images/setButtons/") + c.pic + ".png", x0 + c.fx * W, y0 + c.fy * H,
                               side, side);
        b->setTag("type", c.type);
        b->name = c.pic;
        auto t = label(view, c.text, "GeosansLight", H / 28, b->x, b->y + side / 2 + H / 50, kBlack);
        tag(t, "buttonText");
        setNightRole(t, NightRole::Text);
        texts_.push_back(t);
        const std::string type = c.type;
        // Only the themes tile changes scene here; the other three type codes go through
        // goToSocial(), like the links above.
        if (type == "TS") {
            onTapDo(b, [this] {
                g().lastPage = "options";
                playClick(app());
                playClick(app());
                changeScene(app(), scene::kThemeStore);
            });
        } else {
            onTapDo(b, [this, type] { goToSocial(app(), entry_, type); });
        }
    }

    app().inHouseAd(view);
    veil_ = newNightVeil(view, L_.geometry, g().isNightMode);

    // These taps belong to the first icons only; swapIcon() attaches a tap again to each
    // replacement.
    onTapDo(nightIcon_, [this] { switchNightMode(); });
    onTapDo(soundIcon_, [this] { switchSoundFx(); });
    onTapDo(musicIcon_, [this] { switchMusic(); });
    onTapDo(tutorial, [this] {
        g().lastPage = "options";
        svc::hideBanner(app());
        playClick(app());
        changeScene(app(), scene::kTutorial, eng::Effect::Fade);
    });
    onTapDo(back_, [this] {
        g().lastScreen = "options";
        g().hasBought = false;
        playClick(app());
        playClick(app());
        changeScene(app(), scene::kMainMenu);
    });

    std::vector<eng::ObjPtr> themed{back_, background_};
    for (auto& t : texts_) themed.push_back(t);
    // The theme goes on before nightMode() runs, so that the night colours end up on top of it.
    app().setTheme(themed);
    nightMode();
    if (g().isNotched) {
        // The arrow and its disc are separate objects, so both have to be moved to the title's
        // height.
        back_->y = titleY;
        backing->y = titleY;
    }
}

// The icon comes in by reference because the member itself must end up pointing at the new image:
// later path checks and swaps go through it. Position, name and fill are copied before the old
// image is removed.
void Options::swapIcon(std::shared_ptr<eng::Image>& icon, const std::string& name, std::function<void()> onTap) {
    auto fresh = scaledIcon(*view_, L_, L_.icon(name), icon->x, icon->y);
    fresh->name = icon->name;
    fresh->fill = icon->fill;
    // Keep the draw order: the new icon takes the old one's place under the veil.
    const auto& kids = view_->children();
    for (std::size_t i = 0; i < kids.size(); ++i)
        if (kids[i] == icon) {
            // The insertion changes the list that kids refers to, so the loop ends here instead of
            // walking on.
            view_->insert(i, fresh);
            break;
        }
    icon->removeSelf();
    icon = fresh;
    onTapDo(icon, std::move(onTap));
}

// Handles three cases: night, day without a theme, and day with one. It is called after every
// switch, so the icon is swapped only when its path shows the other face.
void Options::nightMode() {
    if (g().isNightMode) {
        // The search is for "noffday" because "noff" is part of both names and would match either.
        if (nightIcon_->path().find("noffday") != std::string::npos)
            swapIcon(nightIcon_, "noff", [this] { switchNightMode(); });
    } else if (!g().isThemed) {
        for (auto& t : texts_) t->setFillColor(kBlack);
        background_->setFillColor(kDayBackground);
        if (nightIcon_->path().find("noffday") == std::string::npos)
            swapIcon(nightIcon_, "noffday", [this] { switchNightMode(); });
        app().setTheme({back_});
    } else {
        const int theme = app().activeTheme();
        // Themes 13 to 18, both ends included, get a white background. It is set again after
        // setTheme(), which is handed the background too and may recolour it.
        if (theme >= 13 && theme <= 18) background_->setFillColor(kWhite);
        std::vector<eng::ObjPtr> themed{back_, background_};
        for (auto& t : texts_) themed.push_back(t);
        app().setTheme(themed);
        if (theme >= 13 && theme <= 18) background_->setFillColor(kWhite);
    }
    paintMenuNight(*view_, *veil_, g().isNightMode);
    veil_->toFront();
}

// The three flags are stored as one list, so the other two are read back and written along with
// the changed one. The fallback values are off for entry 1 and on for entries 2 and 3: with
// nothing stored, turning entry 2 off saves false, false, true.
void Options::saveSetting(std::size_t entry, bool value) {
    auto current = app().records().read(rec::keys::settingsTable);
    auto list = plat::Table::list({current->flag(1, false), current->flag(2, true), current->flag(3, true)});
    list->set(entry, value);
    app().records().save(rec::keys::settingsTable, list);
    g().savedOptions = list;
}

void Options::switchNightMode() {
    app().records().markAchievement(rec::ach::nightModeTapped);
    playClick(app());
    // Flipped before nightMode(), which picks its branch by this flag.
    g().isNightMode = !g().isNightMode;
    nightMode();
    saveSetting(rec::settings::nightMode, g().isNightMode);
    if (g().isNightMode && nightIcon_->path().find("noffday") != std::string::npos)
        swapIcon(nightIcon_, "noff", [this] { switchNightMode(); });
    veil_->toFront();
}

// The click is played last, with the new sound flag already in place; the other two switches click
// before they flip.
void Options::switchSoundFx() {
    g().isSoundFxOn = !g().isSoundFxOn;
    saveSetting(rec::settings::soundFx, g().isSoundFxOn);
    swapIcon(soundIcon_, g().isSoundFxOn ? "soff" : "soff_off", [this] { switchSoundFx(); });
    nightMode();
    playClick(app());
}

void Options::switchMusic() {
    playClick(app());
    g().isMusicOn = !g().isMusicOn;
    // The flag already has its new value here, so on starts the music and off pauses it.
    if (g().isMusicOn) svc::playMusic(app());
    else svc::pauseMusic(app());
    saveSetting(rec::settings::music, g().isMusicOn);
    swapIcon(musicIcon_, g().isMusicOn ? "moff" : "moff_off", [this] { switchMusic(); });
    // The new icon was not in the view at the last repaint, so the painting runs again to include
    // it.
    nightMode();
}

} // namespace quill
