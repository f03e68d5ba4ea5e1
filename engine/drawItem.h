#pragma once
// One object of a frame as the renderer will draw it: what its walk of the display tree hands the
// renderer's parts (inside the engine only).
#include <cmath>
#include <cstdint>

#include "engine/display.h"

namespace eng {

struct PixRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const PixRect&) const = default;
};

// One object as it will be drawn: where, how, and the screen pixels it may touch.
struct DrawItem {
    const DisplayObject* o = nullptr;
    Xform w;
    float alpha = 1;
    int frame = 0;  // a sprite's frame
    PixRect clip;   // the screen, or a scroll view's clip
    PixRect box;    // every pixel it may change, inside clip
    PixRect cover;  // pixels it surely paints opaque (w = 0: none)
    std::uint64_t sig = 0;
};

inline bool isTurned(float rot) { return std::fmod(std::fabs(rot), 360.f) != 0.f; }

} // namespace eng
