/*
 * Keeps the tree of things on screen: groups own their children through shared pointers, and
 * children point back with a plain parent pointer. Positions, scales, rotation and alpha are
 * local, and world values are worked out on demand by walking up the parents. The order of a
 * group's children is the stacking order, last on top, which insertion, front and back moves and
 * hit testing all rely on. Removal detaches an object and marks its whole subtree, as other
 * holders may still keep it alive. The factories build an object, place it and insert it into its
 * parent.
 */
#include "engine/display.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"

namespace eng {

namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.f;

Bounds unite(const Bounds& a, const Bounds& b) {
    return {std::min(a.xMin, b.xMin), std::min(a.yMin, b.yMin), std::max(a.xMax, b.xMax), std::max(a.yMax, b.yMax)};
}
} // namespace

const char* kindName(Kind k) {
    switch (k) {
    case Kind::Group: return "group";
    case Kind::Rect: return "rect";
    case Kind::Circle: return "circle";
    case Kind::Image: return "image";
    case Kind::Sprite: return "sprite";
    case Kind::Text: return "text";
    case Kind::Scroll: return "scroll";
    }
    return "?";
}

// Scales first, then rotates, then moves. With sx = 2 and a rotation of 90 degrees, the point (1,
// 0) becomes (2, 0) and lands at (tx, ty + 2).
Point Xform::apply(Point p) const {
    const float px = p.x * sx, py = p.y * sy;
    if (rot == 0) return {tx + px, ty + py};
    const float c = std::cos(rot * kDegToRad), s = std::sin(rot * kDegToRad);
    return {tx + px * c - py * s, ty + px * s + py * c};
}

// Undoes apply in the opposite order: move, rotation, scale. A scale of 0 has no inverse, so that
// axis gives 0 rather than a division by zero.
Point Xform::inverse(Point p) const {
    float dx = p.x - tx, dy = p.y - ty;
    if (rot != 0) {
        const float c = std::cos(rot * kDegToRad), s = std::sin(rot * kDegToRad);
        const float rx = dx * c + dy * s, ry = -dx * s + dy * c;
        dx = rx;
        dy = ry;
    }
    return {sx != 0 ? dx / sx : 0.f, sy != 0 ? dy / sy : 0.f};
}

// Places the child's origin through this transform, then multiplies the scales and adds the
// rotations.
Xform Xform::child(float x, float y, float xScale, float yScale, float rotation) const {
    const Point p = apply({x, y});
    return {p.x, p.y, sx * xScale, sy * yScale, rot + rotation};
}

DisplayObject::~DisplayObject() = default;

std::string DisplayObject::tag(const std::string& key) const {
    auto it = tags.find(key);
    return it == tags.end() ? std::string() : it->second;
}

// With a parent, the group's remove detaches and marks the object; without one, only the marking
// is left to do.
void DisplayObject::removeSelf() {
    if (parent_) parent_->remove(this);
    else markRemoved();
}

// Drops the listeners and goes down through nested groups. The descendants stay in their own
// groups' lists; only the flag and the listeners change.
void DisplayObject::markRemoved() {
    removed_ = true;
    touch_ = nullptr;
    tap_ = nullptr;
    if (kind_ == Kind::Group || kind_ == Kind::Scroll)
        for (auto& c : static_cast<Group*>(this)->children()) c->markRemoved();
}

void DisplayObject::toFront() { if (parent_) parent_->moveToFront(this); }
void DisplayObject::toBack() { if (parent_) parent_->moveToBack(this); }

void DisplayObject::clearListeners() {
    touch_ = nullptr;
    tap_ = nullptr;
}

// Recurses up to the root at each call with nothing cached, so moving a parent takes effect at
// once for its descendants.
Xform DisplayObject::worldXform() const {
    Xform base = parent_ ? parent_->worldXform() : Xform{};
    return base.child(x, y, xScale, yScale, rotation);
}

// Alphas multiply up the tree: 0.5 inside a group of 0.5 gives 0.25.
float DisplayObject::worldAlpha() const {
    float a = alpha;
    for (const Group* p = parent_; p; p = p->parent()) a *= p->alpha;
    return a;
}

