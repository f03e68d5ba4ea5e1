#include "scripts/mainMenu.h"

#include "records/records.h"
#include "scripts/menuKit/menuServices.h"
#include "scripts/menuKit/serviceDuties.h"

namespace quill {

using namespace menus;

void MainMenu::load() {
    entry_ = menuEntryMain(app());
    numSocialTaps_ = 0;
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

    goals_ = {};
    popup_ = {};

    // 1. background, logo, social row, Play, top row
    background_ = makeBackground(view, app(), L_);

    logo_ = scaledIcon(view, L_, L_.icon("quilloraPromo"), x0 + W / 2, y0 + H / 11);
    logo_->anchorY = 0;
    logo_->name = "logo";
    tag(logo_, "buttons");

    socials_.clear();
    const char* const types[3] = {"tw", "fb", "ig"};
    const char* const icons[3] = {"twitter", "facebook", "instagram"};
    for (int i = 0; i < 3; ++i) {
        auto s = scaledIcon(view, L_, L_.icon(icons[i]), x0 + W * (1 + 2 * i) / 6.f, y0 + 8.5f * H / 11);
        s->setTag("type", types[i]);
        s->name = icons[i];
        // The icons are drawn white; on the light background they need the main colour.
        s->setFillColor(g().isNightMode ? kNightAccent : g().mainCo);
        const std::string type = types[i];
        onTapDo(s, [this, type] { goToSocial(type); });
        socials_.push_back(s);
    }

    playButton_ = eng::newRoundedRect(view, x0 + W / 2, y0 + 6.5f * H / 11, 0.4f * W, H / 15, H / 75);
    playButton_->setFillColor(kDefaultMain);
    playButton_->name = "playButton";
    tag(playButton_, "buttons");
    playLabel_ = label(view, "Play", "GeosansLight", W / 13, x0 + W / 2, y0 + 6.5f * H / 11, kDayBackground);
    tag(playLabel_, "button");

    const float rowY = y0 + H / 100;
    auto backing = [&](const eng::DisplayObject& icon) {
        auto c = eng::newCircle(view, icon.x, icon.y, 0.98f * icon.width() * icon.xScale / 2);
        c->setFillColor(backingCircleColor(theme));
        return c;
    };
    settingsIcon_ = scaledIcon(view, L_, L_.icon("settings"), x0 + W / 8, 0);
    settingsIcon_->y = rowY + settingsIcon_->height() * settingsIcon_->yScale / 2;
    settingsIcon_->name = "settingsButton";
    tag(settingsIcon_, "buttons");

    const int edge = L_.leaderboardFrame();
    leaderIcon_ = eng::newSprite(view, "images/" + L_.profile.swizz + "/leaderboardSprite" + L_.profile.ImageSuffix +
                                           ".png", edge, 10, 500);
    leaderIcon_->xScale = leaderIcon_->yScale = L_.scale;
    leaderIcon_->x = x0 + 7 * W / 8;
    leaderIcon_->y = rowY + edge * L_.scale / 2;
    leaderIcon_->name = "leaderboardButton";
    tag(leaderIcon_, "buttons");

    goalsIcon_ = eng::newSprite(view, "images/goalSprite3" + L_.profile.ImageSuffix + ".png", L_.goalFrame(), 9, 250,
                                eng::SheetLoop::Bounce);
    goalsIcon_->xScale = goalsIcon_->yScale = L_.scale;
    const float settingsRight = settingsIcon_->x + settingsIcon_->width() * settingsIcon_->xScale / 2;
    const float leaderLeft = leaderIcon_->x - edge * L_.scale / 2;
    goalsIcon_->x = (settingsRight + leaderLeft) / 2;
    goalsIcon_->y = rowY + L_.goalFrame() * L_.scale / 2;
    goalsIcon_->name = "goalsButton";
    tag(goalsIcon_, "buttons");

    std::vector<eng::ObjPtr> backings;
    for (auto* icon : {static_cast<eng::DisplayObject*>(settingsIcon_.get()), static_cast<eng::DisplayObject*>(goalsIcon_.get()),
                       static_cast<eng::DisplayObject*>(leaderIcon_.get())}) {
        auto c = backing(*icon);
        view.moveToBack(c.get());
        view.moveToFront(icon);
        backings.push_back(c);
    }
    background_->toBack();
    settingsIcon_->rotation = -45;

    // 2. the settings icon rocks between -45 and +45 degrees
    rockTimer_ = sched().every(600, [this, up = std::make_shared<bool>(true)] {
        sched().tween(settingsIcon_, {.rotation = *up ? 45.f : -45.f, .time = 500, .ease = eng::Ease::InOutCubic});
        *up = !*up;
    });

    // 3-5. exits, sign-in, popup
    bindExits();
    mainMenuSignIn(app(), signInListenersAdded_);
    popup_.create(app(), sched(), view, L_, leaderIcon_, {.goToStats = [this] { goToStats(); }});

    // 6. veil, theme colours, night mode
    veil_ = newNightVeil(view, L_.geometry, g().isNightMode);
    app().setTheme({background_, logo_, playButton_, playLabel_, leaderIcon_, settingsIcon_, goalsIcon_});
    nightMode();

    // 7-10. duties and the promotion banner
    unLockAch(app(), *entry_.achs);
    if (g().firstPass) g().firstPass = false;
    appRun(app());
    startAdNetwork(app(), adsStarted_);
    app().inHouseAd(view);
    // The veil darkens everything the menu shows, the promotion banner too; only the popup's
    // picture stays above it.
    veil_->toFront();
    popup_.picture()->toFront();

    // 11. notch
    if (g().isNotched) {
        const float dy = H / 15;
        for (auto& o : backings) o->y += dy;
        settingsIcon_->y += dy;
        goalsIcon_->y += dy;
        leaderIcon_->y += dy;
        logo_->y += dy;
    }

    // 12. heartbeat of the Play button
    heartTimer_ = sched().every(500, [this] {
        for (eng::ObjPtr o : {eng::ObjPtr(playButton_), eng::ObjPtr(playLabel_)}) {
            sched().tween(o, {.xScale = 1.f, .yScale = 1.f, .time = 200, .ease = eng::Ease::InOutQuad});
            sched().tween(o, {.xScale = 1.05f, .yScale = 1.05f, .time = 200, .delay = 200, .ease = eng::Ease::OutInQuad});
        }
    });

    // 13. logo and goals taps
    onTapDo(logo_, [this] { triggerAnim(); });
    onTapDo(goalsIcon_, [this] {
        goals_.show(app(), sched(), this->view(), L_, settingsIcon_->x, settingsIcon_->y, veil_, [this] {
            cancelTimers();
            g().changeAvi = true;
            g().lastPage = "mainMenu";
            changeScene(app(), "scripts.themeStore");
        });
    });

    // 14. today's goals
    app().decideGoals(true, "");
}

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
    leave("scripts.playMenu");
}

