/*
 * Opens and closes the leaderboard picture over a dark shade. create builds both invisible and
 * must run first, since the other methods use the pointers it stores. launch fades them in and
 * arms their taps, checkOption turns a tap position into an action, and descend disarms the taps
 * and fades them out.
 */
#include "scripts/menuKit/leaderboardPopup.h"

#include "scripts/menuKit/menuServices.h"

namespace quill::menus {

void LeaderboardPopup::create(App& app, eng::Scheduler& sched, eng::Group& group, const Layout& L, eng::ObjPtr icon,
                              Options o) {
    app_ = &app;
    sched_ = &sched;
    L_ = L;
    icon_ = std::move(icon);
    opts_ = std::move(o);
    // The shade is made before the picture and therefore lies beneath it.
    auto shade = eng::newRect(group, L.left + L.W / 2, L.top + L.H / 2, L.W, L.H);
    shade->setFillColor(0, 0, 0);
    shade->alpha = 0;
    shade->name = "popupShade";
    shade_ = shade;
    auto pic = scaledIcon(group, L, L.icon("leaderPopUp"), L.left + L.W / 2, L.top + L.H / 2);
    pic->alpha = 0;
    pic->name = "leaderPopUp";
    picture_ = pic;
    bindIcon();
}

void LeaderboardPopup::bindIcon() {
    onTapDo(icon_, [this] { launch(); });
}

void LeaderboardPopup::launch() {
    playClick(*app_);
    // Leaves before anything changes, so the popup stays closed and the icon keeps its tap.
    if (app_->g.testAmazon && !svc::gameCircleReady(*app_)) return;
    // A close fade still running would outlast the open fade and take the shade away again.
    sched_->cancelTweensOf(picture_.get());
    sched_->cancelTweensOf(shade_.get());
    sched_->tween(picture_, {.alpha = 1.f, .time = 300});
    sched_->tween(shade_, {.alpha = 0.9f, .time = 10});
    open_ = true;
    if (!opts_.iconKeepsTap) icon_->onTap({});
    picture_->onTap([this](const eng::TapEvent& e) {
        checkOption(e.x, e.y);
        return true;
    });
    onTapDo(shade_, [this] { descend(); });
}

void LeaderboardPopup::checkOption(float x, float y) {
    const float W = L_.W, H = L_.H;
    x -= L_.left;
    y -= L_.top;
    // Taps are sorted by height first. On a height of 1100 the band runs from 325 to 650, split at
    // half the width, and the statistics zone from 650 to 800; elsewhere on the picture nothing
    // happens.
    const bool band = y > 3.25f * H / 11 && y < 6.5f * H / 11;
    const std::string store = svc::targetStore(*app_);
    auto offline = [this] {
        svc::alert(*app_, "Game Network Offline", "Please check your internet connection.", {"OK"});
    };
    if (band && x <= W / 2) {
        if (!svc::gameNetworkOnline(*app_)) offline();
        else if (store == "google" || store == "amazon") svc::showAllLeaderboards(*app_);
        else if (store == "apple") svc::showDailyLeaderboard(*app_, opts_.dailyAllTime);
        else offline();
    } else if (band && x >= W / 2) {
        if (store == "google" || store == "apple" || store == "amazon") svc::showAchievements(*app_);
        else offline();
    } else if (y >= 6.5f * H / 11 && y <= 8 * H / 11) {
        if (opts_.goToStats) opts_.goToStats();
    }
}

void LeaderboardPopup::descend() {
    open_ = false;
    sched_->cancelTweensOf(picture_.get());
    sched_->cancelTweensOf(shade_.get());
    sched_->tween(picture_, {.alpha = 0.f, .time = 300});
    // The icon gets its tap back only when the shade has gone, after 400 ms, so a tap during the
    // fade does not reopen the popup.
    sched_->tween(shade_, {.alpha = 0.f, .time = 400, .onComplete = [this] {
                               if (!opts_.iconKeepsTap) bindIcon();
                           }});
    shade_->onTap({});
    picture_->onTap({});
    if (!opts_.iconKeepsTap) icon_->onTap({});
}

} // namespace quill::menus