// One hidden or fully transparent ancestor is enough to hide the object. It does not test whether
// the object lies on the screen.
bool DisplayObject::isShown() const {
    if (removed_) return false;
    for (const DisplayObject* o = this; o; o = o->parent()) {
        if (!o->isVisible || o->alpha <= 0.f) return false;
    }
    return true;
}

Bounds DisplayObject::screenBounds() const {
    const Xform w = worldXform();
    const Point o = boxOrigin();
    // All four corners are transformed because under rotation any of them may be the outermost.
    const Point corners[4] = {w.apply(o), w.apply({o.x + width(), o.y}), w.apply({o.x, o.y + height()}),
                              w.apply({o.x + width(), o.y + height()})};
    Bounds b{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const Point& c : corners) {
        b.xMin = std::min(b.xMin, c.x);
        b.yMin = std::min(b.yMin, c.y);
        b.xMax = std::max(b.xMax, c.x);
        b.yMax = std::max(b.yMax, c.y);
    }
    return b;
}

bool DisplayObject::containsLocal(Point p) const {
    const Point o = boxOrigin();
    return p.x >= o.x && p.x <= o.x + width() && p.y >= o.y && p.y <= o.y + height();
}

// Tests the distance from the centre, so the corners of the enclosing box do not count as hits.
// Comparing squares saves a root.
bool Circle::containsLocal(Point p) const {
    const Point o = boxOrigin();
    const float cx = o.x + radius_, cy = o.y + radius_;
    const float dx = p.x - cx, dy = p.y - cy;
    return dx * dx + dy * dy <= radius_ * radius_;
}

// ---- Group ----

Group::~Group() {
    // Children may outlive the group through other shared pointers; without this their parent
    // pointer would dangle.
    for (auto& c : children_) c->parent_ = nullptr;
}

void Group::insert(ObjPtr child) { insert(children_.size(), std::move(child)); }

void Group::insert(size_t index, ObjPtr child) {
    if (!child || child.get() == this) return;
    if (child->parent_ == this) {
        auto it = std::find(children_.begin(), children_.end(), child);
        const size_t at = static_cast<size_t>(it - children_.begin());
        children_.erase(it);
        // Taking the child out shifts later places down by one. In A, B, C, inserting A at 3
        // erases place 0 and lowers the index to 2, giving B, C, A.
        if (index > at) --index;
    } else if (child->parent_) {
        auto keep = child;
        child->parent_->remove(child.get());
        child->removed_ = false; // moving between groups is not a removal
        // remove has set the flag throughout the subtree, so clearing it must reach nested groups
        // as well.
        std::function<void(DisplayObject&)> revive = [&](DisplayObject& o) {
            o.removed_ = false;
            if (o.kind_ == Kind::Group || o.kind_ == Kind::Scroll)
                for (auto& c : static_cast<Group&>(o).children_) revive(*c);
        };
        revive(*child);
    }
    // An index past the end means the top place.
    index = std::min(index, children_.size());
    child->parent_ = this;
    if (!child->engine_) child->engine_ = engine_;
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
}

void Group::remove(DisplayObject* c) {
    auto it = std::find_if(children_.begin(), children_.end(), [c](const ObjPtr& p) { return p.get() == c; });
    if (it == children_.end()) return;
    // The list may hold the last reference, and the object is still used after the erase.
    ObjPtr keep = *it; // keeps the object alive until it is marked
    children_.erase(it);
    keep->parent_ = nullptr;
    keep->markRemoved();
}

void Group::moveToFront(DisplayObject* c) {
    auto it = std::find_if(children_.begin(), children_.end(), [c](const ObjPtr& p) { return p.get() == c; });
    if (it == children_.end()) return;
    // Moves one entry to the end, the topmost place, and keeps the order of the rest: A, B, C with
    // A chosen becomes B, C, A.
    std::rotate(it, it + 1, children_.end());
}

void Group::moveToBack(DisplayObject* c) {
    auto it = std::find_if(children_.begin(), children_.end(), [c](const ObjPtr& p) { return p.get() == c; });
    if (it == children_.end()) return;
    // The mirror case: A, B, C with C chosen becomes C, A, B.
    std::rotate(children_.begin(), it, it + 1);
}

