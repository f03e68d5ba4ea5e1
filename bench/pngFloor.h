#pragma once
// What a screenshot is read against: libpng at its fastest writing the same pixels, timed in wall
// and in process CPU time (so the game's helper threads count), and how many threads the game's
// PNG was deflated on, read from the file it wrote.
//
// The game's writer filters every row with Up and deflates at level 1 with zlib's run-length
// strategy, one band of rows per thread, in one pass from the ARGB frame. The floor is libpng at
// level 1 with no row filter (so no filter search either) and zlib's default strategy, fed rows
// already in RGB: the conversion from the frame, which the game's time includes, is not in it.
// Unfiltered RGB repeats every three bytes, which run-length matching misses: on the play menu,
// libpng with the run-length strategy and no filter was four to five times slower than this floor
// and its file fifteen times larger; with the game's own settings (Up, run-length) it was a little
// slower than this floor, and with its default filter search three to four times slower.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <png.h>
#include <time.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace pngfloor {

inline double clockMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Wall and process CPU milliseconds of one run.
struct Cost {
    double wallMs = 0, cpuMs = 0;
};

class Timer {
public:
    Timer() : wall_(clockMs(CLOCK_MONOTONIC)), cpu_(clockMs(CLOCK_PROCESS_CPUTIME_ID)) {}
    Cost elapsed() const { return {clockMs(CLOCK_MONOTONIC) - wall_, clockMs(CLOCK_PROCESS_CPUTIME_ID) - cpu_}; }

private:
    double wall_, cpu_;
};

// The medians of many runs' wall and CPU times, each on its own.
inline Cost median(std::vector<Cost> runs) {
    if (runs.empty()) return {};
    auto mid = [&](auto field) {
        std::vector<double> v;
        for (const Cost& c : runs) v.push_back(c.*field);
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    return {mid(&Cost::wallMs), mid(&Cost::cpuMs)};
}

inline bool writeLibpng(const SDL_Surface& rgb, std::FILE* f) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_DEFAULT_STRATEGY);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, rgb.w, rgb.h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < rgb.h; ++y) png_write_row(png, static_cast<png_bytep>(rgb.pixels) + y * rgb.pitch);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

struct Floor {
    Cost cost;  // the median of the runs
    double bytes = 0;
    bool ok = false;
};

// libpng writing the picture in `shot` again, `runs` times.
inline Floor libpngFastest(const std::filesystem::path& shot, int runs = 9) {
    Floor out;
    SDL_Surface* loaded = IMG_Load(shot.string().c_str());
    if (!loaded) return out;
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(loaded);
    if (!rgb) return out;
    const auto file = std::filesystem::temp_directory_path() / "quillora-bench-libpng.png";
    std::vector<Cost> costs;
    for (int run = 0; run < runs; ++run) {
        const Timer t;
        std::FILE* f = std::fopen(file.c_str(), "wb");
        if (!f) break;
        const bool ok = writeLibpng(*rgb, f);
        std::fclose(f);
        if (!ok) break;
        costs.push_back(t.elapsed());
    }
    SDL_FreeSurface(rgb);
    std::error_code ec;
    out.bytes = static_cast<double>(std::filesystem::file_size(file, ec));
    std::filesystem::remove(file, ec);
    out.ok = static_cast<int>(costs.size()) == runs;
    out.cost = median(costs);
    return out;
}

// The threads the game's writer deflated `shot` on: it deflates one band of rows per thread and ends
// every band but the last on a byte boundary with an empty stored block (bytes 00 00 FF FF), which
// joins it to the next. 0 for a file that is not a PNG.
inline int encodeThreads(const std::filesystem::path& shot) {
    std::ifstream in(shot, std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (png.size() < 8 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return 0;
    std::string idat;
    for (std::size_t at = 8; at + 12 <= png.size();) {
        std::uint32_t len = 0;
        for (int i = 0; i < 4; ++i) len = len << 8 | static_cast<unsigned char>(png[at + static_cast<std::size_t>(i)]);
        if (at + 12 + len > png.size()) return 0;
        if (png.compare(at + 4, 4, "IDAT") == 0) idat.append(png, at + 8, len);
        at += 12 + len;
    }
    int bands = 1;
    const std::string join("\x00\x00\xff\xff", 4);
    for (std::size_t at = idat.find(join); at != std::string::npos; at = idat.find(join, at + join.size())) ++bands;
    return bands;
}

// The counters of a screenshot benchmark: the medians of the game's shots (`shots`, the last one
// written to `file`) in wall and CPU time, libpng's on the same pixels, and their ratios.
inline void report(benchmark::State& state, const std::vector<Cost>& shots, const std::filesystem::path& file) {
    const Floor floor = libpngFastest(file);
    if (!floor.ok || shots.empty()) {
        state.SkipWithError("the screenshot could not be written again by libpng");
        return;
    }
    const Cost game = median(shots);
    std::error_code ec;
    state.counters["shotMs"] = game.wallMs;
    state.counters["shotCpuMs"] = game.cpuMs;
    state.counters["encodeThreads"] = encodeThreads(file);
    state.counters["libpngMs"] = floor.cost.wallMs;
    state.counters["libpngCpuMs"] = floor.cost.cpuMs;
    state.counters["xLibpngWall"] = game.wallMs / floor.cost.wallMs;
    state.counters["xLibpngCpu"] = game.cpuMs / floor.cost.cpuMs;
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file, ec));
    state.counters["libpngBytes"] = floor.bytes;
}

}  // namespace pngfloor
