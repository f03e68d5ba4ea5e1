#pragma once
// Compares a screenshot with a committed golden picture. Fonts and scaling may move a few edge
// pixels, so the check is the share of pixels that differ, not an exact match; a wrong
// colour on any object the size of a tile fails it. QUILLORA_UPDATE_GOLDEN=1 rewrites the golden.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace gametest {

inline ::testing::AssertionResult matchesGolden(const std::filesystem::path& shot, const std::filesystem::path& golden,
                                                double maxShare = 0.002) {
    if (std::getenv("QUILLORA_UPDATE_GOLDEN")) {
        std::filesystem::create_directories(golden.parent_path());
        std::filesystem::copy_file(shot, golden, std::filesystem::copy_options::overwrite_existing);
    }
    SDL_Surface* a = IMG_Load(shot.string().c_str());
    SDL_Surface* b = IMG_Load(golden.string().c_str());
    if (!a || !b) {
        if (a) SDL_FreeSurface(a);
        if (b) SDL_FreeSurface(b);
        return ::testing::AssertionFailure() << "cannot read " << (a ? golden : shot);
    }
    SDL_Surface* ca = SDL_ConvertSurfaceFormat(a, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_Surface* cb = SDL_ConvertSurfaceFormat(b, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    if (ca->w != cb->w || ca->h != cb->h) {
        result = ::testing::AssertionFailure() << "size " << ca->w << "x" << ca->h << ", golden " << cb->w << "x" << cb->h;
    } else {
        long off = 0;
        int firstX = -1, firstY = -1;
        for (int y = 0; y < ca->h; ++y)
            for (int x = 0; x < ca->w; ++x) {
                const Uint32 pa = static_cast<Uint32*>(ca->pixels)[y * ca->pitch / 4 + x];
                const Uint32 pb = static_cast<Uint32*>(cb->pixels)[y * cb->pitch / 4 + x];
                for (int s = 0; s < 24; s += 8)
                    if (std::abs(int((pa >> s) & 255) - int((pb >> s) & 255)) > 8) {
                        if (off++ == 0) firstX = x, firstY = y;
                        break;
                    }
            }
        const double share = double(off) / (double(ca->w) * ca->h);
        if (share > maxShare)
            result = ::testing::AssertionFailure() << share * 100 << "% of the pixels differ from " << golden.filename()
                                                   << ", the first at " << firstX << "," << firstY;
    }
    SDL_FreeSurface(ca);
    SDL_FreeSurface(cb);
    return result;
}

} // namespace gametest
