#pragma once
// What the renderer's parts share inside the engine: small helpers over SDL surfaces and rects,
// placement and signatures.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/display.h"

namespace eng {

inline SDL_Surface* newArgb(int w, int h) {
    return SDL_CreateRGBSurfaceWithFormat(0, std::max(1, w), std::max(1, h), 32, SDL_PIXELFORMAT_ARGB8888);
}

inline SDL_Rect intersect(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect out{0, 0, 0, 0};
    if (!SDL_IntersectRect(&a, &b, &out)) return {0, 0, 0, 0};
    return out;
}

inline bool contains(const SDL_Rect& outer, const SDL_Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

inline SDL_Rect toSdl(int x, int y, int w, int h) { return {x, y, w, h}; }
// 64-bit FNV-1a over what decides an object's pixels.
struct Hasher {
    std::uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    void f(float v) { bytes(&v, sizeof v); }
    void i(int v) { bytes(&v, sizeof v); }
    void str(const std::string& s) {
        i(static_cast<int>(s.size()));
        bytes(s.data(), s.size());
    }
    void color(const Color& c) {
        f(c.r);
        f(c.g);
        f(c.b);
        f(c.a);
    }
};

// Where a texture of boxW x boxH local units lands on screen: the box placed so that the object's
// own origin sits at the world position, rotated round it.
struct Placed {
    SDL_FRect dst{};
    SDL_FPoint centre{};
    int flip = SDL_FLIP_NONE;
    bool ok = false;
};

inline Placed place(const DisplayObject& o, const Xform& w, float boxW, float boxH, float offX, float offY) {
    Placed p;
    const Point origin = o.boxOrigin();
    const float lx = origin.x + offX, ly = origin.y + offY;
    const float dw = boxW * std::fabs(w.sx), dh = boxH * std::fabs(w.sy);
    if (dw < 0.05f || dh < 0.05f) return p;
    const float ox = lx * w.sx, oy = ly * w.sy;
    p.dst = {w.tx + std::min(ox, ox + boxW * w.sx), w.ty + std::min(oy, oy + boxH * w.sy), dw, dh};
    p.centre = {w.tx - p.dst.x, w.ty - p.dst.y};
    if (w.sx < 0) p.flip |= SDL_FLIP_HORIZONTAL;
    if (w.sy < 0) p.flip |= SDL_FLIP_VERTICAL;
    p.ok = true;
    return p;
}

} // namespace eng
