// The floor of the window benchmarks: a bare SDL window of the game's size and renderer flags that
// clears and presents until it is told to quit, appending at each present the monotonic time and
// the process's CPU time in milliseconds to the log file (as the game's --present-log does).
// With "textured" it also draws as little as the game's window draws with: a small picture,
// tinted and faded, into a frame texture that is then copied to the window.
// usage: bare_window LOG WIDTH HEIGHT [textured]
#include <SDL.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

double clockMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: bare_window LOG WIDTH HEIGHT [textured]\n");
        return 2;
    }
    const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
    const bool textured = argc == 5 && std::strcmp(argv[4], "textured") == 0;
    std::FILE* log = std::fopen(argv[1], "a");
    if (!log) return 1;
    std::setvbuf(log, nullptr, _IOLBF, 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                     SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w) return 1;
    SDL_Renderer* r = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!r) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
    if (!r) return 1;
    SDL_Texture* frame = nullptr;
    SDL_Texture* pic = nullptr;
    if (textured) {
        frame = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 128, 128, 32, SDL_PIXELFORMAT_ARGB8888);
        auto* px = static_cast<Uint32*>(s->pixels);
        for (int i = 0; i < 128 * 128; ++i) px[i] = (static_cast<Uint32>(i % 256) << 24) | 0x00FFFFFFu;
        pic = SDL_CreateTextureFromSurface(r, s);
        SDL_FreeSurface(s);
        if (!frame || !pic) return 1;
        SDL_SetTextureBlendMode(pic, SDL_BLENDMODE_BLEND);
    }
    for (int n = 0, quit = 0; !quit; ++n) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) quit = 1;
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        if (textured) {
            SDL_SetRenderTarget(r, frame);
            SDL_RenderClear(r);
            SDL_SetTextureColorMod(pic, 200, 100, 50);
            SDL_SetTextureAlphaMod(pic, static_cast<Uint8>(n % 256));
            const SDL_Rect at{n % (width - 128), height / 2, 128, 128};
            SDL_RenderCopy(r, pic, nullptr, &at);
            SDL_SetRenderTarget(r, nullptr);
            SDL_RenderCopy(r, frame, nullptr, nullptr);
        } else {
            SDL_RenderClear(r);
        }
        SDL_RenderPresent(r);
        std::fprintf(log, "%.3f %.3f\n", clockMs(CLOCK_MONOTONIC), clockMs(CLOCK_PROCESS_CPUTIME_ID));
    }
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    SDL_Quit();
    std::fclose(log);
    return 0;
}
