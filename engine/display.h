#pragma once
// The retained scene graph: groups and the shapes, pictures and texts they hold.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace eng {

class Engine;
class Group;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};
// A colour from 8-bit channels, as the game's palettes write them.
constexpr Color rgb255(int r, int g, int b, float a = 1.f) { return {r / 255.f, g / 255.f, b / 255.f, a}; }

struct Point {
    float x = 0, y = 0;
};

struct Bounds {
    float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    float width() const { return xMax - xMin; }
    float height() const { return yMax - yMin; }
    Point centre() const { return {(xMin + xMax) / 2, (yMin + yMax) / 2}; }
    bool isEmpty() const { return xMax <= xMin || yMax <= yMin; }
};

// Local-to-screen placement: scale, then rotate (degrees, clockwise on screen), then translate.
struct Xform {
    float tx = 0, ty = 0, sx = 1, sy = 1, rot = 0;
    Point apply(Point p) const;
    Point inverse(Point p) const;
    Xform child(float x, float y, float xScale, float yScale, float rotation) const;
};

enum class Kind { Group, Rect, Circle, Image, Sprite, Text, Scroll };
const char* kindName(Kind k);

enum class Phase { Began, Moved, Ended, Cancelled };

struct TouchEvent {
    Phase phase = Phase::Began;
    float x = 0, y = 0;           // screen position now
    float xStart = 0, yStart = 0; // where the touch began
};
struct TapEvent {
    float x = 0, y = 0;
    int numTaps = 1;
};

// Listeners return true when they consumed the event; otherwise it goes on to objects below.
using TouchListener = std::function<bool(const TouchEvent&)>;
using TapListener = std::function<bool(const TapEvent&)>;

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
public:
    explicit DisplayObject(Kind k) : kind_(k) {}
    virtual ~DisplayObject();
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;

    Kind kind() const { return kind_; }

    float x = 0, y = 0;
    float anchorX = 0.5f, anchorY = 0.5f; // fraction of the object's own box at its position
    float xScale = 1, yScale = 1;
    float rotation = 0; // degrees
    float alpha = 1;
    bool isVisible = true;
    Color fill{1, 1, 1, 1};   // a picture is multiplied by it (white draws it as it is)
    Color stroke{0, 0, 0, 1};
    float strokeWidth = 0;
    std::string name;
    std::map<std::string, std::string> tags; // "themeType", "type", "num", ...

    // The object's own box in local units (a text's measured size, a group's content size).
    virtual float width() const { return width_; }
    virtual float height() const { return height_; }
    virtual void setWidth(float w) { width_ = w; }
    virtual void setHeight(float h) { height_ = h; }

    void setFillColor(float r, float g, float b, float a = 1.f) { fill = {r, g, b, a}; }
    void setFillColor(Color c) { fill = c; }
    void setStrokeColor(Color c) { stroke = c; }
    std::string tag(const std::string& key) const;
    void setTag(const std::string& key, std::string value) { tags[key] = std::move(value); }

    Group* parent() const { return parent_; }
    Engine* engine() const { return engine_; }
    // Detaches from the parent; the object and its children count as removed from then on.
    void removeSelf();
    // True once removed from the tree (tweens on it end, listeners stop).
    bool isRemoved() const { return removed_; }
    void toFront();
    void toBack();

    void onTouch(TouchListener l) { touch_ = std::move(l); }
    void onTap(TapListener l) { tap_ = std::move(l); }
    bool hasListener() const { return touch_ || tap_; }
    const TouchListener& touchListener() const { return touch_; }
    const TapListener& tapListener() const { return tap_; }
    void clearListeners();

    // Placement on screen from the tree above; alpha multiplied down the tree.
    Xform worldXform() const;
    float worldAlpha() const;
    // Visible all the way up the tree and not fully transparent.
    bool isShown() const;
    // Axis-aligned screen box.
    virtual Bounds screenBounds() const;
    // Does the local point lie on the object's shape?
    virtual bool containsLocal(Point p) const;
    // Top-left of the own box in local units, from the anchor.
    Point boxOrigin() const { return {-anchorX * width(), -anchorY * height()}; }

protected:
    friend class Group;
    void markRemoved();
    Kind kind_;
    float width_ = 0, height_ = 0;
    Group* parent_ = nullptr;
    Engine* engine_ = nullptr;
    bool removed_ = false;
    TouchListener touch_;
    TapListener tap_;
};

using ObjPtr = std::shared_ptr<DisplayObject>;

class Group : public DisplayObject {
public:
    explicit Group(Engine* e, Kind k = Kind::Group) : DisplayObject(k) { engine_ = e; anchorX = anchorY = 0; }
    ~Group() override;

    // Appends on top (draw order is insertion order).
    void insert(ObjPtr child);
    // Inserts at a 0-based index (clamped); an object already in a group moves.
    void insert(size_t index, ObjPtr child);
    void remove(DisplayObject* child);
    size_t numChildren() const { return children_.size(); }
    const std::vector<ObjPtr>& children() const { return children_; }
    ObjPtr child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    void moveToFront(DisplayObject* c);
    void moveToBack(DisplayObject* c);
    // Removes every child.
    void clear();

