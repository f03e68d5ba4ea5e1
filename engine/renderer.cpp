/*
 * Turns trees of display objects into frames, repainting only what changed. drawFrame flattens the
 * layers into items in drawing order, drops those hidden under opaque ones, compares the rest with
 * the items of the last drawn frame and repaints the damaged rectangles, or the whole screen. The
 * box, cover and signature that describe gives an item steer those steps, so they must agree with
 * what drawItem later paints. prepare takes the same path without painting, to have textures made
 * ahead of time. Pixels gather in an offscreen surface or a kept texture, and a window shows them
 * after present.
 */
#include "engine/renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/assetCache.h"
#include "engine/clock.h"
#include "engine/damage.h"
#include "engine/pngWriter.h"
#include "engine/renderParts.h"
#include "engine/shapeMasks.h"

namespace eng {

namespace {

// Clamping comes first, so a value outside 0 to 1 cannot wrap round in the cast; 0.5 gives 128.
// Covers and drawing both use this rounding, so they agree on what counts as opaque.
Uint8 to8(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

} // namespace

// target is set only by offscreen() and frame only by window(), where it may still be null. The
// renderer is destroyed at the end only if owns is true, while a target surface is freed in either
// case.
Renderer::Renderer(SDL_Renderer* r, SDL_Surface* target, SDL_Texture* frame, int w, int h, AssetCache& a, bool owns,
                   bool software)
    : sdl_(r), target_(target), frameTex_(frame), software_(software), w_(w), h_(h), assets_(a), owns_(owns),
      textures_(r, software, target != nullptr, w, h), masks_(a, textures_, software, target != nullptr),
      copies_(r, frame, w, h), clip_{0, 0, w, h} {}

std::unique_ptr<Renderer> Renderer::offscreen(int width, int height, AssetCache& assets) {
    SDL_Surface* s = newArgb(width, height);
    if (!s) return nullptr;
    // The software renderer paints straight into s, so s has to live as long as the renderer does.
    // That is also why savePng can use the surface without reading anything back.
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
    if (!r) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    return std::unique_ptr<Renderer>(new Renderer(r, s, nullptr, width, height, assets, true, true));
}

std::unique_ptr<Renderer> Renderer::window(SDL_Window* win, int width, int height, AssetCache& assets) {
    SDL_Renderer* r = SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!r) r = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
    if (!r) return nullptr;
    // From here on coordinates are in width x height units, whatever size the window has; SDL
    // scales them to fit.
    SDL_RenderSetLogicalSize(r, width, height);
    SDL_RendererInfo info{};
    const bool software = SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // The frame is kept in a texture, so a frame where little changed redraws only that.
    SDL_Texture* frame = nullptr;
    // frame stays null if the renderer cannot draw into textures or the creation fails. drawFrame
    // then has no kept pixels to build on and repaints everything each time.
    if (info.flags & SDL_RENDERER_TARGETTEXTURE)
        frame = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    return std::unique_ptr<Renderer>(new Renderer(r, nullptr, frame, width, height, assets, true, software));
}

// Textures belong to the SDL renderer and go before it. The target surface goes last, because a
// software renderer paints into it.
Renderer::~Renderer() {
    masks_.dropPremade();
    copies_.clear();
    textures_.clear();
    if (frameTex_) SDL_DestroyTexture(frameTex_);
    if (owns_ && sdl_) SDL_DestroyRenderer(sdl_);
    if (target_) SDL_FreeSurface(target_);
}

namespace {

std::string textKey(const Text& tx) {
    const int px = static_cast<int>(std::lround(tx.fontSize()));
    return "txt:" + tx.font() + "@" + std::to_string(px) + "/" + std::to_string(static_cast<int>(tx.boxWidth())) + "/" +
           std::to_string(static_cast<int>(tx.align())) + "/" + tx.text();
}

} // namespace

// describe needs the rendered size to place a text, so outside prepare() the texture is already
// made while items are collected, and drawItem then asks for it by the same key.
Renderer::Tex* Renderer::textTex(const Text& tx) {
    const std::string key = textKey(tx);
    if (Tex* t = textures_.cached(key)) return t;
    SDL_Surface* surf = assets_.renderText(tx.font(), static_cast<int>(std::lround(tx.fontSize())), tx.text(),
                                           static_cast<int>(tx.boxWidth()), tx.align());
    return textures_.store(key, surf, true);
}

namespace {

// A negative scale swaps the two edges, so they are sorted again. With tx 100, origin -20, width
// 40 and sx -1 the edges come out at 120 and 80, giving x 80 and width 40.
SDL_FRect plainRect(const DisplayObject& o, const Xform& w) {
    const Point org = o.boxOrigin();
    const float x0 = w.tx + org.x * w.sx, y0 = w.ty + org.y * w.sy;
    const float x1 = x0 + o.width() * w.sx, y1 = y0 + o.height() * w.sy;
    return {std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
}

// Every pixel a draw into the float rect may touch, a pixel of slack round it.
SDL_Rect outerBox(const SDL_FRect& r, float pad) {
    // Rounding goes outward, since a box that is too small would leave stale pixels behind. x
    // 10.3, width 5 and pad 1 run from 9 to 17, a width of 8.
    const int x0 = static_cast<int>(std::floor(r.x - pad)), y0 = static_cast<int>(std::floor(r.y - pad));
    const int x1 = static_cast<int>(std::ceil(r.x + r.w + pad)), y1 = static_cast<int>(std::ceil(r.y + r.h + pad));
    return {x0, y0, x1 - x0, y1 - y0};
}

// Pixels a fill of the float rect surely paints: exact on whole pixels, else a pixel in.
SDL_Rect innerBox(const SDL_FRect& r) {
    const bool whole = r.x == std::floor(r.x) && r.y == std::floor(r.y) && r.w == std::floor(r.w) &&
                       r.h == std::floor(r.h);
    if (whole) return {static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.w), static_cast<int>(r.h)};
    // Rounding goes inward, because cull() drops whatever lies under this box and a half-covered
    // edge pixel would still let it show. x 10.3 and width 20 give 12 to 29, a width of 17.
    const int x0 = static_cast<int>(std::ceil(r.x)) + 1, y0 = static_cast<int>(std::ceil(r.y)) + 1;
    const int x1 = static_cast<int>(std::floor(r.x + r.w)) - 1, y1 = static_cast<int>(std::floor(r.y + r.h)) - 1;
    if (x1 <= x0 || y1 <= y0) return {0, 0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

// The screen box of a placed texture, turned by rot degrees round its centre point.
SDL_Rect placedBox(const SDL_FRect& dst, const SDL_FPoint& centre, float rot) {
    if (!isTurned(rot)) return outerBox(dst, 1.f);
    const float cx = dst.x + centre.x, cy = dst.y + centre.y;
    const float c = std::cos(rot * 3.14159265358979f / 180.f), s = std::sin(rot * 3.14159265358979f / 180.f);
    // The box starts inside out, so that the first corner sets all four bounds. A 100 x 20 picture
    // at 0,0 turned 90 degrees about its middle (50, 10) moves its corner (0, 0) to (60, -40) and
    // ends up spanning x 40 to 60 and y -40 to 60.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const SDL_FPoint p : {SDL_FPoint{dst.x, dst.y}, SDL_FPoint{dst.x + dst.w, dst.y}, SDL_FPoint{dst.x, dst.y + dst.h},
                               SDL_FPoint{dst.x + dst.w, dst.y + dst.h}}) {
        const float dx = p.x - cx, dy = p.y - cy;
        const float rx = cx + dx * c - dy * s, ry = cy + dx * s + dy * c;
        x0 = std::min(x0, rx);
        y0 = std::min(y0, ry);
        x1 = std::max(x1, rx);
        y1 = std::max(y1, ry);
    }
    return outerBox({x0, y0, x1 - x0, y1 - y0}, 3.f);
}

} // namespace

void Renderer::collect(const DisplayObject& o, const Xform& parent, float parentAlpha, const PixRect& clip,
                       std::vector<Item>& out, bool forceShown) {
    // forceShown lets prepare() walk a root that is still hidden. The recursion passes false, so
    // hidden objects further down stay out, and an alpha of zero excludes even a forced root.
    if ((!o.isVisible && !forceShown) || o.alpha <= 0.f) return;
    const Xform w = parent.child(o.x, o.y, o.xScale, o.yScale, o.rotation);
    const float a = parentAlpha * o.alpha;
    // 0.002 is about half of one step in 255, so anything fainter would hardly change a pixel.
    if (a <= 0.002f) return;
    if (o.kind() == Kind::Group || o.kind() == Kind::Scroll) {
        const auto& g = static_cast<const Group&>(o);
        PixRect inner = clip;
        if (auto gc = g.clipRect()) {
            const SDL_Rect c{static_cast<int>(std::floor(gc->xMin)), static_cast<int>(std::floor(gc->yMin)),
                             static_cast<int>(std::ceil(gc->width())), static_cast<int>(std::ceil(gc->height()))};
            // A nested clip can only shrink the inherited one. If nothing is left, the whole
            // subtree is skipped below.
            const SDL_Rect both = intersect(c, toSdl(clip.x, clip.y, clip.w, clip.h));
            inner = {both.x, both.y, both.w, both.h};
        }
        if (inner.w <= 0 || inner.h <= 0) return;
        // Children are appended in order, depth first, so a later item lies above an earlier one.
        // cull() and drawRegion() both depend on that order.
        for (const auto& c : g.children()) collect(*c, w, a, inner, out, false);
        return;
    }
    Item it;
    it.o = &o;
    it.w = w;
    it.alpha = a;
    it.clip = clip;
    if (describe(it)) out.push_back(it);
}

// Fills in the item's box, cover and signature, and returns false if there is nothing to draw. The
// signature stands for the item's look from frame to frame, so a new property that alters pixels
// has to be hashed here as well, or its change could go unnoticed.
bool Renderer::describe(Item& it) {
    const DisplayObject& o = *it.o;
    const Xform& w = it.w;
    const float alpha = it.alpha;
    Hasher h;
    h.i(static_cast<int>(o.kind()));
    for (float v : {w.tx, w.ty, w.sx, w.sy, w.rot, alpha, o.width(), o.height(), o.anchorX, o.anchorY, o.strokeWidth})
        h.f(v);
    h.color(o.fill);
    h.color(o.stroke);
    // The clip is part of the look: the same object shows different pixels when its group's clip
    // moves.
    for (int v : {it.clip.x, it.clip.y, it.clip.w, it.clip.h}) h.i(v);
    SDL_Rect box{0, 0, 0, 0}, cover{0, 0, 0, 0};
    switch (o.kind()) {
    case Kind::Rect:
    case Kind::Circle: {
        const bool isCircle = o.kind() == Kind::Circle;
        const ShapeLook look = shapeLook(o);
        const std::string& fillImage = look.fillImage;
        const float radius = look.radius;
        h.f(radius);
        h.str(fillImage);
        const bool fills = !fillImage.empty() || o.fill.a * alpha > 0.002f;
        const bool strokes = o.strokeWidth > 0 && o.stroke.a * alpha > 0.002f;
        // The two branches must match those of drawShape. A plain shape is filled directly and may
        // hide what is under it; one drawn through masks gets no cover.
        if (look.plainAt(w)) {
            const SDL_FRect r = plainRect(o, w);
            if (!fills && !strokes) return false;
            // Half of the stroke lies outside the edge. A stroke of 6 at scale 2 reaches 6 pixels
            // out, and the pixel of slack makes the pad 7.
            box = outerBox(r, strokes ? o.strokeWidth * std::fabs(w.sx) / 2 + 1.f : 1.f);
            if (fills && to8(o.fill.a * alpha) == 255) cover = innerBox(r);
        } else {
            const ShapeDims d = shapeDims(o, w, isCircle, radius);
            if (!fills && !(d.psw > 0 && strokes)) return false;
            if (!fillImage.empty() && preparing_ && !assets_.isDecoded(fillImage)) return false;
            // The mask is larger than the shape by the padding on each side, and the negative
            // offset keeps the shape itself in place: width 100 with padding 3 is placed as 106
            // wide, starting at -3.
            const Placed p = place(o, w, o.width() + 2 * d.padLocalX, o.height() + 2 * d.padLocalY, -d.padLocalX,
                                   -d.padLocalY);
            if (!p.ok) return false;
            box = placedBox(p.dst, p.centre, w.rot);
        }
        break;
    }
    case Kind::Image:
    case Kind::Sprite: {
        const bool isSprite = o.kind() == Kind::Sprite;
        const std::string& path = isSprite ? static_cast<const Sprite&>(o).path() : static_cast<const Image&>(o).path();
        h.str(path);
        if (isSprite) {
            const auto& sp = static_cast<const Sprite&>(o);
            // The frame is chosen once and stored, so drawItem paints the one that was hashed even
            // if the clock has moved on. Without a clock the time is taken as 0.
            it.frame = sp.frameAt(clock_ ? clock_->nowMs() : 0);
            h.i(it.frame);
            h.i(sp.frameEdge());
        }
        // While preparing, a picture that is not decoded yet drops out here, so prepare() passes
        // over it.
        if (preparing_ && !assets_.isDecoded(path)) return false;
        const Placed p = place(o, w, o.width(), o.height(), 0, 0);
        if (!p.ok || !assets_.hasPicture(path)) return false;
        box = placedBox(p.dst, p.centre, w.rot);
        // A sprite's frame may be a blank part of its sheet: only whole pictures hide what is under them.
        if (!isSprite && !isTurned(w.rot) && to8(alpha * o.fill.a) == 255 && assets_.isOpaque(path))
            cover = innerBox(p.dst);
        break;
    }
    case Kind::Text: {
        const auto& tx = static_cast<const Text&>(o);
        if (tx.text().empty()) return false;
        h.str(tx.text());
        h.str(tx.font());
        h.f(tx.fontSize());
        h.f(tx.boxWidth());
        h.i(static_cast<int>(tx.align()));
        // The size is unknown until the text is rendered, so the whole screen stands in as the box
        // and keeps the item from being dropped for lack of area.
        if (preparing_) {
            // Made in prepare()'s own loop, within its time.
            box = {0, 0, w_, h_};
            break;
        }
        Tex* t = textTex(tx);
        if (!t || !t->ready()) return false;
        float offX = 0;
        // A texture 120 wide in a box of 200 starts at 40 when centred and at 80 when aligned
        // right. drawItem repeats this sum, and the two must stay equal or the box would miss the
        // painted pixels.
        if (tx.align() == Align::Center) offX = (o.width() - static_cast<float>(t->w)) / 2.f;
        else if (tx.align() == Align::Right) offX = o.width() - static_cast<float>(t->w);
        const Placed p = place(o, w, static_cast<float>(t->w), static_cast<float>(t->h), offX, 0);
        if (!p.ok) return false;
        box = placedBox(p.dst, p.centre, w.rot);
        break;
    }
    default: return false;
    }
    const SDL_Rect clip = toSdl(it.clip.x, it.clip.y, it.clip.w, it.clip.h);
    box = intersect(box, clip);
    if (box.w <= 0 || box.h <= 0) return false;
    // Nothing is painted outside the clip, so a cover reaching past it would hide objects that are
    // in fact visible.
    cover = intersect(cover, clip);
    it.box = {box.x, box.y, box.w, box.h};
    it.cover = {cover.x, cover.y, cover.w, cover.h};
    // The clipped box is hashed too, so a change that shows only in a derived size, such as that
    // of a rendered text, also alters the signature.
    h.i(box.x);
    h.i(box.y);
    h.i(box.w);
    h.i(box.h);
    it.sig = h.h;
    return true;
}

void Renderer::cull(std::vector<Item>& items) {
    // From the top down: an object wholly inside the opaque part of one above it cannot be seen.
    std::vector<SDL_Rect> covers;
    std::vector<bool> hidden(items.size(), false);
    for (size_t i = items.size(); i-- > 0;) {
        const Item& it = items[i];
        const SDL_Rect box = toSdl(it.box.x, it.box.y, it.box.w, it.box.h);
        // One cover has to contain the whole box. An object hidden only by two covers together is
        // still drawn, which costs time but no correctness.
        for (const SDL_Rect& c : covers)
            if (contains(c, box)) {
                hidden[i] = true;
                break;
            }
        // A hidden item adds no cover, since its own would lie inside the one that hides it.
        if (hidden[i]) continue;
        if (it.cover.w > 0 && it.cover.h > 0) {
            covers.push_back(toSdl(it.cover.x, it.cover.y, it.cover.w, it.cover.h));
            // Keep the few largest: they hide the most.
            if (covers.size() > 12) {
                // Sorting puts the largest area first, so the thirteenth cover pushes out the
                // smallest. Losing one only means that fewer objects are culled.
                std::sort(covers.begin(), covers.end(), [](const SDL_Rect& a, const SDL_Rect& b) {
                    return static_cast<long>(a.w) * a.h > static_cast<long>(b.w) * b.h;
                });
                covers.pop_back();
            }
        }
    }
    size_t kept = 0;
    // Compacting in place keeps the drawing order. kept cannot run ahead of i, so no item is
    // overwritten before it has been looked at.
    for (size_t i = 0; i < items.size(); ++i)
        if (!hidden[i]) items[kept++] = items[i];
    stats_.culled = static_cast<int>(items.size() - kept);
    items.resize(kept);
}

void Renderer::beginTarget() {
    if (frameTex_) SDL_SetRenderTarget(sdl_, frameTex_);
}

// A window's back buffer does not keep its contents reliably after a present, so the kept frame is
// copied over in full, even when nothing in it changed.
void Renderer::endTarget() {
    if (!frameTex_) return;
    SDL_SetRenderTarget(sdl_, nullptr);
    SDL_RenderSetClipRect(sdl_, nullptr);
    SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
    SDL_RenderClear(sdl_);
    // With blending off the frame replaces what is there, whatever alpha its pixels hold.
    SDL_SetTextureBlendMode(frameTex_, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(sdl_, frameTex_, nullptr, nullptr);
}

void Renderer::setClip(const PixRect& r) {
    const SDL_Rect c = intersect({r.x, r.y, r.w, r.h}, {0, 0, w_, h_});
    // blendSurface writes pixels without going through SDL, so it needs the clip in clip_. Both
    // clips have to be set together, here, or the two ways of drawing would be cut differently.
    clip_ = {c.x, c.y, c.w, c.h};
    if (r.x == 0 && r.y == 0 && r.w == w_ && r.h == h_) {
        SDL_RenderSetClipRect(sdl_, nullptr);
        return;
    }
    const SDL_Rect asked{r.x, r.y, r.w, r.h};
    SDL_RenderSetClipRect(sdl_, &asked);
}

void Renderer::drawFrame(std::initializer_list<const Group*> layers, const Clock& clock) {
    clock_ = &clock;
    stats_ = {};
    ++frameNo_;
    textures_.setFrame(frameNo_);
    masks_.setFrame(frameNo_);
    items_.clear();
    const PixRect screen{0, 0, w_, h_};
    for (const Group* g : layers)
        if (g) collect(*g, Xform{}, 1.f, screen, items_, false);
    stats_.items = static_cast<int>(items_.size());
    cull(items_);

    // What changed since the kept frame: objects gone, new or altered. Outside their boxes the
    // same objects draw in the same order, so the kept pixels there stand.
    bool whole = !fresh_ || (!frameTex_ && !target_);
    std::vector<SDL_Rect> damage;
    std::vector<bool> changed(items_.size(), false);
    if (!whole) {
        // Nothing differs, so the kept pixels are the frame. A window still needs them copied for
        // the next present, while an offscreen surface already holds them. last_ stays as the
        // baseline.
        if (sameAsKept(items_, last_, approx_)) {
            if (frameTex_) endTarget();
            return;
        }
        whole = findDamage(items_, last_, approx_, frameNo_, w_, h_, damage, changed) == Change::Whole;
    }

    // Masks are made ahead of the drawing; drawShape takes them by key, and those left over are
    // dropped after the frame.
    if (!dryRun_) masks_.premakeMasks(items_);
    beginTarget();
    stats_.whole = whole;
    if (whole) drawRegion({0, 0, w_, h_}, 0, items_.size());
    else {
        // drawRegion and setClip are private matters of the renderer, so KeptCopies gets them as
        // callbacks. A damaged rectangle for which it returns true is counted as served from a
        // snapshot.
        const KeptCopies::DrawRegion region = [this](const SDL_Rect& r, size_t from, size_t to, bool clear) {
            drawRegion(r, from, to, clear);
        };
        const KeptCopies::SetClip clip = [this](const PixRect& r) { setClip(r); };
        for (const SDL_Rect& dmg : damage)
            if (copies_.drawDamage(dmg, items_, changed, frameNo_, region, clip)) ++stats_.fromSnapshot;
    }
    SDL_RenderSetClipRect(sdl_, nullptr);
    endTarget();
    masks_.dropPremade();
    // The items just drawn become the baseline for the next frame. The swap also hands the old
    // storage to items_, to be cleared and filled again without a new allocation.
    last_.swap(items_);
    fresh_ = true;
    // Approximations of objects no longer shown, and the masks of shapes long unchanged, are forgotten.
    if (frameNo_ % 60 == 0) {
        // Entries are looked at only every 60th frame: at frame 120 one stamped 80 goes, being 40
        // frames old, while one stamped 95 stays.
        std::erase_if(approx_, [&](const auto& a) { return frameNo_ - a.second > 30; });
        masks_.forgetStill();
    }
    copies_.dropStill(frameNo_);
}

// Paints items from up to but not including to, in order, and only within r. Clearing to opaque
// black first matters because translucent objects would otherwise blend over their own earlier
// pixels.
void Renderer::drawRegion(const SDL_Rect& r, size_t from, size_t to, bool clear) {
    if (clear) {
        setClip({r.x, r.y, r.w, r.h});
        SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
        SDL_RenderFillRect(sdl_, &r);
    }
    for (size_t i = from; i < to; ++i) {
        const Item& it = items_[i];
        const SDL_Rect box{it.box.x, it.box.y, it.box.w, it.box.h};
        if (!SDL_HasIntersection(&box, &r)) continue;
        // The item is cut to the region as well as to its own clip: painting past r would blend it
        // a second time over kept pixels that are already right.
        const SDL_Rect c = intersect(toSdl(it.clip.x, it.clip.y, it.clip.w, it.clip.h), r);
        setClip({c.x, c.y, c.w, c.h});
        drawItem(it);
        ++stats_.drawn;
    }
}

// Makes the next drawFrame repaint the whole screen. Textures are not dropped, so only the drawing
// is repeated.
void Renderer::invalidate() {
    last_.clear();
    fresh_ = false;
    copies_.clear();
}

// Makes the textures of a tree ahead of time and returns whether the loop got through the
// collected items within the budget. The time is checked between items, so a single slow one can
// overrun it, and collecting is not cut short. Objects that describe turned away do not count as
// unfinished.
bool Renderer::prepare(const Group& root, const Clock& clock, double budgetMs) {
    clock_ = &clock;
    const Uint64 start = SDL_GetPerformanceCounter();
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    auto spent = [&] { return (SDL_GetPerformanceCounter() - start) * 1000.0 / freq; };
    std::vector<Item> items;
    preparing_ = true;
    // Starting from the parent's world transform gives the items their real screen size, on which
    // mask sizes and a software renderer's textures depend.
    collect(root, root.parent() ? root.parent()->worldXform() : Xform{}, 1.f, {0, 0, w_, h_}, items, true);
    dryRun_ = true;
    bool done = true;
    for (const Item& it : items) {
        if (spent() > budgetMs) {
            done = false;
            break;
        }
        drawItem(it);
    }
    // Both flags must be off again before the next drawFrame: with dryRun_ still set it would
    // paint no shapes or pictures.
    dryRun_ = false;
    preparing_ = false;
    return done;
}

void Renderer::present() { SDL_RenderPresent(sdl_); }

bool Renderer::savePng(const std::filesystem::path& file) {
    SDL_Surface* shot = nullptr;
    if (target_) shot = target_;
    else {
        shot = newArgb(w_, h_);
        if (!shot) return false;
        // This reads the current render target, which after drawFrame is the window's back buffer,
        // so a window's shot belongs before present().
        SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch);
    }
    // The frame is opaque; it is written without the alpha channel's leftovers.
    const bool locked = SDL_MUSTLOCK(shot) ? SDL_LockSurface(shot) == 0 : true;
    // writeArgbPng reads each pixel as a 32-bit ARGB number without checking, so the format is
    // tested here.
    const bool ok = locked && shot->format->format == SDL_PIXELFORMAT_ARGB8888 && writeArgbPng(*shot, file);
    if (locked && SDL_MUSTLOCK(shot)) SDL_UnlockSurface(shot);
    // Only a copy made here is freed; target_ remains the renderer's.
    if (shot != target_) SDL_FreeSurface(shot);
    return ok;
}


namespace {

// x / 255 rounded, in each of the two 16-bit halves of x (each at most 255 * 255).
inline Uint32 div255Pair(Uint32 x) {
    // Even 255 * 255 = 65025 grows to no more than 65407 through both additions, so the low half
    // cannot carry into the high one. For 255 * 128 = 32640 the result is 128.
    x += 0x00800080u;
    return ((x + ((x >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

inline Uint32 div255(Uint32 x) {
    // Gives the rounded quotient without a division: 100 * 200 = 20000 becomes 20128, adding its
    // upper part 78 makes 20206, and the shift leaves 78.
    x += 128;
    return (x + (x >> 8)) >> 8;
}

} // namespace

void Renderer::blendSurface(const SDL_Surface& src, int dx, int dy, Uint8 mr, Uint8 mg, Uint8 mb, Uint8 ma) {
    // A headless frame blends its pictures itself: SDL's software blend of a faded or tinted
    // picture costs several times this plain loop. The same sums as SDL's, rounded: straight
    // alpha, the tint multiplying the colour, the fade the alpha, over an opaque frame.
    const SDL_Rect c = intersect({dx, dy, src.w, src.h}, toSdl(clip_.x, clip_.y, clip_.w, clip_.h));
    if (c.w <= 0 || c.h <= 0 || ma == 0) return;
    // SDL queues its draw commands. Those issued earlier must reach the surface before it is
    // written directly, or they would land on top of this picture.
    SDL_RenderFlush(sdl_);
    // The AND of the three is 255 only if each of them is 255, that is, with no tint at all.
    const bool tinted = (mr & mg & mb) != 255;
    const Uint32 tintRB = (Uint32(mr) << 16) | mb, tintG = Uint32(mg) << 8;
    for (int y = c.y; y < c.y + c.h; ++y) {
        // Rows are stepped by pitch, in bytes, since they may be padded. Columns cut off by the
        // clip are skipped in the source: at dx -5 with the clip at 0, reading starts at column 5.
        const auto* s = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src.pixels) + (y - dy) * src.pitch) +
                        (c.x - dx);
        auto* o = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target_->pixels) + y * target_->pitch) + c.x;
        for (int x = 0; x < c.w; ++x) {
            const Uint32 p = s[x];
            Uint32 a = p >> 24;
            if (ma != 255) a = div255(a * ma);
            if (a == 0) continue;
            // Red and blue lie 16 bits apart, which leaves each room for a product up to 255 *
            // 255, so one multiplication serves both. Green is worked out separately.
            Uint32 rb = p & 0x00FF00FFu, g = p & 0x0000FF00u;
            if (tinted) {
                if ((p & 0x00FFFFFFu) == 0x00FFFFFFu) {
                    // White (masks, text): the tint is the colour.
                    rb = tintRB;
                    g = tintG;
                } else {
                    rb = (div255(((p >> 16) & 0xFF) * mr) << 16) | div255((p & 0xFF) * mb);
                    g = div255(((p >> 8) & 0xFF) * mg) << 8;
                }
            }
            if (a == 255) {
                o[x] = 0xFF000000u | rb | g;
                continue;
            }
            // a and ia add up to 255, so each weighted sum stays within what div255Pair accepts.
            // 200 over 100 at alpha 128 is 25600 + 12700 = 38300, which gives 150.
            const Uint32 q = o[x], ia = 255 - a;
            o[x] = 0xFF000000u | div255Pair(rb * a + (q & 0x00FF00FFu) * ia) |
                   (div255Pair((g >> 8) * a + ((q >> 8) & 0xFFu) * ia) << 8);
        }
    }
}

void Renderer::drawItem(const Item& it) {
    const DisplayObject& o = *it.o;
    switch (o.kind()) {
    case Kind::Rect:
    case Kind::Circle: drawShape(it); return;
    case Kind::Image:
    case Kind::Sprite: {
        const bool isSprite = o.kind() == Kind::Sprite;
        const std::string& path = isSprite ? static_cast<const Sprite&>(o).path() : static_cast<const Image&>(o).path();
        const Maker pic = [&](bool& owned) {
            owned = false;  // the cache keeps the surface
            return assets_.picture(path);
        };
        if (!isSprite) {
            drawTextured("pic:" + path, pic, nullptr, o.width(), o.height(), it, o.fill);
        } else {
            const auto& sp = static_cast<const Sprite&>(o);
            const int sheetH = static_cast<int>(assets_.pictureSize(path).y);
            if (sheetH <= 0) return;
            // Frames lie side by side in one row: frame 3 with an edge of 64 is cut from x 192.
            // The height is limited to that of the sheet.
            const int src[4] = {it.frame * sp.frameEdge(), 0, sp.frameEdge(), std::min(sp.frameEdge(), sheetH)};
            drawTextured("pic:" + path, pic, src, o.width(), o.height(), it, o.fill);
        }
        // This has to follow the draw, which is what creates the texture that makes the decoded
        // copy unnecessary.
        releaseUploaded(path, "pic:" + path);
        return;
    }
    case Kind::Text: {
        const auto& tx = static_cast<const Text&>(o);
        Tex* t = textTex(tx);
        if (!t || !t->ready()) return;
        float offX = 0;
        if (tx.align() == Align::Center) offX = (o.width() - static_cast<float>(t->w)) / 2.f;
        else if (tx.align() == Align::Right) offX = o.width() - static_cast<float>(t->w);
        // Needed when the cached texture does not have the size to be drawn, as with a scaled text
        // on a software renderer. The arguments must match those in textTex, because both use the
        // same key.
        const Maker again = [&](bool& owned) {
            owned = true;
            return assets_.renderText(tx.font(), static_cast<int>(std::lround(tx.fontSize())), tx.text(),
                                      static_cast<int>(tx.boxWidth()), tx.align());
        };
        drawTextured(textKey(tx), again, nullptr, static_cast<float>(t->w), static_cast<float>(t->h), it, o.fill, offX,
                     0, t);
        return;
    }
    default: return;
    }
}

void Renderer::drawTextured(const std::string& key, const Maker& make, const int* src, float boxW, float boxH,
                            const Item& it, Color tint, float offX, float offY, Tex* known) {
    const Placed p = place(*it.o, it.w, boxW, boxH, offX, offY);
    if (!p.ok) return;
    SDL_FRect dst = p.dst;
    Tex* t = nullptr;
    if (software_) {
        // A software renderer gets a texture made for the exact whole-pixel size, already cut to
        // src, so src is cleared and the copy needs no scaling. Otherwise the texture keeps its
        // own size and is scaled while drawing.
        const int W = static_cast<int>(dst.w), H = static_cast<int>(dst.h);
        if (W <= 0 || H <= 0) return;
        t = (known && !src && known->w == W && known->h == H) ? known : textures_.texture(key, make, src, W, H);
        dst.w = static_cast<float>(W);
        dst.h = static_cast<float>(H);
        src = nullptr;
    } else {
        t = known ? known : textures_.texture(key, make, src, -1, -1);
    }
    // A dry run ends here, with the texture made and nothing painted.
    if (!t || !t->ready() || dryRun_) return;
    if (t->surf) {
        if (!isTurned(it.w.rot) && p.flip == SDL_FLIP_NONE && !src) {
            // SDL places a float rect on the surface by dropping the fraction.
            blendSurface(*t->surf, static_cast<int>(dst.x), static_cast<int>(dst.y), to8(tint.r), to8(tint.g),
                         to8(tint.b), to8(it.alpha * tint.a));
            return;
        }
        // Turned or mirrored: SDL's copy does that.
        if (!t->tex && !textures_.makeTexture(*t, t->surf)) return;
    }
    // Items with different tints and fades can share a texture, so both are set before each copy.
    SDL_SetTextureColorMod(t->tex, to8(tint.r), to8(tint.g), to8(tint.b));
    SDL_SetTextureAlphaMod(t->tex, to8(it.alpha * tint.a));
    SDL_Rect srcRect;
    if (src) srcRect = {src[0], src[1], src[2], src[3]};
    SDL_RenderCopyExF(sdl_, t->tex, src ? &srcRect : nullptr, &dst, it.w.rot, &p.centre,
                      static_cast<SDL_RendererFlip>(p.flip));
}

void Renderer::drawShape(const Item& it) {
    const DisplayObject& o = *it.o;
    const Xform& w = it.w;
    const float alpha = it.alpha;
    const ShapeLook look = shapeLook(o);
    const float sw = o.strokeWidth;

    if (look.plainAt(w)) {
        // Plain shapes use no texture, so a dry run has nothing to make.
        if (dryRun_) return;
        const SDL_FRect r = plainRect(o, w);
        if (o.fill.a * alpha > 0.002f) {
            const Uint8 a8 = to8(o.fill.a * alpha);
            // An opaque fill needs no blending: the plain fill writes the same pixels, faster.
            SDL_SetRenderDrawBlendMode(sdl_, a8 == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(sdl_, to8(o.fill.r), to8(o.fill.g), to8(o.fill.b), a8);
            SDL_RenderFillRectF(sdl_, &r);
        }
        if (sw > 0 && o.stroke.a * alpha > 0.002f) {
            const float h = sw * std::fabs(w.sx) / 2;
            const Uint8 a8 = to8(o.stroke.a * alpha);
            SDL_SetRenderDrawBlendMode(sdl_, a8 == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(sdl_, to8(o.stroke.r), to8(o.stroke.g), to8(o.stroke.b), a8);
            // Whole pixels shared by neighbouring edges: rounded separately they can leave a seam.
            auto px = [](float v) { return static_cast<int>(std::lround(v)); };
            // The stroke is centred on the edge. For x 10, width 100 and a stroke of 4 at scale 1,
            // the outer edges are 8 and 112 and the inner ones 12 and 108.
            const int ox0 = px(r.x - h), ox1 = px(r.x + r.w + h), ix0 = px(r.x + h), ix1 = px(r.x + r.w - h);
            const int oy0 = px(r.y - h), oy1 = px(r.y + r.h + h), iy0 = px(r.y + h), iy1 = px(r.y + r.h - h);
            // The top and bottom strips take the full width and the side strips only the height
            // between them. Overlapping corners would be blended twice and show darker or lighter
            // under a translucent stroke.
            const SDL_Rect edges[4] = {{ox0, oy0, ox1 - ox0, iy0 - oy0},
                                       {ox0, iy1, ox1 - ox0, oy1 - iy1},
                                       {ox0, iy0, ix0 - ox0, iy1 - iy0},
                                       {ix1, iy0, ox1 - ix1, iy1 - iy0}};
            SDL_RenderFillRects(sdl_, edges, 4);
        }
        return;
    }

    // Masks are made at the size the shape covers on screen, so edges stay crisp.
    const ShapeDims d = shapeDims(o, w, look.isCircle, look.radius);
    bool stretched = false;
    for (const MaskSpec& m : masksOf(it, look, d)) {
        if (Tex* near = masks_.animatedMask(it, m, d, dryRun_)) {
            // Stretched by the GPU for a frame of a change in size; drawn exactly once it settles.
            drawTextured(m.key, {}, nullptr, o.width() + 2 * d.padLocalX, o.height() + 2 * d.padLocalY, it, m.tint,
                         -d.padLocalX, -d.padLocalY, near);
            stretched = true;
            continue;
        }
        // A mask from premakeMasks is used if there is one; otherwise it is built now. Either way
        // the surface is handed over as owned.
        const Maker make = [&](bool& owned) -> SDL_Surface* {
            owned = true;
            if (SDL_Surface* s = masks_.takePremade(m.key)) return s;
            return makeMaskSurface(assets_, m, d);
        };
        drawTextured(m.key, make, nullptr, o.width() + 2 * d.padLocalX, o.height() + 2 * d.padLocalY, it, m.tint,
                     -d.padLocalX, -d.padLocalY);
        // Remembered so that releaseUploaded keeps the decoded picture, from which later sizes of
        // the mask are cut.
        if (m.kind == MaskSpec::FillImage) fillSources_.insert(m.picture);
    }
    // The entry marks the object's pixels on screen as merely stretched, and drawFrame hands it to
    // the comparison with the kept frame. An exact draw removes it, but a dry run paints nothing
    // and so must leave it.
    if (stretched) approx_[it.o] = frameNo_;
    else if (!dryRun_) approx_.erase(it.o);
}

void Renderer::releaseUploaded(const std::string& path, const std::string& key) {
    // A window's texture of a whole picture holds its pixels; the decoded copy would only
    // double them. (A software renderer sizes its textures per draw, from the decoded copy, and
    // a shape's fill picture is cut again at each new size: those keep theirs.)
    if (software_ || direct() || fillSources_.count(path)) return;
    // Without an uploaded texture the decoded copy is still the only source of the pixels, so it
    // is kept.
    if (Tex* t = textures_.find(key); t && t->tex) assets_.release(path);
}

} // namespace eng
