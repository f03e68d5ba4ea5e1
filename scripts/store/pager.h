#pragma once
// The store's swipe pager: one group whose page p stands at x = -(p - 1) W, paged by swipes on one
// surface at a time (the background on the Themes tab, the preview of an open pack page).
#include <functional>
#include <memory>

#include "engine/display.h"
#include "engine/engine.h"
#include "engine/scheduler.h"

namespace quill::store {

class Pager {
public:
    Pager(eng::Engine& engine, eng::Scheduler& sched, std::shared_ptr<eng::Group> pages, float pageWidth)
        : engine_(engine), sched_(sched), pages_(std::move(pages)), pageWidth_(pageWidth) {}

    eng::Group& pages() { return *pages_; }
    const std::shared_ptr<eng::Group>& group() const { return pages_; }
    int current() const { return currentPage_; }
    int count() const { return numPage_; }

    // `count` pages, on the first, the group home at once.
    void reset(int count);
    // Swipes on `surface` page through `count` pages from the first. `marks` follows the current
    // page after every move; `afterTouch` runs after every touch event the surface takes.
    void serve(const eng::ObjPtr& surface, int count, std::function<void()> marks,
               std::function<void()> afterTouch = {});
    // The surface stops paging.
    void release();
    // Keeps the group from standing past the last page (run every frame). Only the far end is
    // guarded: it is what brings the group home when the page count has shrunk under it.
    void clamp();

private:
    bool swipePages(const eng::TouchEvent& ev);
    void moveToPage(bool pageChange);

    eng::Engine& engine_;
    eng::Scheduler& sched_;
    std::shared_ptr<eng::Group> pages_;
    float pageWidth_;
    int currentPage_ = 1, numPage_ = 1;
    eng::ObjPtr surface_;
    std::function<void()> marks_, afterTouch_;
    float startPos_ = 0, prevPos_ = 0;
    bool focused_ = false;
};

} // namespace quill::store