void Group::clear() {
    // The list is emptied before the children are marked, while old keeps them alive until the
    // loop is done.
    auto old = std::move(children_);
    children_.clear();
    for (auto& c : old) {
        c->parent_ = nullptr;
        c->markRemoved();
    }
}

// Measured in the group's own coordinates: the children's transforms are applied but not the
// group's own. Hidden children are left out.
Bounds Group::contentBounds() const {
    bool any = false;
    Bounds b;
    for (const auto& c : children_) {
        if (!c->isVisible) continue;
        const Xform local = Xform{}.child(c->x, c->y, c->xScale, c->yScale, c->rotation);
        Bounds cb;
        if (c->kind() == Kind::Group || c->kind() == Kind::Scroll) {
            const Bounds inner = static_cast<const Group&>(*c).contentBounds();
            // A child group without children has no extent; its default box would otherwise be
            // merged in like real content.
            if (inner.isEmpty() && inner.xMin == inner.xMax && inner.width() == 0 &&
                static_cast<const Group&>(*c).numChildren() == 0)
                continue;
            const Point a = local.apply({inner.xMin, inner.yMin}), z = local.apply({inner.xMax, inner.yMax});
            cb = {std::min(a.x, z.x), std::min(a.y, z.y), std::max(a.x, z.x), std::max(a.y, z.y)};
        } else {
            const Point o = c->boxOrigin();
            const Point a = local.apply(o), z = local.apply({o.x + c->width(), o.y + c->height()});
            cb = {std::min(a.x, z.x), std::min(a.y, z.y), std::max(a.x, z.x), std::max(a.y, z.y)};
        }
        // The first child's box replaces the default one, so the default does not stretch the
        // result.
        b = any ? unite(b, cb) : cb;
        any = true;
    }
    return b;
}

// Merges the children's screen boxes, since a group's extent comes from its contents. Children are
// left out by isVisible, not by alpha.
Bounds Group::screenBounds() const {
    bool any = false;
    Bounds b;
    for (const auto& c : children_) {
        if (!c->isVisible) continue;
        if ((c->kind() == Kind::Group || c->kind() == Kind::Scroll) && static_cast<const Group&>(*c).numChildren() == 0)
            continue;
        const Bounds cb = c->screenBounds();
        b = any ? unite(b, cb) : cb;
        any = true;
    }
    // Cuts the box to the clip. Contents wholly outside it give a reversed box: 0 to 50 under a
    // clip of 100 to 200 becomes 100 to 50.
    if (auto c = clipRect(); any && c) {
        b.xMin = std::max(b.xMin, c->xMin);
        b.yMin = std::max(b.yMin, c->yMin);
        b.xMax = std::min(b.xMax, c->xMax);
        b.yMax = std::min(b.yMax, c->yMax);
    }
    return b;
}

// ---- Image, Sprite, Text ----

std::string Image::stem() const { return pictureStem(path_); }

// The folder goes first, so a dot in a folder name cannot cut the path. "img/back-1920.png"
// becomes "back-1920", then "back"; "icon-2x" keeps its ending because not all of it is digits.
std::string pictureStem(const std::string& path) {
    std::string s = path;
    if (auto slash = s.find_last_of('/'); slash != std::string::npos) s = s.substr(slash + 1);
    if (auto dot = s.find_last_of('.'); dot != std::string::npos) s = s.substr(0, dot);
    // Drop an image-set suffix such as "-1920" or "-2560".
    if (auto dash = s.find_last_of('-'); dash != std::string::npos && dash + 1 < s.size() &&
                                         std::all_of(s.begin() + static_cast<std::ptrdiff_t>(dash) + 1, s.end(),
                                                     [](unsigned char ch) { return std::isdigit(ch); }))
        s = s.substr(0, dash);
    return s;
}

