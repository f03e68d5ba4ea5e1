// Start-up and the shared functions every scene calls.
#include "main.h"

#include <cmath>
#include <iostream>

#include "platform/services.h"
#include "records/goals.h"
#include "records/records.h"
#include "sceneNames.h"
#include "theme.h"

namespace quill {

// `services` is kept by reference and must outlive the App, as must `engine`.
App::App(eng::Engine& engine, plat::Services& services)
    : engine_(engine), services_(services), records_(std::make_unique<rec::Records>(services.store())) {}

// Defined here because destroying `records_` needs the full rec::Records type, which main.h only
// declares.
App::~App() = default;

rec::Records& App::records() { return *records_; }

// Prefers the live table in `g`; before startRecords() has set it, the stored one is peeked at,
// and with neither the answer is theme 0.
int App::activeTheme() const {
    plat::TablePtr themes = g.themeOptions ? g.themeOptions : records_->peek(rec::keys::themeTable);
    return themes ? rec::activeTheme(*themes) : 0;
}

// Computes the layout from the engine's size and platform, then copies the geometry into `g.geo`
// as floats. It reads `g.oniPad`, so startRecords() has to run before the first call. The stored
// notch offset is passed on only if one has been set.
const ScreenLayout& App::layoutScreen(ProfileTable table) {
    ScreenInput in;
    in.contentWidth = engine_.width();
    in.contentHeight = engine_.height();
    in.isAndroid = engine_.device().platformName == "Android";
    if (g.geo.screenYNotch) in.screenYNotch = *g.geo.screenYNotch;
    screen_ = screenLayout(in, table);
    // Set after the assignment above, which replaces the whole of `screen_`, and based on the
    // geometry it has just produced.
    screen_.iPadClass = isIPadClassScreen(screen_.geometry.screenWidth, screen_.geometry.screenHeight, g.oniPad);
    const ScreenGeometry& s = screen_.geometry;
    g.geo.centerX = float(s.centerX);
    g.geo.centerY = float(s.centerY);
    g.geo.screenX = float(s.screenX);
    g.geo.screenY = float(s.screenY);
    g.geo.screenWidth = float(s.screenWidth);
    g.geo.screenHeight = float(s.screenHeight);
    g.geo.screenLeft = float(s.screenLeft);
    g.geo.screenTop = float(s.screenTop);
    g.geo.screenRight = float(s.screenRight);
    g.geo.screenBottom = float(s.screenBottom);
    g.isNotched = screen_.profile.isNotched;
    return screen_;
}

// Entries at the same index in the three lists come from the same theme row. They are cleared
// first because setTheme() calls this again on every recolouring.
void App::rebuildPalettes() {
    g.backgroundColors.clear();
    g.buttonColors.clear();
    g.buttonTextColors.clear();
    for (const ThemeRow& r : themeRows()) {
        g.backgroundColors.push_back(r.background);
        g.buttonColors.push_back(r.main);
        g.buttonTextColors.push_back(r.buttonText);
    }
}

void App::start() {
    for (StartStep step : startSteps()) (this->*step)();
}

// The order is binding: startScene() lays out the screen with the `oniPad` flag from
// startRecords(), and startMusic() needs the theme table from the first step and the playlist from
// the second.
const std::vector<App::StartStep>& App::startSteps() {
    static const std::vector<StartStep> steps = {&App::startRecords, &App::startScene, &App::startMusic};
    return steps;
}

void App::startRecords() {
    g.numCanAdPlay = 1;
    g.firstPass = true;
    g.hasBought = false;
    g.oniPad = oniPadFromModel(services_.system().model());
    // The status bar: the engine draws none, so there is nothing to hide.

    rec::Records& recs = records();
    g.avatarOptions = recs.read(rec::keys::avatarTable);
    g.themeOptions = recs.read(rec::keys::themeTable);
    g.isThemed = g.themeOptions->num(rec::theme::active, 0) != 0;
    // The defaults apply when a setting is absent: night mode off, sound effects and music on.
    g.savedOptions = recs.read(rec::keys::settingsTable);
    g.isNightMode = g.savedOptions->flag(rec::settings::nightMode, false);
    g.isSoundFxOn = g.savedOptions->flag(rec::settings::soundFx, true);
    g.isMusicOn = g.savedOptions->flag(rec::settings::music, true);

    // A damaged active theme falls back to theme 0's colours instead of reading past the palettes.
    const ThemeRow& row = themeRow(activeTheme());
    rebuildPalettes();
    g.backCo = row.background;
    g.mainCo = row.main;
}

void App::startScene() {
    g.music = services_.audio().newPlaylist();
    // Stays null when there is no stat table, and that is what sends the launch to the tutorial
    // instead of the main menu.
    g.trackedStats = records().peek(rec::keys::statTable);
    layoutScreen();

    const std::string first = g.trackedStats ? scene::kMainMenu : scene::kTutorial;
    if (!engine_.scenes().gotoScene(first, eng::Effect::Fade)) std::cerr << "start-up: no scene " << first << "\n";
}

void App::startMusic() {
    // Only a whole theme number 0..18 has a track; anything else leaves the playlist empty.
    double t = g.themeOptions->num(rec::theme::active, -1);
    std::string track = (t == std::floor(t)) ? themeMusic(static_cast<int>(t)) : "";
    if (!track.empty()) {
        g.music->add(track);
        g.music->add(track);
        g.music->setVolume(0.8);
        // Only play() depends on the setting; the playlist is filled and its volume set even when
        // music is off.
        if (g.isMusicOn) g.music->play();
    }
    // The launch is done: the platform now tells the listeners the first scene registered.
    services_.system().applicationStarted();
}

// Works by each object's "themeType" tag; null entries and other tags are passed over. `backCo`
// and `mainCo` change only if the list holds a background object.
void App::setTheme(const std::vector<eng::ObjPtr>& objects) {
    rebuildPalettes();
    const int t = activeTheme();
    const ThemeRow& row = themeRow(t);
    for (const eng::ObjPtr& o : objects) {
        if (!o) continue;
        const std::string type = o->tag("themeType");
        if (type == "buttonText") {
            o->setFillColor(row.buttonText);
        } else if (type == "buttons") {
            o->setFillColor(row.main);
        } else if (type == "background" || type == "backgroundR") {
            // A "backgroundR" object keeps its fill under a picture theme, while a plain
            // "background" is always recoloured. The shared colours below are updated in both
            // cases.
            if (type == "background" || !isPictureTheme(t)) o->setFillColor(row.background);
            g.backCo = row.background;
            g.mainCo = row.main;
        }
    }
}

std::shared_ptr<eng::Rect> App::adBanner(eng::Group& group, const std::string& picture) {
    // The centre sits half the banner's height above the bottom edge, so the strip ends exactly
    // there: on a screen 1200 high it is 100 high and centred 50 above the bottom.
    const Geometry& geo = g.geo;
    auto banner = eng::newRect(group, geo.centerX, geo.screenBottom - geo.screenHeight / 24, geo.screenWidth,
                               geo.screenHeight / 12);
    banner->fillImage = "images/" + picture + ".png";
    return banner;
}

void App::inHouseAdPictures(eng::Group& group) {
    // A width of 0 means no layout has been made yet, and the banners would have no size or place.
    if (g.geo.screenWidth <= 0) layoutScreen();
    for (const char* picture : {"ad-01", "ad-02", "ad-03", "ad-04", "ad-05", "ad-06"}) adBanner(group, picture);
}

void App::inHouseAd(eng::Group& group) {
    if (g.geo.screenWidth <= 0) layoutScreen();
    const Geometry& geo = g.geo;
    const float W = geo.screenWidth, H = geo.screenHeight;
    plat::Random& rng = services_.random();
    const int m = engine_.clock().utc().month;
    const bool autumn = m >= 8 && m <= 11;
    // Only in months 8 to 11 can the draw be 1, which selects the first branch below with a chance
    // of one in four; in other months it starts at 2. Either way the function draws exactly two
    // random numbers.
    const std::int64_t a = autumn ? rng.range(1, 4) : rng.range(2, 4);
    std::string picture;
    int game = 0;
    if (a == 1) {
        picture = rng.range(1, 2) == 1 ? "ad-02" : "ad-04";
        game = 1;
    } else {
        // The two arrays run in parallel and must keep the same length and order: a draw of 3
        // gives "ad-05" with game 2.
        static const char* const kPictures[] = {"ad-01", "ad-03", "ad-05", "ad-06"};
        static const int kGames[] = {3, 2, 2, 4};
        const auto p = rng.range(1, 4);
        picture = kPictures[p - 1];
        game = kGames[p - 1];
    }

    auto banner = adBanner(group, picture);
    banner->name = "inHouseAd";
    banner->setTag("picture", picture);
    auto label = eng::newText(group, {.text = "Ad", .font = "Raleway-Bold", .size = W / 30});
    label->setFillColor(1, 1, 1);
    label->x = geo.screenRight - label->width();
    label->y = geo.screenBottom - H / 48;

    // The tap listener holds this pointer and not the App. The link is built at the tap, from the
    // configuration and target store of that moment.
    plat::Services* services = &services_;
    banner->onTap([services, game](const eng::TapEvent&) {
        services->system().openURL(services->config().promoLink(game, services->system().targetStore()));
        return true;
    });
}

// With `init`, reseeds the random generator from the clock and runs the day check, ignoring `kind`
// and `value`. Otherwise it records one event and shows a banner for each goal the result
// announces.
void App::decideGoals(bool init, const std::string& kind, const plat::Value& value) {
    if (init) {
        services_.random().seed(static_cast<std::uint64_t>(engine_.clock().epochSeconds()));
        const eng::DateTime d = engine_.clock().local();
        // The order is year, day, month, each padded to two digits: 5 March 2024 gives "20240503".
        // Anything that compares these keys depends on this order.
        const std::string key = formatNumber(d.year) + formatNumber(d.day) + formatNumber(d.month);
        rec::goalsDayCheck(records(), services_.random(), key);
        return;
    }
    rec::GoalEventResult r = rec::recordGoalEvent(records(), kind, value, g.themeOptions);
    for (const std::string& label : r.announced) popUpBoys(label);
}

void App::popUpBoys(const std::string& text) {
    if (g.geo.screenWidth <= 0) layoutScreen();
    const float W = g.geo.screenWidth, H = g.geo.screenHeight;
    // On the stage itself: the next scene change adopts it, so it never outlives a screen change.
    auto group = eng::newGroup(engine_.stage());
    group->name = "goalBanner";
    // Starts above the screen and drops by W / 2 to rest at H / 11. With W 640 and H 1100 that is
    // from -220 down to 100.
    const float y0 = H / 11 - W / 2;
    auto rect = eng::newRect(*group, g.geo.centerX, y0, W / 2.25f, H / 12);
    rect->onTap([](const eng::TapEvent&) { return true; });
    rect->onTouch([](const eng::TouchEvent&) { return true; });
    auto label = eng::newText(*group, {.text = text, .font = "Roboto", .size = W / 12, .x = g.geo.centerX, .y = y0});
    if (g.isNightMode) {
        rect->setFillColor(0.5f, 0.5f, 0.5f);
        label->setFillColor(kNightAccent);
    } else {
        rect->setFillColor(1, 1, 1);
        label->setFillColor(g.mainCo);
    }

    // The tweens run on the app's scheduler, not a scene's, so they can still be running after the
    // screen has changed. The callbacks therefore hold the objects weakly and check them before
    // use.
    eng::Scheduler* sched = &engine_.appSched();
    std::weak_ptr<eng::Group> weakGroup = group;
    std::weak_ptr<eng::Rect> weakRect = rect;
    std::weak_ptr<eng::Text> weakLabel = label;
    const float drop = W / 2;
    sched->tween(rect, {.y = y0 + drop, .time = 1000});
    // The label's tweens carry the sequence: 1000 ms down, 1000 ms at rest, 500 ms up, then the
    // group is removed. The rectangle keeps in step because it uses the same times. If the label
    // is removed early, its completion never runs and the rest of the sequence is dropped.
    sched->tween(label, {.y = y0 + drop, .time = 1000, .onComplete = [=] {
        if (auto r = weakRect.lock()) sched->tween(r, {.y = y0, .time = 500, .delay = 1000});
        if (auto l = weakLabel.lock())
            sched->tween(l, {.y = y0, .time = 500, .delay = 1000, .onComplete = [weakGroup] {
                auto grp = weakGroup.lock();
                // The group may already have been taken off the stage while something still holds
                // it, so being alive is not enough.
                if (grp && !grp->isRemoved()) grp->removeSelf();
            }});
    }});
}

// Replaces the pointer without stopping the old playlist, which is left to the caller. The new one
// is filled even when music is off.
void App::newSong(const std::string& path) {
    g.music = services_.audio().newPlaylist();
    g.music->add(path);
    g.music->add(path);
    g.music->setVolume(0.8);
    if (g.isMusicOn) g.music->play();
}

std::string App::formatNumber(long long n) { return formatNumber(std::to_string(n)); }

// Looks only at the length: "7" becomes "07", while "12" and an empty text are returned as they
// are.
std::string App::formatNumber(const std::string& text) { return text.size() == 1 ? "0" + text : text; }

// Searches from the back, so in {4, 7, 4} the answer for 4 is 3. Counting `i` from the size down
// to 1 keeps the unsigned index from wrapping and makes it the 1-based result; an empty list gives
// -1.
int App::isInListNum(const std::vector<int>& list, int n) {
    for (std::size_t i = list.size(); i > 0; --i)
        if (list[i - 1] == n) return static_cast<int>(i);
    return -1;
}

void App::playSound(const std::string& path) {
    if (g.isSoundFxOn) services_.audio().playSound(path);
}

} // namespace quill
