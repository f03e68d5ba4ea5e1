/*
 * Turns finished drags on one touch surface into page moves of a group that slides sideways.
 * serve() takes over a surface and starts at page 1, swipePages() picks the page once the finger
 * lifts, and moveToPage() slides the group there. clamp() works apart from the touches and checks
 * the group's position against the current page count.
 */
#include "scripts/store/pager.h"

namespace quill::store {

void Pager::reset(int count) {
    currentPage_ = 1;
    numPage_ = count;
    // Frames, not the clamp's millisecond, pace this engine: a new set of pages must not wait a
    // frame to stand on its first page.
    sched_.cancelTweensOf(pages_.get());
    pages_->x = 0;
}

void Pager::serve(const eng::ObjPtr& surface, int count, std::function<void()> marks,
                  std::function<void()> afterTouch) {
    // The old surface has to lose its handler before the new one gets it, or both would turn
    // pages.
    release();
    reset(count);
    surface_ = surface;
    marks_ = std::move(marks);
    afterTouch_ = std::move(afterTouch);
    surface_->onTouch([this](const eng::TouchEvent& ev) { return swipePages(ev); });
}

void Pager::release() {
    if (surface_) surface_->onTouch({});
    surface_.reset();
    marks_ = {};
    afterTouch_ = {};
}

void Pager::clamp() {
    // With 3 pages of width 320 the limit is -640: an x of -700 goes back to -640, while -300
    // stays.
    const float far = -(numPage_ - 1) * pageWidth_;
    if (pages_->x < far) pages_->x = far;
}

bool Pager::swipePages(const eng::TouchEvent& ev) {
    if (ev.phase == eng::Phase::Began) {
        engine_.setFocus(surface_);
        focused_ = true;
        startPos_ = prevPos_ = ev.x;
    } else if (focused_ && ev.phase == eng::Phase::Moved) {
        prevPos_ = ev.x;
    } else if (focused_ && (ev.phase == eng::Phase::Ended || ev.phase == eng::Phase::Cancelled)) {
        // Only the distance from the first touch counts: -101 asks for the next page and 101 for
        // the previous one, while -60, or exactly -100, slides back to the current page.
        const float drag = ev.x - startPos_;
        if (drag > -10 && drag < 10) {
            // a tap, not a swipe
        } else if (drag < -100) {
            if (currentPage_ < numPage_) {
                ++currentPage_;
                moveToPage(true);
            }
        } else if (drag > 100) {
            if (currentPage_ > 1) {
                --currentPage_;
                moveToPage(true);
            }
        } else {
            moveToPage(false);
        }
        engine_.setFocus(nullptr);
        focused_ = false;
    }
    if (afterTouch_) afterTouch_();
    return true;
}

void Pager::moveToPage(bool pageChange) {
    sched_.cancelTweensOf(pages_.get());
    sched_.tween(pages_, {.x = -(currentPage_ - 1) * pageWidth_, .time = 400,
                          .ease = pageChange ? eng::Ease::OutExpo : eng::Ease::InExpo});
    if (marks_) marks_();
}

} // namespace quill::store
