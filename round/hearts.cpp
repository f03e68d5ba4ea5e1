/*
 * Keeps the row of hearts in step with the count of misses and accepted words. numLives is the
 * slot of the next heart to break: slots below it are broken, those from it up to rule_.hearts are
 * whole, and a value past rule_.hearts means none is left. missed() moves it up, accepted() moves
 * it down after a long enough streak, and both swap the picture through replace(), while beat()
 * pulses the whole hearts.
 */
#include "round/hearts.h"

#include "theme.h"

namespace qround {

using quill::NightRole;
using quill::setNightRole;

void Hearts::build(eng::Group& view, const quill::ScreenLayout& s, float wordsLineY) {
    view_ = &view;
    heartPicture_ = quill::iconPath(s.profile, "heart");
    brokenPicture_ = quill::iconPath(s.profile, "brokenHeart");
    const float W = float(s.geometry.screenWidth), H = float(s.geometry.screenHeight);
    const float left = float(s.geometry.screenLeft);
    const int hearts = rule_.hearts;
    images_.assign(size_t(hearts), nullptr);
    for (int i = 1; i <= hearts; ++i) {
        auto h = eng::newImage(view, heartPicture_, 0, 0);
        // Centres the row on the screen: three hearts stand at -W/6, 0 and +W/6 from the middle.
        h->x = left + W / 2 + (float(i) - float(hearts + 1) / 2) * W / 6;
        h->y = wordsLineY + h->height() + (H / 11) / 3;
        h->setTag("themeType", "background");
        setNightRole(h, NightRole::Black);
        h->name = "heart" + std::to_string(i);
        images_[size_t(i - 1)] = h;
    }
}

Hearts::Streak Hearts::accepted() {
    if (rule_.hearts <= 0 && !rule_.countsWithoutHearts) return Streak::None;
    state_.numCorrect += 1;
    if (state_.numCorrect != rule_.mendAfter) return Streak::Praise;
    // With no broken heart to mend, numCorrect is not reset, so the next accepted word passes
    // mendAfter and earns Praise again.
    if (state_.numLives <= 1) return Streak::OnFire;
    state_.numLives -= 1;
    // The lowered numLives is the heart broken last: with hearts 1 and 2 broken it goes from 3 to
    // 2, and heart 2 mends.
    replace(state_.numLives, true);
    state_.numCorrect = 0;
    return Streak::NewLife;
}

bool Hearts::missed() {
    if (rule_.hearts <= 0) return false;
    if (rule_.missResetsCount) state_.numCorrect = 0;
    return breakNext();
}

bool Hearts::breakNext() {
    if (state_.numLives > rule_.hearts) return false;
    replace(state_.numLives, false);
    state_.numLives += 1;
    return true;
}

void Hearts::replace(int slot, bool whole) {
    if (slot < 1 || size_t(slot) > images_.size() || !images_[size_t(slot - 1)]) return;
    auto& old = images_[size_t(slot - 1)];
    const float x = old->x, y = old->y;
    sched_.cancelTweensOf(old.get());
    eng::Group* parent = old->parent();
    size_t index = parent ? parent->numChildren() : 0;
    // Finds the old picture's place among its siblings before removing it, so the new one keeps
    // the same drawing order.
    if (parent)
        for (size_t i = 0; i < parent->numChildren(); ++i)
            if (parent->child(i) == old) index = i;
    old->removeSelf();
    auto h = eng::newImage(*view_, whole ? heartPicture_ : brokenPicture_, x, y);
    view_->insert(index, h);
    h->xScale = h->yScale = 1.5f;
    h->setTag("themeType", "background");
    setNightRole(h, NightRole::Black);
    h->name = std::string(whole ? "heart" : "brokenHeart") + std::to_string(slot);
    // old refers to the entry in images_, so this stores the new picture for later beats and
    // swaps.
    old = h;
}

void Hearts::beat(bool grow) {
    if (state_.ended || state_.heartbeatStopped) return;
    const int hearts = rule_.hearts;
    if (state_.numLives > hearts) {
        state_.heartbeatStopped = true;
        return;
    }
    // Starts at the first whole heart, so broken ones stay still and a mended one joins at the
    // next phase.
    for (int i = state_.numLives; i <= hearts && size_t(i) <= images_.size(); ++i) {
        auto& h = images_[size_t(i - 1)];
        if (!h) continue;
        const float s = grow ? 1.5f : 1.f;
        eng::TweenParams p{.xScale = s, .yScale = s, .time = grow ? 600.0 : 500.0};
        // The last heart drives the beat; breaking it mid-phase removes its tween, and the beat stops.
        if (i == hearts) p.onComplete = [this, grow] { beat(!grow); };
        beats_.tween(h, p);
    }
}

void Hearts::stop() {
    beats_.cancelAll();
    state_.heartbeatStopped = true;
}

} // namespace qround
