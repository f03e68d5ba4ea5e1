#pragma once
// What the renderer's parts share inside the engine: small helpers over SDL surfaces.
#include <SDL.h>

#include <algorithm>

namespace eng {

inline SDL_Surface* newArgb(int w, int h) {
    return SDL_CreateRGBSurfaceWithFormat(0, std::max(1, w), std::max(1, h), 32, SDL_PIXELFORMAT_ARGB8888);
}

} // namespace eng