    float width() const override { return contentBounds().width(); }
    float height() const override { return contentBounds().height(); }
    Bounds screenBounds() const override;
    bool containsLocal(Point) const override { return false; }
    // Union of the children's boxes in this group's units.
    Bounds contentBounds() const;

    // Clip drawing and hits of the children to a screen rectangle (scroll views).
    std::optional<Bounds> clip;
    virtual std::optional<Bounds> clipRect() const { return clip; }

private:
    std::vector<ObjPtr> children_;
};

class Rect : public DisplayObject {
public:
    Rect(float w, float h, float radius = 0) : DisplayObject(Kind::Rect), cornerRadius(radius) { width_ = w; height_ = h; }
    float cornerRadius;
    std::string fillImage; // picture that fills the shape, "" for a colour fill
};

class Circle : public DisplayObject {
public:
    explicit Circle(float r) : DisplayObject(Kind::Circle), radius_(r) { width_ = height_ = 2 * r; }
    float radius() const { return radius_; }
    void setRadius(float r) { radius_ = r; width_ = height_ = 2 * r; }
    void setWidth(float w) override { setRadius(w / 2); }
    void setHeight(float h) override { setRadius(h / 2); }
    bool containsLocal(Point p) const override;
    std::string fillImage;

private:
    float radius_;
};

class Image : public DisplayObject {
public:
    Image(std::string path, float w, float h) : DisplayObject(Kind::Image), path_(std::move(path)) { width_ = w; height_ = h; }
    const std::string& path() const { return path_; }
    // File stem without folder, image-set suffix and extension ("letterAFlat-1920.png" -> "letterAFlat").
    std::string stem() const;

private:
    std::string path_;
};

enum class SheetLoop { Forward, Bounce };

// A looping animation over square frames laid out in one row of a picture.
// A picture's file name without folder, extension or image-set suffix ("-1920"): the name the
// driver finds pictures and sprite sheets by.
std::string pictureStem(const std::string& path);

class Sprite : public DisplayObject {
public:
    Sprite(std::string path, int frameEdge, int frameCount, double loopMs, SheetLoop loop, double startMs);
    const std::string& path() const { return path_; }
    std::string stem() const { return pictureStem(path_); }
    int frameEdge() const { return edge_; }
    int frameCount() const { return count_; }
    // The 0-based frame on show at time nowMs.
    int frameAt(double nowMs) const;
    void pause(double nowMs);
    void play(double nowMs);

private:
    std::string path_;
    int edge_, count_;
    double loopMs_;
    SheetLoop loop_;
    double startMs_;
    std::optional<double> pausedAt_;
};

enum class Align { Left, Center, Right };

class Text : public DisplayObject {
public:
    Text(Engine* e, std::string text, std::string font, float size, float boxWidth, float boxHeight, Align align);
    const std::string& text() const { return text_; }
    void setText(std::string t);
    const std::string& font() const { return font_; }
    float fontSize() const { return size_; }
    void setFontSize(float s);
    float boxWidth() const { return boxW_; }
    Align align() const { return align_; }
    float width() const override;
    float height() const override;
    void setWidth(float) override {}
    void setHeight(float) override {}

private:
    void measure() const;
    std::string text_, font_;
    float size_, boxW_, boxH_;
    Align align_;
    mutable bool measured_ = false;
    mutable float mw_ = 0, mh_ = 0;
};

// Options for a text object; a box width above 0 wraps the text in that width.
struct TextOptions {
    std::string text;
    std::string font = "GeosansLight";
    float size = 24;
    float x = 0, y = 0;
    float width = 0, height = 0;
    Align align = Align::Left;
};

// Factories: each makes the object, puts it on top of `parent` and returns it.
std::shared_ptr<Group> newGroup(Group& parent);
std::shared_ptr<Rect> newRect(Group& parent, float x, float y, float w, float h);
std::shared_ptr<Rect> newRoundedRect(Group& parent, float x, float y, float w, float h, float radius);
std::shared_ptr<Circle> newCircle(Group& parent, float x, float y, float radius);
// A picture at its own size, or at w x h when both are above 0. The path is under the resource folder.
std::shared_ptr<Image> newImage(Group& parent, const std::string& path, float x, float y, float w = 0, float h = 0);
std::shared_ptr<Sprite> newSprite(Group& parent, const std::string& path, int frameEdge, int frameCount,
                                  double loopMs, SheetLoop loop = SheetLoop::Forward);
std::shared_ptr<Text> newText(Group& parent, const TextOptions& o);

// Makes `o` swallow every tap and touch that reaches it, so nothing beneath it hears them (covers, modal panels).
void blockTouches(const ObjPtr& o);

// Hit test: the objects under a screen point, topmost first, that are shown and have a listener.
std::vector<ObjPtr> hitTest(const Group& root, Point screen);
// Depth-first walk in draw order, visiting only shown objects when onlyShown is set.
void walk(const DisplayObject& root, const std::function<void(const DisplayObject&)>& visit, bool onlyShown);

} // namespace eng