void MainMenu::goToOptions() {
    g().hasBought = false;
    g().lastPage = "mainMenu";
    playClick(app());
    leave("scripts.options");
}

void MainMenu::goToStats() {
    g().lastScreen = "mainMenu";
    g().hasBought = false;
    playClick(app());
    leave("scripts.statScreen");
}

void MainMenu::goToSocial(const std::string& type) {
    ++numSocialTaps_;
    playClick(app());
    svc::openLink(app(), type);
    if (numSocialTaps_ == 2) app().records().markAchievement(rec::ach::secondSocialTap);
}

void MainMenu::triggerAnim() {
    app().decideGoals(false, "secButton", "mainMenu");
    logo_->onTap({});
    playButton_->onTap({});
    settingsIcon_->onTap({});
    const float s = logo_->xScale;
    sched().tween(logo_, {.xScale = s / 2, .yScale = s / 2, .time = 300});
    sched().tween(logo_, {.xScale = s, .yScale = s, .time = 300, .delay = 310, .onComplete = [this] {
                              bindExits();
                              onTapDo(logo_, [this] { triggerAnim(); });
                          }});
}

void MainMenu::nightMode() {
    if (!g().isNightMode) {
        veil_->alpha = 0;
        veil_->isVisible = false;
        return;
    }
    background_->setFillColor(kNightBackground);
    playLabel_->setFillColor(kWhite);
    for (eng::ObjPtr o : {eng::ObjPtr(settingsIcon_), eng::ObjPtr(goalsIcon_), eng::ObjPtr(leaderIcon_),
                          eng::ObjPtr(logo_), eng::ObjPtr(playButton_)})
        o->setFillColor(kNightAccent);
    veil_->isVisible = true;
    veil_->alpha = 0.4f;
}

} // namespace quill