// Frame edge and count are raised to at least 1, and a loop time of 0 or less becomes 1000 ms, so
// frameAt has no zero to divide by.
Sprite::Sprite(std::string path, int frameEdge, int frameCount, double loopMs, SheetLoop loop, double startMs)
    : DisplayObject(Kind::Sprite), path_(std::move(path)), edge_(std::max(1, frameEdge)),
      count_(std::max(1, frameCount)), loopMs_(loopMs > 0 ? loopMs : 1000), loop_(loop), startMs_(startMs) {
    width_ = height_ = static_cast<float>(edge_);
}

int Sprite::frameAt(double nowMs) const {
    const double t = (pausedAt_ ? *pausedAt_ : nowMs) - startMs_;
    // A single frame must leave here: in the back-and-forth case steps would be 0.
    if (count_ <= 1) return 0;
    if (loop_ == SheetLoop::Forward) {
        // Times before the start count as 0. With 4 frames and a 1000 ms loop, 600 ms gives phase
        // 0.6 and frame 2.
        const double phase = std::fmod(std::max(0.0, t), loopMs_) / loopMs_;
        return std::min(count_ - 1, static_cast<int>(phase * count_));
    }
    // forth and back: 0..n-1..1, one loop covers the round trip
    const int steps = 2 * count_ - 2;
    const double phase = std::fmod(std::max(0.0, t), loopMs_) / loopMs_;
    const int i = std::min(steps - 1, static_cast<int>(phase * steps));
    // The second half counts back down. Four frames make 6 steps, 0 1 2 3 2 1; at 700 of 1000 ms
    // the step is 4, so the frame is 6 - 4 = 2.
    return i < count_ ? i : steps - i;
}

// A second pause keeps the first moment.
void Sprite::pause(double nowMs) { if (!pausedAt_) pausedAt_ = nowMs; }
void Sprite::play(double nowMs) {
    if (pausedAt_) {
        // Moves the start on by the length of the pause so the animation resumes where it stopped:
        // started at 0, paused at 300 and played at 1000, it starts from 700 and is again 300 ms
        // in.
        startMs_ += nowMs - *pausedAt_;
        pausedAt_.reset();
    }
}

Text::Text(Engine* e, std::string text, std::string font, float size, float boxWidth, float boxHeight, Align align)
    : DisplayObject(Kind::Text), text_(std::move(text)), font_(std::move(font)), size_(size), boxW_(boxWidth),
      boxH_(boxHeight), align_(align) {
    engine_ = e;
}

void Text::setText(std::string t) {
    // Equal text keeps the cached measurement, so setting the same string each frame costs no new
    // layout.
    if (t == text_) return;
    text_ = std::move(t);
    measured_ = false;
}

void Text::setFontSize(float s) {
    size_ = s;
    measured_ = false;
}

// Runs when a width or height is asked for, and the result is kept until the text or font size
// changes. A positive box width or height is taken as given; otherwise the measured size is used.
void Text::measure() const {
    if (measured_) return;
    measured_ = true;
    if (!engine_) return;
    const auto sz = engine_->measureText(font_, size_, text_, boxW_);
    mw_ = boxW_ > 0 ? boxW_ : sz.x;
    mh_ = boxH_ > 0 ? boxH_ : sz.y;
}

float Text::width() const { measure(); return mw_; }
float Text::height() const { measure(); return mh_; }

// ---- factories ----

namespace {
template <class T>
std::shared_ptr<T> adopt(Group& parent, std::shared_ptr<T> o, float x, float y) {
    o->x = x;
    o->y = y;
    parent.insert(o);
    return o;
}
} // namespace

std::shared_ptr<Group> newGroup(Group& parent) {
    // The new group takes its parent's engine, which the image, sprite and text factories read
    // from the group they are given.
    auto g = std::make_shared<Group>(parent.engine());
    parent.insert(g);
    return g;
}

std::shared_ptr<Rect> newRect(Group& parent, float x, float y, float w, float h) {
    return adopt(parent, std::make_shared<Rect>(w, h), x, y);
}

std::shared_ptr<Rect> newRoundedRect(Group& parent, float x, float y, float w, float h, float radius) {
    return adopt(parent, std::make_shared<Rect>(w, h, radius), x, y);
}

