/*
 * Imitates an ad network by drawing the ads itself and reporting through one listener. Work runs
 * from init to load to show: load marks a type in loaded_ after a delay, and show refuses types
 * not marked there. The banner keeps its mark and its layer between shows, while a full-screen ad
 * spends its mark and occupies full_ until closeFullScreen. Callbacks handed to the scheduler or
 * to drawn objects hold a copy of alive_ and test it before touching a member, since they may run
 * after the destructor.
 */
#include "platform/ads.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "platform/alerts.h"
#include "platform/callLog.h"

namespace plat {

namespace {

bool isKnownType(const std::string& t) { return t == "banner" || t == "interstitial" || t == "rewardedVideo"; }

// Rounds up, so a countdown reaches 0 only when the time is out: 2100 ms reads "3", 2000 ms reads
// "2", and a negative rest counts as 0.
std::string secondsText(double ms) { return std::to_string(static_cast<int>(std::ceil(std::max(0.0, ms) / 1000))); }

} // namespace

Ads::Ads(eng::Engine& engine, CallLog& log) : engine_(engine), log_(log) {}

Ads::~Ads() {
    *alive_ = false;
    timer_.cancel();
    if (banner_) banner_->removeSelf();
    if (full_) full_->removeSelf();
}

void Ads::emit(AdEvent e) {
    // Events come later on the app scheduler, as a network's callbacks would.
    auto alive = alive_;
    // listener_ is looked up at delivery, so an event emitted before init is dropped unless init
    // has run by then. *alive is tested first because listener_ belongs to an object that may be
    // gone.
    engine_.appSched().after(0, [this, alive, e = std::move(e)] {
        if (*alive && listener_) {
            // The copy keeps the function alive while it runs, even if the handler destroys this
            // Ads.
            auto l = listener_;
            l(e);
        }
    });
}

void Ads::init(const std::string& appId, AdListener listener) {
    if (initialised_) return;
    log_.logCall("ad init " + appId);
    initialised_ = true;
    listener_ = std::move(listener);
    emit({"init", "", false, ""});
}

void Ads::load(const std::string& type, const std::string& unitId) {
    log_.logCall("ad load " + type + (unitId.empty() ? "" : " " + unitId));
    if (!initialised_ || !isKnownType(type)) {
        emit({"failed", type, true, initialised_ ? "unknown ad type" : "the ad network is not started"});
        return;
    }
    auto alive = alive_;
    // loadMs is read now but failLoads when the delay ends, so a change in between decides a
    // pending load. A failed load leaves an earlier mark in loaded_ untouched.
    engine_.appSched().after(settings_.loadMs, [this, alive, type] {
        if (!*alive) return;
        if (settings_.failLoads) {
            if (listener_) {
                auto l = listener_;
                l({"failed", type, true, "no fill"});
            }
            return;
        }
        // Set before the listener runs, so a "loaded" handler can call show at once.
        loaded_[type] = true;
        if (listener_) {
            auto l = listener_;
            l({"loaded", type, false, ""});
        }
    });
}

bool Ads::isLoaded(const std::string& type) const {
    auto it = loaded_.find(type);
    return it != loaded_.end() && it->second;
}

// A screen width of 1080 gives 168.75, rounded to 169.
float Ads::height() const {
    if (!isLoaded("banner")) return 0;
    // A standard 320 x 50 banner stretched to the screen's width.
    return std::round(static_cast<float>(engine_.width()) * 50.f / 320.f);
}

bool Ads::isBannerShown() const { return banner_ && banner_->isVisible; }

void Ads::show(const std::string& type, const BannerPlacement& where) {
    log_.logCall("ad show " + type);
    if (!isLoaded(type)) {
        emit({"failed", type, true, "not loaded"});
        return;
    }
    if (type == "banner") {
        showBanner(where);
        return;
    }
    // Checked before the mark is cleared, so an ad refused here stays loaded and can be shown
    // later.
    if (full_) {
        emit({"failed", type, true, "another ad is on screen"});
        return;
    }
    loaded_[type] = false;
    showFull(type);
}

void Ads::hide() {
    log_.logCall("ad hide banner");
    if (banner_) banner_->isVisible = false;
}

void Ads::showBanner(const BannerPlacement& where) {
    const float W = static_cast<float>(engine_.width()), H = static_cast<float>(engine_.height());
    float h = height();
    // An explicit y wins over position, and any position other than "top" means the bottom. On a
    // 1080 x 1920 screen h is 169; with y at 1800 just 120 pixels remain below it, so h becomes
    // 120.
    const float top = where.y ? *where.y : (where.position == "top" ? 0.f : H - h);
    // Placed in a strip shorter than the banner (the bottom twelfth of a tall screen), the banner
    // is sized to the strip instead of hanging off the screen's edge.
    if (top > 0 && top < H && top + h > H) h = H - top;
    // The children are laid out from h, so a new height needs a new layer; a move at the same
    // height just changes y.
    if (banner_ && bannerHeight_ != h) {
        banner_->removeSelf();
        banner_.reset();
    }
    bannerHeight_ = h;
    if (!banner_) {
        banner_ = ui::newLayer(engine_, "adBanner");
        auto strip = eng::newRect(*banner_, W / 2, h / 2, W, h);
        strip->fill = {0.96f, 0.96f, 0.97f, 1};
        strip->stroke = ui::kDivider;
        strip->strokeWidth = 1;
        auto badge = eng::newRoundedRect(*banner_, h * 0.45f, h * 0.5f, h * 0.5f, h * 0.32f, h * 0.06f);
        badge->fill = {0.98f, 0.75f, 0.2f, 1};
        ui::newLabel(*banner_, "Ad", h * 0.45f, h * 0.5f, h * 0.2f, ui::kInk);
        ui::newLabel(*banner_, "Quorble - the new puzzle from Corvane", W / 2 + h * 0.2f, h * 0.5f, h * 0.26f, ui::kInk);
        auto alive = alive_;
        strip->onTap([this, alive](const eng::TapEvent&) {
            if (*alive) {
                log_.logCall("ad click banner");
                emit({"clicked", "banner", false, ""});
            }
            return true;
        });
    }
    banner_->y = top;
    banner_->isVisible = true;
}

void Ads::showFull(const std::string& type) {
    const bool video = type == "rewardedVideo";
    const float W = static_cast<float>(engine_.width()), H = static_cast<float>(engine_.height());
    const float u = ui::unit(engine_);
    fullType_ = type;
    videoDone_ = false;
    full_ = ui::newLayer(engine_, video ? "adVideo" : "adInterstitial");
    auto cover = ui::newCover(*full_, engine_, 1.f);
    cover->fill = video ? eng::Color{0.07f, 0.07f, 0.09f, 1} : eng::Color{0.12f, 0.16f, 0.28f, 1};

    const float cardW = u * 0.84f, cardH = u * 0.9f;
    ui::newCard(*full_, W / 2, H / 2, cardW, cardH);
    const float top = H / 2 - cardH / 2;
    ui::newLabel(*full_, video ? "Rewarded Video" : "Advertisement", W / 2, top + u * 0.07f, u / 28, ui::kSubtle);
    auto art = eng::newRoundedRect(*full_, W / 2, top + cardH * 0.38f, cardW * 0.8f, cardH * 0.42f, u * 0.03f);
    art->fill = video ? eng::Color{0.2f, 0.55f, 0.45f, 1} : eng::Color{0.93f, 0.45f, 0.3f, 1};
    ui::newLabel(*full_, video ? "Hueburst" : "Quorble", W / 2, art->y - u * 0.03f, u / 10, {1, 1, 1, 1});
    ui::newLabel(*full_, video ? "Paint the town in every colour" : "Tiles, twists and tiny monsters", W / 2,
                 art->y + u * 0.08f, u / 26, {1, 1, 1, 1});
    ui::newLabel(*full_, "A game by Corvane", W / 2, top + cardH * 0.7f, u / 22, ui::kInk);

    auto alive = alive_;
    const double length = video ? settings_.videoMs : settings_.interstitialCloseMs;
    // The time left is measured from this clock reading instead of by counting ticks, so late
    // ticks do not lengthen the countdown.
    const double start = engine_.clock().nowMs();
    countdown_ = ui::newLabel(*full_, "", W / 2, top + cardH * 0.82f, u / 24, ui::kSubtle);
    std::shared_ptr<eng::Rect> bar;
    if (video) {
        auto track = eng::newRoundedRect(*full_, W / 2, top + cardH * 0.9f, cardW * 0.8f, u * 0.016f, u * 0.008f);
        track->fill = ui::kDivider;
        bar = eng::newRoundedRect(*full_, W / 2 - cardW * 0.4f, top + cardH * 0.9f, 1, u * 0.016f, u * 0.008f);
        // Pins the bar's left edge to the start of the track, so setWidth grows it to the right.
        bar->anchorX = 0;
        bar->fill = ui::kAction;
    }
    // The close control: at once on a video (closing early forfeits the reward), after the
    // countdown on an interstitial.
    closeControl_ = eng::newGroup(*full_);
    ui::newButton(*closeControl_, "Close", W - u * 0.12f, u * 0.07f + static_cast<float>(engine_.device().safeAreaTop),
                  u * 0.22f, u * 0.1f, u / 20, {1, 1, 1, 1}, [this, alive] {
                      if (*alive) closeFullScreen();
                  });
    closeControl_->isVisible = video;

    auto tick = [this, alive, video, length, start, bar, cardW] {
        if (!*alive || !full_) return;
        const double left = length - (engine_.clock().nowMs() - start);
        if (video) {
            // With 3000 of 5000 ms left, f is 0.4 and the bar covers 40% of its track.
            const float f = static_cast<float>(std::clamp(1.0 - left / length, 0.0, 1.0));
            bar->setWidth(std::max(1.f, cardW * 0.8f * f));
            // videoDone_ lets the reward go out once per video. The ad stays up until it is
            // closed, so "closed" follows "reward".
            if (left <= 0 && !videoDone_) {
                videoDone_ = true;
                timer_.cancel();
                countdown_->setText("Reward earned!");
                log_.logCall("ad reward rewardedVideo");
                emit({"reward", "rewardedVideo", false, ""});
            } else if (!videoDone_) {
                countdown_->setText("Reward in " + secondsText(left) + " s");
            }
        } else if (left <= 0) {
            timer_.cancel();
            countdown_->setText("");
            closeControl_->isVisible = true;
        } else {
            countdown_->setText("Close in " + secondsText(left));
        }
    };
    tick();
    timer_ = engine_.appSched().every(100, tick);
}

// A second call finds full_ empty and returns, so "closed" is sent once per ad. The countdown is
// not consulted, so a direct call also closes an interstitial whose button is still hidden.
void Ads::closeFullScreen() {
    if (!full_) return;
    log_.logCall("ad close " + fullType_);
    timer_.cancel();
    full_->removeSelf();
    full_.reset();
    countdown_.reset();
    closeControl_.reset();
    emit({"closed", fullType_, false, ""});
}

} // namespace plat
