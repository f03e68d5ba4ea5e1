/*
 * Builds the mode chooser and runs its animations: the daily marker, the snow, the pulsing store
 * button and the picture swing behind the banner. build() creates the objects in drawing order,
 * themes them, paints the night colours and then starts the timers. Repeating work is held in
 * handles that cancelRunning() stops. Taps that go to another scene pass through leave(), which
 * stops that work before the change. The room lobby is attached to the title and can also be
 * reached through a driver command.
 */
#include "scripts/playMenu.h"

#include <cmath>

#include "engine/driver.h"
#include "records/records.h"
#include "scripts/menuKit/menuServices.h"
#include "scripts/menuKit/serviceDuties.h"

namespace quill {

using namespace menus;

void PlayMenu::load() {
    entry_ = menuEntryPlayMenu(app());
    L_ = computeLayout(app());
}

// A missing seed counts as an empty string, so the first test fails only when the saved seed
// equals tempString. The second ends the marker once currentScreen names another screen.
bool PlayMenu::markerHolds() {
    return entry_.lastSavedRandomSeed.value_or("") != entry_.tempString && g().currentScreen == "playMenu";
}

void PlayMenu::build(eng::Group& view) {
    // The popup and the lists start afresh, since later code addresses circles and labels by index
    // and must find those of this build.
    popup_ = {};
    circles_.clear();
    labels_.clear();
    pictures_.clear();
    topRow_.clear();
    snow_.clear();
    const float W = L_.W, H = L_.H, x0 = L_.left, y0 = L_.top;

    const MenuFrame frame =
        makeMenuFrame(view, app(), L_, {.bannerName = "playBanner", .title = "Play", .leaderboard = true});
    background_ = frame.background;
    banner_ = frame.banner.bar;
    title_ = frame.banner.title;
    // The title keeps its day colour at night.
    setNightRole(title_, NightRole::Day);
    back_ = frame.back.button;
    leader_ = frame.leader.button;
    topRow_ = frame.topRow();

    // The four mode circles with their names beneath.
    const bool iPad = L_.iPadClass;
    const float labelSize = iPad ? W / 25 : W / 15;
    const float sizeFactor = iPad ? 0.75f * L_.ratioW : 1.f;
    const float extra = (L_.W == 1536 && L_.H == 2048) ? 1.35f : 1.f;
    // With W = 1000 the radius is 200, or 150 on an iPad-class screen with ratioW 1. The extra
    // 1.35 for a 1536 by 2048 layout enlarges the circles only; the pictures on them are scaled by
    // sizeFactor alone.
    const float radius = W / 5 * sizeFactor * extra;
    struct Mode { const char* label; float fx, fy; const char* name; };
    // The order matters: taps, pictures and the marker use the index, with 0 for Daily Play, 1 for
    // Time Attack, 2 for 3 Strikes and 3 for Challenges.
    const Mode modes[4] = {{"Daily Play", 0.25f, 3.5f / 11, "dailyButton"},
                           {"Time Attack", 0.75f, 3.5f / 11, "timeAttackButton"},
                           {"3 Strikes", 0.25f, 6.75f / 11, "threeStrikesButton"},
                           {"Challenges", 0.75f, 6.75f / 11, "challengesButton"}};
    for (const auto& m : modes) {
        auto c = eng::newCircle(view, x0 + m.fx * W, y0 + m.fy * H, radius);
        c->setFillColor(kDefaultMain);
        c->name = m.name;
        tag(c, "buttons");
        setNightRole(c, NightRole::Accent);
        circles_.push_back(c);
        auto t = label(view, m.label, "GeosansLight", labelSize, c->x, c->y + radius + labelSize * 0.8f, kBlack);
        tag(t, "buttonText");
        setNightRole(t, NightRole::Text);
        labels_.push_back(t);
    }

    onTapDo(circles_[0], [this] { g().lastScreen = "mainMenu"; g().hasBought = false; leave(scene::kDailyPlay, eng::Effect::Fade, 1); });
    onTapDo(circles_[1], [this] { g().lastScreen = "mainMenu"; g().hasBought = false; leave(scene::kTimeAttack, eng::Effect::Fade, 1); });
    onTapDo(circles_[2], [this] { g().lastScreen = "mainMenu"; g().hasBought = false; leave(scene::kThreeStrikes, eng::Effect::Fade, 1); });
    onTapDo(circles_[3], [this] {
        g().lastScreen = "mainMenu";
        g().hasBought = false;
        leave(scene::kChallengesMenu, eng::Effect::None, 1);
    });

    playMenuSignIn(app());

    // The veil, then the pictures on the circles: the sheets, the mountain with its snow and the
    // calendar with today's date.
    veil_ = newNightVeil(view, L_.geometry, g().isNightMode);
    const int modeEdge = L_.modeSheetFrame();
    tsSheet_ = eng::newSprite(view, L_.icon("3strikesSprite"), modeEdge, 9, 1000);
    tsSheet_->xScale = tsSheet_->yScale = L_.scale * sizeFactor;
    tsSheet_->x = circles_[2]->x;
    tsSheet_->y = circles_[2]->y;
    mountain_ = scaledIcon(view, L_, L_.icon("mountain"), circles_[3]->x, circles_[3]->y, sizeFactor);
    for (int i = 0; i < 10; ++i) {
        auto flake = eng::newRect(view, mountain_->x, mountain_->y, W / 100, W / 100);
        flake->setFillColor(kWhite);
        flake->isVisible = false;
        snow_.push_back(flake);
    }
    // Scatters the flakes while they are still hidden; the timer's first run, 500 ms later, makes
    // them visible. The mountain must exist by now, because its place and size set the spread.
    sprinkleBaby(false);
    sTimer_ = sched().every(500, [this] { sprinkleBaby(true); });
    taSheet_ = eng::newSprite(view, L_.icon("timeAttackSprite"), modeEdge, 9, 1000);
    taSheet_->xScale = taSheet_->yScale = L_.scale * sizeFactor;
    taSheet_->x = circles_[1]->x;
    taSheet_->y = circles_[1]->y;
    calendar_ = scaledIcon(view, L_, L_.icon("calendar"), circles_[0]->x, circles_[0]->y, sizeFactor);
    // The daily marker is a half-clear white disc as large as the circle. markerCycle() fades it
    // out and in; if the marker does not hold at the end of build(), its alpha is set to 0 so that
    // it does not whiten the calendar.
    shine_ = eng::newCircle(view, circles_[0]->x, circles_[0]->y, radius);
    shine_->setFillColor(1, 1, 1, 1);
    shine_->alpha = 0.5f;
    // atoi drops a leading zero, so a day of "07" is shown as 7. Text that does not start with a
    // number gives 0.
    const int month = std::atoi(g().myDate.month.c_str());
    const int day = std::atoi(g().myDate.day.c_str());
    // With a radius of 150 the month sits 12 above the circle's centre and the day 50 below the
    // month, which is 38 below the centre.
    monthText_ = label(view, monthText(month), "GeosansLight", W / 15, circles_[0]->x, circles_[0]->y - 2 * radius / 25,
                       kDayBackground);
    dayText_ = label(view, std::to_string(day), "GeosansLight", W / 17, circles_[0]->x,
                     monthText_->y + 2 * radius / 6, kDayBackground);
    tag(monthText_, "buttonText");
    tag(dayText_, "buttonText");
    // Black on the calendar's light night face.
    setNightRole(monthText_, NightRole::Black);
    setNightRole(dayText_, NightRole::Black);
    // The order here is the order of pictures_, whose last entry, the mountain, is the one
    // shineBright() waits for.
    for (eng::ObjPtr p : {eng::ObjPtr(calendar_), eng::ObjPtr(taSheet_), eng::ObjPtr(tsSheet_), eng::ObjPtr(mountain_)}) {
        tag(p, "background");
        setNightRole(p, NightRole::Day);
        pictures_.push_back(p);
    }

    storeButton_ = eng::newRoundedRect(view, x0 + W / 2, y0 + 9.25f * H / 11, 0.4f * W, H / 15, H / 15 / 75);
    storeButton_->setFillColor(kDefaultMain);
    storeButton_->name = "themeStoreButton";
    tag(storeButton_, "buttons");
    setNightRole(storeButton_, NightRole::Accent);
    storeText_ = label(view, "Theme Store", "GeosansLight", W / 17, storeButton_->x, storeButton_->y, kDayBackground);
    tag(storeText_, "titleText");
    onTapDo(storeButton_, [this] {
        g().lastScreen = "playMenu";
        g().lastPage = "playMenu";
        g().hasBought = false;
        leave(scene::kThemeStore, eng::Effect::None, 2);
    });

    // The popup does not change scene itself: it gets a callback that goes through leave(), so the
    // timers stop on this way out too.
    popup_.create(app(), sched(), view, L_, leader_,
                  {.iconKeepsTap = true, .goToStats = [this] {
                       g().lastScreen = "playMenu";
                       g().hasBought = false;
                       leave(scene::kStatScreen, eng::Effect::Fade, 1);
                   }});

    // The theme's colours, then the night's over them.
    app().setTheme({back_, background_, circles_[0], circles_[1], circles_[2], circles_[3], banner_, labels_[0],
                    labels_[1], labels_[2], labels_[3], calendar_, taSheet_, tsSheet_, mountain_, storeButton_,
                    monthText_, dayText_, leader_, title_, storeText_});
    paintMenuNight(view, *veil_, g().isNightMode);

    unLockAch(app(), *entry_.achs);
    app().inHouseAd(view);
    // The veil lies over everything, the popup and the promotion banner included.
    veil_->toFront();

    // The banner is a secret button.
    onTapDo(banner_, [this] { shineBright(); });
    onTapDo(back_, [this] { leave(scene::kMainMenu, eng::Effect::None, 2); });

    // The daily marker blinks until today's Daily Play is done.
    if (markerHolds()) markerCycle();
    else shine_->alpha = 0;

    // Only the top row moves down; the circles and the store button keep their places.
    if (g().isNotched)
        for (auto& o : topRow_) o->y += H / 18;

    // A beat lasts 400 ms, so it is over before the next one starts.
    heartTimer_ = sched().every(500, [this] { heartBeat(); });
    // The lobby gets cancelRunning() as a callback, so it can stop this menu's timers and marker
    // without holding their handles.
    lobby_.attach(app(), title_, [this] { cancelRunning(); });
}

// A full blink takes 3500 ms, half of it fading out and half returning to an alpha of 0.5. Each
// phase overwrites blink_, so cancelling it, or asking markerRunning(), reaches the tween that is
// running now.
void PlayMenu::markerCycle() {
    // One blink of the shine disc; the wobble and the next blink follow while the marker holds.
    blink_ = sched().tween(shine_, {.alpha = 0.f, .time = 1750, .onComplete = [this] {
                                        blink_ = sched().tween(shine_, {.alpha = 0.5f, .time = 1750, .onComplete = [this] {
                                            // Tested once per blink, at its end. When the marker
                                            // no longer holds, cancelRunning() stops the snow and
                                            // the store button's pulse as well.
                                            if (!markerHolds()) return cancelRunning();
                                            // The wobble takes about 125 ms: 25 for the first
                                            // tilt, then twice a delay of 25 and a move of 25.
                                            wobble1_ = sched().tween(calendar_, {.rotation = -6.f, .time = 25, .ease = eng::Ease::OutExpo, .onComplete = [this] {
                                                if (!markerHolds()) return;
                                                wobble2_ = sched().tween(calendar_, {.rotation = 6.f, .time = 25, .delay = 25, .ease = eng::Ease::InExpo, .onComplete = [this] {
                                                    // The second tilt has finished by now, so its handle
                                                    // is reused for the return to upright.
                                                    wobble2_ = sched().tween(calendar_, {.rotation = 0.f, .time = 25, .delay = 25});
                                                }});
                                            }});
                                            // The next blink starts at once and runs alongside the
                                            // wobble.
                                            markerCycle();
                                        }});
                                    }});
}

void PlayMenu::sprinkleBaby(bool showFlakes) {
    auto sign = [this] { return svc::randomInt(app(), 0, 1) == 0 ? 1.f : -1.f; };
    const float pw = mountain_->width(), ph = mountain_->height();
    // The floor of 1 keeps the random range valid however small the picture is. With a width of
    // 200 and L_.H equal to wizzy, rx is 40, so a flake lands 1 to 40 to the left or right of the
    // mountain's centre.
    const long long rx = std::max<long long>(1, (long long)std::floor(pw * L_.H / L_.profile.wizzy / 5));
    const long long ry = std::max<long long>(1, (long long)std::floor(ph * L_.W / L_.profile.hizzy / 2.75));
    for (auto& f : snow_) {
        f->x = mountain_->x - float(svc::randomInt(app(), 1, rx)) * sign();
        f->y = mountain_->y - float(svc::randomInt(app(), 1, ry)) * sign();
        // A new random alpha on each run makes the flakes flicker as they jump.
        if (showFlakes) {
            f->isVisible = true;
            f->alpha = float(svc::randomFraction(app()));
        }
    }
}

void PlayMenu::heartBeat() {
    for (eng::ObjPtr o : {eng::ObjPtr(storeButton_), eng::ObjPtr(storeText_)}) {
        // Both tweens are started together; the delay of 200 ms on the second makes the growth to
        // 1.05 follow the return to 1.
        sched().tween(o, {.xScale = 1.f, .yScale = 1.f, .time = 200, .ease = eng::Ease::InOutQuad});
        sched().tween(o, {.xScale = 1.05f, .yScale = 1.05f, .time = 200, .delay = 200, .ease = eng::Ease::OutInQuad});
    }
}

void PlayMenu::shineBright() {
    app().decideGoals(false, "secButton", "playMenu");
    for (auto& p : pictures_) {
        // All pictures tilt at the same time, but only the last one's completion starts the swing
        // back, and it does so for all of them. If each completion did, every picture would get
        // that tween four times.
        const bool last = p == pictures_.back();
        sched().tween(p, {.rotation = 6.f, .time = 1, .ease = eng::Ease::OutExpo, .onComplete = [this, last] {
                              if (!last) return;
                              for (auto& q : pictures_)
                                  sched().tween(q, {.rotation = -12.f, .time = 1, .delay = 1, .ease = eng::Ease::InExpo,
                                                    .onComplete = [this, q] {
                                                        // q is captured by value, so the callback holds its
                                                        // own pointer to the picture after the loop has
                                                        // ended.
                                                        sched().tween(q, {.rotation = 0.f, .time = 1, .delay = 1});
                                                    }});
                          }});
    }
}

// Reached from leave(), from the end of the marker and from the lobby's callback, so it can run
// more than once for one build.
void PlayMenu::cancelRunning() {
    sTimer_.cancel();
    heartTimer_.cancel();
    blink_.cancel();
    wobble1_.cancel();
    wobble2_.cancel();
}

void PlayMenu::leave(const std::string& scene, eng::Effect effect, int clicks) {
    for (int i = 0; i < clicks; ++i) playClick(app());
    // The timers and tweens call back into this object and its pictures, so they are stopped
    // before the scene changes.
    cancelRunning();
    lobby_.cancelBannerMove();
    changeScene(app(), scene, effect);
}

void addLobbyCommand(App& app, eng::Driver& driver) {
    // An empty reply means the command was carried out; other text says why it was not. The app is
    // captured by reference and must outlive the command.
    driver.addCommand("lobby", [&app](const std::string& args, std::ostream&) -> std::string {
        auto& scenes = app.engine().scenes();
        // The menu is looked up on each call, because the current scene may have changed since the
        // last. The cast gives null for a scene of another type, and for a null result of find().
        auto* menu = dynamic_cast<PlayMenu*>(scenes.find(scenes.current()));
        if (!menu) return "lobby needs the play menu on show (now " + scenes.current() + ")";
        if (args.empty()) menu->lobby().goToMultiplayer();
        else if (args == "listen") menu->lobby().doDat();
        else return "lobby takes nothing or \"listen\"";
        return "";
    });
}

} // namespace quill