std::shared_ptr<Circle> newCircle(Group& parent, float x, float y, float radius) {
    return adopt(parent, std::make_shared<Circle>(radius), x, y);
}

std::shared_ptr<Image> newImage(Group& parent, const std::string& path, float x, float y, float w, float h) {
    // Each missing side is filled on its own from the picture, without keeping proportions: w =
    // 100, h = 0 for a 200 x 80 picture gives 100 x 80.
    if (w <= 0 || h <= 0) {
        Point size = parent.engine() ? parent.engine()->imageSize(path) : Point{};
        if (w <= 0) w = size.x;
        if (h <= 0) h = size.y;
    }
    return adopt(parent, std::make_shared<Image>(path, w, h), x, y);
}

std::shared_ptr<Sprite> newSprite(Group& parent, const std::string& path, int frameEdge, int frameCount,
                                  double loopMs, SheetLoop loop) {
    // The present time becomes the start, so the sprite begins at frame 0. It is placed at 0, 0
    // for the caller to move.
    const double now = parent.engine() ? parent.engine()->clock().nowMs() : 0;
    return adopt(parent, std::make_shared<Sprite>(path, frameEdge, frameCount, loopMs, loop, now), 0, 0);
}

std::shared_ptr<Text> newText(Group& parent, const TextOptions& o) {
    auto t = std::make_shared<Text>(parent.engine(), o.text, o.font, o.size, o.width, o.height, o.align);
    t->fill = {0, 0, 0, 1};
    return adopt(parent, t, o.x, o.y);
}

// ---- traversal ----

namespace {
// Returns whether anything of the subtree lies under the point; pushes those with listeners, topmost first.
bool collectHits(const DisplayObject& o, Point screen, std::vector<ObjPtr>& out) {
    if (!o.isVisible || o.alpha <= 0.f || o.isRemoved()) return false;
    if (o.kind() == Kind::Group || o.kind() == Kind::Scroll) {
        const auto& g = static_cast<const Group&>(o);
        // The clip is compared with the screen point directly; a point outside it rules out the
        // group and everything in it.
        if (auto c = g.clipRect(); c && (screen.x < c->xMin || screen.x > c->xMax || screen.y < c->yMin ||
                       screen.y > c->yMax))
            return false;
        bool any = false;
        const auto& kids = g.children();
        // Goes backwards to meet the topmost child first. The call stands before "|| any" so that
        // it runs for every child; the other way round, one hit would skip all those below.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) any = collectHits(**it, screen, out) || any;
        // A scroll area also takes hits on its own empty space, which a plain group does not.
        if (g.kind() == Kind::Scroll) any = any || g.containsLocal(g.worldXform().inverse(screen));
        // A group with its own listener takes a hit on any of its children, after them.
        if (any && g.hasListener()) out.push_back(std::const_pointer_cast<DisplayObject>(g.shared_from_this()));
        return any;
    }
    const bool in = o.containsLocal(o.worldXform().inverse(screen));
    if (in && o.hasListener()) out.push_back(std::const_pointer_cast<DisplayObject>(o.shared_from_this()));
    return in;
}
} // namespace

std::vector<ObjPtr> hitTest(const Group& root, Point screen) {
    std::vector<ObjPtr> out;
    collectHits(root, screen, out);
    return out;
}

// Visits a parent before its children, from bottom to top. With onlyShown a hidden object cuts off
// its whole subtree; the ancestors of root are not looked at.
void walk(const DisplayObject& root, const std::function<void(const DisplayObject&)>& visit, bool onlyShown) {
    if (onlyShown && (!root.isVisible || root.alpha <= 0.f)) return;
    visit(root);
    if (root.kind() == Kind::Group || root.kind() == Kind::Scroll)
        for (const auto& c : static_cast<const Group&>(root).children()) walk(*c, visit, onlyShown);
}

// The handlers do nothing but return true. Having them makes hitTest list the object, which it
// would otherwise leave out.
void blockTouches(const ObjPtr& o) {
    o->onTap([](const TapEvent&) { return true; });
    o->onTouch([](const TouchEvent&) { return true; });
}

} // namespace eng
