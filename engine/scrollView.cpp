/*
 * A vertically scrolling group whose touch handler moves an inner content group. The content's y
 * runs from minus maxScroll() at the bottom to 0 at the top; a drag may pass those ends when
 * bounce is on, and the release tweens it back through the given scheduler.
 */
#include "engine/scrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"

namespace eng {

ScrollView::ScrollView(Engine* e, Scheduler& sched, const ScrollOptions& o) : Group(e, Kind::Scroll), sched_(sched), opts_(o) {}

float ScrollView::maxScroll() const {
    // Without a set height the content is measured at each call, so it may grow later. Content of
    // 1000 with padding 20 in a view of 400 scrolls by 620; content that fits gives 0.
    const float h = opts_.scrollHeight > 0 ? opts_.scrollHeight : content_->contentBounds().yMax;
    return std::max(0.f, h + opts_.bottomPadding - opts_.height);
}


bool ScrollView::containsLocal(Point p) const {
    return p.x >= 0 && p.x <= opts_.width && p.y >= 0 && p.y <= opts_.height;
}

bool ScrollView::onDrag(const TouchEvent& ev) {
    switch (ev.phase) {
    case Phase::Began:
        dragging_ = true;
        dragStartY_ = ev.y;
        contentStartY_ = content_->y;
        // Stops a spring-back still running, which would otherwise keep overwriting y under the
        // finger.
        sched_.cancelTweensOf(content_.get());
        if (engine()) engine()->setFocus(shared_from_this());
        return true;
    case Phase::Moved: {
        if (!dragging_) return false;
        float y = contentStartY_ + (ev.y - dragStartY_);
        const float lo = -maxScroll();
        // Past an end the content follows at a third of the distance: 90 beyond the top shows as
        // 30.
        if (y > 0) y = opts_.bounce ? y / 3.f : 0.f; // resist past the ends
        else if (y < lo) y = opts_.bounce ? lo + (y - lo) / 3.f : lo;
        content_->y = y;
        return true;
    }
    case Phase::Ended:
    case Phase::Cancelled: {
        dragging_ = false;
        const float target = std::clamp(content_->y, -maxScroll(), 0.f);
        if (target != content_->y) sched_.tween(content_, {.y = target, .time = 300, .ease = Ease::OutQuad});
        return true;
    }
    }
    return false;
}

std::optional<Bounds> ScrollView::clipRect() const {
    const Xform w = worldXform();
    const Point a = w.apply({0, 0}), b = w.apply({opts_.width, opts_.height});
    // A negative scale swaps the corners, so they are put back in order.
    return Bounds{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

std::shared_ptr<ScrollView> newScrollView(Group& parent, Scheduler& sched, const ScrollOptions& o) {
    auto v = std::make_shared<ScrollView>(parent.engine(), sched, o);
    v->x = o.left;
    v->y = o.top;
    v->content_ = std::make_shared<Group>(parent.engine());
    v->insert(v->content_);
    // The listener is held by the view itself; a shared pointer captured in it would keep the view
    // alive forever.
    std::weak_ptr<ScrollView> weak = v;
    v->onTouch([weak](const TouchEvent& ev) {
        auto self = weak.lock();
        return self && self->onDrag(ev);
    });
    parent.insert(v);
    return v;
}

} // namespace eng
