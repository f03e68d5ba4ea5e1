/*
 * Encodes a surface as a complete PNG in memory, then writes it to disk in one go. writeArgbPng
 * splits the rows into one to four bands, and deflateBand filters and compresses each without
 * waiting for another, the calling thread taking the first. Once the helper threads have joined,
 * the pieces are put together in row order behind one zlib header, with one checksum combined from
 * theirs. The threads read the surface's pixels directly, so these must stay readable and
 * unchanged until the call returns.
 */
#include "engine/pngWriter.h"

#include <SDL.h>
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace eng {

namespace {

void putBigEndian(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xff));
}

// The CRC covers the type and the data but not the length, so start is taken after the length is
// written. An empty IEND chunk comes to 12 bytes: length, type and CRC.
void putChunk(std::string& out, const char* type, const std::string& data) {
    putBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.append(type, 4);
    out += data;
    const auto* bytes = reinterpret_cast<const Bytef*>(out.data() + start);
    putBigEndian(out, static_cast<std::uint32_t>(crc32(crc32(0, nullptr, 0), bytes, static_cast<uInt>(out.size() - start))));
}

// One band of rows as PNG scanlines (the Up filter on RGB), deflated on its own: the bands' raw
// deflate streams, each ended on a byte boundary, join into one zlib stream (as pigz does).
struct Band {
    std::string deflated;
    uLong adler = 0;
    std::size_t rawSize = 0;
    bool ok = false;
};

void deflateBand(const SDL_Surface& s, int y0, int y1, bool last, Band& band) {
    const int w = s.w;
    const std::size_t rowBytes = 1 + 3 * static_cast<std::size_t>(w);
    std::string raw(rowBytes * static_cast<std::size_t>(y1 - y0), '\0');
    std::vector<unsigned char> prev(3 * static_cast<std::size_t>(w), 0), cur(prev.size());
    auto rgbRow = [&](int y, std::vector<unsigned char>& out) {
        const auto* px = reinterpret_cast<const Uint32*>(static_cast<const unsigned char*>(s.pixels) +
                                                         static_cast<std::ptrdiff_t>(y) * s.pitch);
        for (int x = 0; x < w; ++x) {
            const Uint32 v = px[x];  // ARGB8888 as a number, whatever the byte order
            out[3 * x] = static_cast<unsigned char>(v >> 16);
            out[3 * x + 1] = static_cast<unsigned char>(v >> 8);
            out[3 * x + 2] = static_cast<unsigned char>(v);
        }
    };
    // Up needs the row above even where that belongs to another band, so it is read from the
    // surface again. The image's first row has none and is filtered against zeros.
    if (y0 > 0) rgbRow(y0 - 1, prev);
    for (int y = y0; y < y1; ++y) {
        rgbRow(y, cur);
        char* o = raw.data() + static_cast<std::size_t>(y - y0) * rowBytes;
        o[0] = 2;  // Up
        // The difference wraps modulo 256: 10 below 250 is stored as 16, and a decoder gets back
        // 250 + 16 = 266, which is 10.
        for (std::size_t i = 0; i < cur.size(); ++i) o[1 + i] = static_cast<char>(cur[i] - prev[i]);
        prev.swap(cur);
    }
    band.rawSize = raw.size();
    band.adler = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(raw.data()), static_cast<uInt>(raw.size()));
    z_stream z{};
    // Fast settings: game screens are large flat areas, which run-length matching takes well.
    if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_RLE) != Z_OK) return;
    band.deflated.resize(deflateBound(&z, static_cast<uLong>(raw.size())) + 16);
    z.next_in = reinterpret_cast<Bytef*>(raw.data());
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = reinterpret_cast<Bytef*>(band.deflated.data());
    z.avail_out = static_cast<uInt>(band.deflated.size());
    // Only the last band may carry deflate's final-block mark, for a decoder stops there. The
    // others end in a sync flush, which pads to a whole byte so that the next band can follow.
    const int rc = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    band.ok = last ? rc == Z_STREAM_END : rc == Z_OK && z.avail_in == 0;
    band.deflated.resize(z.total_out);
    deflateEnd(&z);
}

} // namespace

bool writeArgbPng(const SDL_Surface& s, const std::filesystem::path& file) {
    // hardware_concurrency() may return 0, hence the lower bound of 1. Limiting by the height
    // keeps a band from being empty: 1922 rows in 4 bands split at 480, 961 and 1441.
    const int bands = std::clamp(std::min(static_cast<int>(std::thread::hardware_concurrency()), s.h), 1, 4);
    std::vector<Band> parts(static_cast<std::size_t>(bands));
    {
        std::vector<std::thread> helpers;
        for (int b = 1; b < bands; ++b)
            helpers.emplace_back(deflateBand, std::cref(s), s.h * b / bands, s.h * (b + 1) / bands, b == bands - 1,
                                 std::ref(parts[static_cast<std::size_t>(b)]));
        deflateBand(s, 0, s.h / bands, bands == 1, parts[0]);
        for (auto& t : helpers) t.join();
    }
    std::string idat = "\x78\x01";  // zlib header: deflate, 32 KB window, fastest
    uLong adler = adler32(0, nullptr, 0);
    for (const Band& b : parts) {
        if (!b.ok) return false;
        idat += b.deflated;
        adler = adler32_combine(adler, b.adler, static_cast<z_off_t>(b.rawSize));
    }
    putBigEndian(idat, static_cast<std::uint32_t>(adler));

    std::string png = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    putBigEndian(ihdr, static_cast<std::uint32_t>(s.w));
    putBigEndian(ihdr, static_cast<std::uint32_t>(s.h));
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no interlace
    putChunk(png, "IHDR", ihdr);
    putChunk(png, "IDAT", idat);
    putChunk(png, "IEND", "");

    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // Buffered bytes may reach the disk only in fclose, so its result counts too. A partly written
    // file is removed.
    if (std::fclose(f) != 0 || !ok) {
        std::error_code ec;
        std::filesystem::remove(file, ec);
        return false;
    }
    return true;
}

} // namespace eng
