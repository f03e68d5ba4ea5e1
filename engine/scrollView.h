#pragma once
// A vertical scrolling view: a clipped window onto a content group that a drag moves.
#include <memory>

#include "engine/display.h"
#include "engine/scheduler.h"

namespace eng {

struct ScrollOptions {
    float left = 0, top = 0, width = 0, height = 0; // the viewport on screen
    float scrollHeight = 0;  // content height; 0 takes the content's own height
    float bottomPadding = 0; // margin below the content
    bool bounce = true;      // overshoot while dragging, spring back on release
};

class ScrollView : public Group {
public:
    ScrollView(Engine* e, Scheduler& sched, const ScrollOptions& o);
    // Objects that scroll go here, placed from the content's top-left.
    Group& content() { return *content_; }
    void setScrollHeight(float h) { opts_.scrollHeight = h; }
    void setBottomPadding(float p) { opts_.bottomPadding = p; }
    // Scroll offset: 0 at the top, positive further down.
    float scrollY() const { return -content_->y; }
    float maxScroll() const;
    bool containsLocal(Point p) const override;
    std::optional<Bounds> clipRect() const override;

private:
    friend std::shared_ptr<ScrollView> newScrollView(Group&, Scheduler&, const ScrollOptions&);
    bool onDrag(const TouchEvent& ev);
    Scheduler& sched_;
    ScrollOptions opts_;
    std::shared_ptr<Group> content_;
    float dragStartY_ = 0, contentStartY_ = 0;
    bool dragging_ = false;
};

// Makes a scroll view on top of `parent`; its timers run on `sched` (the scene's).
std::shared_ptr<ScrollView> newScrollView(Group& parent, Scheduler& sched, const ScrollOptions& o);

} // namespace eng
