/*
 * Builds the home screen and links its buttons to the other scenes. load takes the entry state and
 * the layout; build then creates the objects, binds their taps, runs the duties of the visit and
 * starts two repeating timers. Those timers animate objects of this build, so they are cancelled
 * before the scene changes. The popup and the goals panel keep their own state and get callbacks
 * for the exits that belong to this class.
 */
#include "scripts/mainMenu.h"

#include "records/records.h"
#include "scripts/menuKit/menuServices.h"
#include "scripts/menuKit/serviceDuties.h"

namespace quill {

using namespace menus;

void MainMenu::load() {
    entry_ = menuEntryMain(app());
    L_ = computeLayout(app());
    // The back key never closes the app once the home screen has been seen.
    if (!backKeyAdded_) {
        backKeyAdded_ = true;
        engine().addKeyListener([](const eng::KeyEvent&) { return true; });
    }
}

void MainMenu::build(eng::Group& view) {
    const float W = L_.W, H = L_.H, x0 = L_.left, y0 = L_.top;
    const int theme = app().activeTheme();

    // Leaving for the theme store does not close the goals panel, so its group would still be held
    // here on the next build and show would return at once. Fresh objects avoid that.
    goals_ = {};
    popup_ = {};

    // The frame: no banner and no back arrow here, only the leaderboard button of the top row.
    const MenuFrame frame = makeMenuFrame(view, app(), L_, {.back = false, .leaderboard = true});
    background_ = frame.background;
    leaderIcon_ = frame.leader.button;

    logo_ = scaledIcon(view, L_, L_.icon("quilloraPromo"), x0 + W / 2, y0 + H / 11);
    logo_->anchorY = 0;
    logo_->name = "logo";
    tag(logo_, "buttons");
    setNightRole(logo_, NightRole::Accent);

    socials_.clear();
    const char* const types[3] = {"tw", "fb", "ig"};
    const char* const icons[3] = {"twitter", "facebook", "instagram"};
    for (int i = 0; i < 3; ++i) {
        // The centres fall at 1/6, 3/6 and 5/6 of the width: 100, 300 and 500 on a width of 600.
        auto s = scaledIcon(view, L_, L_.icon(icons[i]), x0 + W * (1 + 2 * i) / 6.f, y0 + 8.5f * H / 11);
        s->setTag("type", types[i]);
        s->name = icons[i];
        // The icons are drawn white; on the light background they need the main colour.
        s->setFillColor(g().mainCo);
        setNightRole(s, NightRole::Accent);
        const std::string type = types[i];
        onTapDo(s, [this, type] { goToSocial(app(), entry_, type); });
        socials_.push_back(s);
    }

    playButton_ = eng::newRoundedRect(view, x0 + W / 2, y0 + 6.5f * H / 11, 0.4f * W, H / 15, H / 75);
    playButton_->setFillColor(kDefaultMain);
    playButton_->name = "playButton";
    tag(playButton_, "buttons");
    setNightRole(playButton_, NightRole::Accent);
    playLabel_ = label(view, "Play", "GeosansLight", W / 13, x0 + W / 2, y0 + 6.5f * H / 11, kDayBackground);
    tag(playLabel_, "button");
    setNightRole(playLabel_, NightRole::Text);

    // The rest of the top row: settings at the left, the goals halfway to the leaderboard button.
    const float rowY = y0 + H / 100;
    settingsIcon_ = scaledIcon(view, L_, L_.icon("settings"), x0 + W / 8, 0);
    // The icon's height is known only once it exists, so it is made at 0 and then lowered by half
    // its scaled height, which puts its top edge on rowY.
    settingsIcon_->y = rowY + settingsIcon_->height() * settingsIcon_->yScale / 2;
    settingsIcon_->name = "settingsButton";
    tag(settingsIcon_, "buttons");
    setNightRole(settingsIcon_, NightRole::Accent);

    const int edge = L_.leaderboardFrame();
    goalsIcon_ = eng::newSprite(view, "images/goalSprite3" + L_.profile.ImageSuffix + ".png", L_.goalFrame(), 9, 250,
                                eng::SheetLoop::Bounce);
    goalsIcon_->xScale = goalsIcon_->yScale = L_.scale;
    const float settingsRight = settingsIcon_->x + settingsIcon_->width() * settingsIcon_->xScale / 2;
    const float leaderLeft = leaderIcon_->x - edge * L_.scale / 2;
    // Halfway between the facing edges, not the centres, because the two neighbours differ in
    // size: edges at 100 and 260 give 180.
    goalsIcon_->x = (settingsRight + leaderLeft) / 2;
    goalsIcon_->y = rowY + L_.goalFrame() * L_.scale / 2;
    goalsIcon_->name = "goalsButton";
    tag(goalsIcon_, "buttons");
    setNightRole(goalsIcon_, NightRole::Accent);

    std::vector<eng::ObjPtr> lowered = frame.topRow();
    for (eng::DisplayObject* icon : {static_cast<eng::DisplayObject*>(settingsIcon_.get()),
                                     static_cast<eng::DisplayObject*>(goalsIcon_.get())}) {
        auto c = eng::newCircle(view, icon->x, icon->y, 0.98f * icon->width() * icon->xScale / 2);
        c->setFillColor(backingCircleColor(theme));
        // The disc is created after its icon and would cover it, so it goes to the back and the
        // icon to the front.
        view.moveToBack(c.get());
        view.moveToFront(icon);
        lowered.push_back(c);
    }
    // The discs were just sent behind everything, so the background has to follow them or it would
    // hide them.
    background_->toBack();
    settingsIcon_->rotation = -45;

    // The settings icon rocks between -45 and +45 degrees.
    rockTimer_ = sched().every(600, [this, up = std::make_shared<bool>(true)] {
        // A turn takes 500 ms of the 600 ms period, which leaves a rest of 100 ms at each end. The
        // direction lives behind a shared pointer because the lambda's own captures are const.
        sched().tween(settingsIcon_, {.rotation = *up ? 45.f : -45.f, .time = 500, .ease = eng::Ease::InOutCubic});
        *up = !*up;
    });

    bindExits();
    mainMenuSignIn(app(), signInListenersAdded_);
    // Created after the top row, so that the shade lies over the buttons.
    popup_.create(app(), sched(), view, L_, leaderIcon_, {.goToStats = [this] { goToStats(); }});

    veil_ = newNightVeil(view, L_.geometry, g().isNightMode);
    app().setTheme({background_, logo_, playButton_, playLabel_, leaderIcon_, settingsIcon_, goalsIcon_});
    paintMenuNight(view, *veil_, g().isNightMode);

    // The duties of every visit, then the promotion banner.
    unLockAch(app(), *entry_.achs);
    if (g().firstPass) g().firstPass = false;
    appRun(app());
    startAdNetwork(app(), adsStarted_);
    app().inHouseAd(view);
    // The veil darkens everything the menu shows, the promotion banner too; only the popup's
    // picture stays above it.
    veil_->toFront();
    popup_.picture()->toFront();

    if (g().isNotched) {
        const float dy = H / 15;
        // The list holds the leaderboard button and the discs so far; the two icons and the logo
        // join it so that each icon moves together with its disc.
        lowered.insert(lowered.end(), {settingsIcon_, goalsIcon_, logo_});
        for (auto& o : lowered) o->y += dy;
    }

    // The Play button's heartbeat.
    heartTimer_ = sched().every(500, [this] {
        for (eng::ObjPtr o : {eng::ObjPtr(playButton_), eng::ObjPtr(playLabel_)}) {
            // Each beat shrinks to 1 for 200 ms, then grows to 1.05 for 200 ms, and holds for the
            // last 100 ms of the period.
            sched().tween(o, {.xScale = 1.f, .yScale = 1.f, .time = 200, .ease = eng::Ease::InOutQuad});
            sched().tween(o, {.xScale = 1.05f, .yScale = 1.05f, .time = 200, .delay = 200, .ease = eng::Ease::OutInQuad});
        }
    });

    // The logo is a secret button; the goals icon opens today's goals.
    onTapDo(logo_, [this] { triggerAnim(); });
    onTapDo(goalsIcon_, [this] {
        // The icon's position is read at the tap, after any shift for the notch, so the panel's
        // close button lands exactly on the settings icon.
        goals_.show(app(), sched(), this->view(), L_, settingsIcon_->x, settingsIcon_->y, veil_, [this] {
            cancelTimers();
            g().changeAvi = true;
            g().lastPage = "mainMenu";
            changeScene(app(), scene::kThemeStore);
        });
    });

    app().decideGoals(true, "");
}

// Kept apart from build because triggerAnim takes these two taps away and has to put them back.
void MainMenu::bindExits() {
    onTapDo(playButton_, [this] { goToDaily(); });
    onTapDo(settingsIcon_, [this] { goToOptions(); });
}

void MainMenu::cancelTimers() {
    rockTimer_.cancel();
    heartTimer_.cancel();
}

void MainMenu::leave(const std::string& scene) {
    cancelTimers();
    changeScene(app(), scene);
}

void MainMenu::goToDaily() {
    g().hasBought = false;
    playClick(app());
    playClick(app());
    leave(scene::kPlayMenu);
}

void MainMenu::goToOptions() {
    g().hasBought = false;
    // Options gets its origin through lastPage, while goToStats below records it in lastScreen.
    g().lastPage = "mainMenu";
    playClick(app());
    leave(scene::kOptions);
}

void MainMenu::goToStats() {
    g().lastScreen = "mainMenu";
    g().hasBought = false;
    playClick(app());
    leave(scene::kStatScreen);
}

// The taps on the logo, Play and settings are off while the logo shrinks and grows back. A second
// tap in between would read a reduced scale as s, and the logo would end up smaller.
void MainMenu::triggerAnim() {
    app().decideGoals(false, "secButton", "mainMenu");
    logo_->onTap({});
    playButton_->onTap({});
    settingsIcon_->onTap({});
    const float s = logo_->xScale;
    sched().tween(logo_, {.xScale = s / 2, .yScale = s / 2, .time = 300});
    // The delay of 310 ms starts the growth after the 300 ms shrink has ended, so the two tweens
    // never pull at the scale together. The taps return when it completes, after about 610 ms.
    sched().tween(logo_, {.xScale = s, .yScale = s, .time = 300, .delay = 310, .onComplete = [this] {
                              bindExits();
                              onTapDo(logo_, [this] { triggerAnim(); });
                          }});
}

} // namespace quill
