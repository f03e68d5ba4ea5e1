#pragma once
// What the renderer's parts share inside the engine: small helpers over SDL surfaces and placement.
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/display.h"

namespace eng {

inline SDL_Surface* newArgb(int w, int h) {
    return SDL_CreateRGBSurfaceWithFormat(0, std::max(1, w), std::max(1, h), 32, SDL_PIXELFORMAT_ARGB8888);
}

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
