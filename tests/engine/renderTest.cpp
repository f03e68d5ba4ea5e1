#include <SDL.h>
#include <SDL_image.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fixture.h"

using namespace eng;

namespace {

// Per-channel mean absolute difference between two pictures of one size, 0-255.
double meanDifference(SDL_Surface* a, SDL_Surface* b) {
    SDL_Surface* ca = SDL_ConvertSurfaceFormat(a, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_Surface* cb = SDL_ConvertSurfaceFormat(b, SDL_PIXELFORMAT_ARGB8888, 0);
    double sum = 0;
    for (int y = 0; y < ca->h; ++y)
        for (int x = 0; x < ca->w; ++x) {
            const Uint32 pa = static_cast<Uint32*>(ca->pixels)[y * ca->pitch / 4 + x];
            const Uint32 pb = static_cast<Uint32*>(cb->pixels)[y * cb->pitch / 4 + x];
            for (int s = 0; s < 24; s += 8) sum += std::abs(static_cast<int>((pa >> s) & 255) - static_cast<int>((pb >> s) & 255));
        }
    const double n = 3.0 * ca->w * ca->h;
    SDL_FreeSurface(ca);
    SDL_FreeSurface(cb);
    return sum / n;
}

Uint32 pixelAt(SDL_Surface* s, int x, int y) {
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    const Uint32 p = static_cast<Uint32*>(c->pixels)[y * c->pitch / 4 + x] & 0xFFFFFF;
    SDL_FreeSurface(c);
    return p;
}

void buildShapes(Group& stage) {
    auto bg = newRect(stage, 48, 32, 96, 64);
    bg->fill = rgb255(239, 250, 240);
    auto card = newRoundedRect(stage, 30, 32, 44, 40, 10);
    card->fill = rgb255(149, 41, 56);
    card->strokeWidth = 2;
    card->stroke = rgb255(29, 30, 26);
    auto dot = newCircle(stage, 72, 24, 12);
    dot->fill = rgb255(205, 55, 100);
    dot->alpha = 0.5f;
    auto bar = newRect(stage, 72, 50, 30, 6);
    bar->fill = {0, 0, 0, 1};
    bar->rotation = 30;
}

// A whole, valid black-and-white PNG of w x h pixels, all black: a few kilobytes that decode to
// w x h pixels.
void writeBlackPng(const std::filesystem::path& file, std::uint32_t w, std::uint32_t h) {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    auto be32 = [](std::string& out, std::uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) out += char((v >> s) & 255);
    };
    auto chunk = [&](const char* type, const std::string& data) {
        be32(png, std::uint32_t(data.size()));
        const std::string body = std::string(type, 4) + data;
        png += body;
        be32(png, std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
    };
    std::string ihdr;
    be32(ihdr, w);
    be32(ihdr, h);
    ihdr += std::string("\x01\x00\x00\x00\x00", 5);  // 1 bit grey, no interlace
    chunk("IHDR", ihdr);
    std::vector<unsigned char> row(1 + (w + 7) / 8, 0), out(1 << 16);
    std::string idat;
    z_stream z{};
    deflateInit(&z, 9);
    for (std::uint32_t y = 0; y < h; ++y) {
        z.next_in = row.data();
        z.avail_in = uInt(row.size());
        const int flush = y + 1 == h ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            deflate(&z, flush);
            idat.append(reinterpret_cast<char*>(out.data()), out.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    chunk("IDAT", idat);
    chunk("IEND", "");
    std::ofstream(file, std::ios::binary) << png;
}

} // namespace

TEST(Render, ShapesMatchTheGoldenPicture) {
    auto opts = enginetest::smallScreen(96, 64);
    Engine engine(opts);
    buildShapes(engine.stage());
    const auto out = std::filesystem::temp_directory_path() / "quillora-shapes.png";
    ASSERT_TRUE(engine.screenshot(out));
    const std::filesystem::path golden = std::filesystem::path(QUILLORA_GOLDEN_DIR) / "shapes.png";
    if (std::getenv("QUILLORA_UPDATE_GOLDEN")) std::filesystem::copy_file(out, golden, std::filesystem::copy_options::overwrite_existing);
    SDL_Surface* got = IMG_Load(out.string().c_str());
    SDL_Surface* want = IMG_Load(golden.string().c_str());
    ASSERT_NE(got, nullptr);
    ASSERT_NE(want, nullptr) << "missing " << golden;
    ASSERT_EQ(got->w, want->w);
    ASSERT_EQ(got->h, want->h);
    EXPECT_LT(meanDifference(got, want), 2.0);
    // Spot checks that do not lean on the golden file.
    EXPECT_EQ(pixelAt(got, 2, 2), 0xEFFAF0u);   // background
    EXPECT_EQ(pixelAt(got, 30, 32), 0x952938u); // card centre
    SDL_FreeSurface(got);
    SDL_FreeSurface(want);
}

TEST(Render, PictureIsTintedByItsFill) {
    // A white picture drawn with a fill colour takes that colour.
    const auto dir = std::filesystem::temp_directory_path() / "quillora-tint";
    std::filesystem::create_directories(dir);
    SDL_Surface* white = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(white, nullptr, 0xFFFFFFFF);
    ASSERT_EQ(IMG_SavePNG(white, (dir / "white.png").string().c_str()), 0);
    SDL_FreeSurface(white);
    auto opts = enginetest::smallScreen(16, 16);
    opts.resources = dir;
    Engine engine(opts);
    auto img = newImage(engine.stage(), "white.png", 8, 8);
    EXPECT_FLOAT_EQ(img->width(), 8); // natural size
    img->fill = rgb255(149, 41, 56);
    ASSERT_TRUE(engine.screenshot(dir / "out.png"));
    SDL_Surface* got = IMG_Load((dir / "out.png").string().c_str());
    EXPECT_EQ(pixelAt(got, 8, 8), 0x952938u);
    EXPECT_EQ(pixelAt(got, 1, 1), 0u); // outside the picture
    SDL_FreeSurface(got);
}

// The shot is written in bands of rows; every row, at every band join and on odd sizes, reads back
// exactly as drawn.
TEST(Render, ScreenshotRowsReadBackExactly) {
    for (auto [w, h] : {std::pair{37, 23}, std::pair{5, 1}, std::pair{64, 131}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Engine engine(enginetest::smallScreen(w, h));
        auto colour = [](int y) { return rgb255((y * 37) % 256, (y * 91 + 20) % 256, 255 - (y * 13) % 256); };
        for (int y = 0; y < h; ++y) newRect(engine.stage(), w / 2.f, y + 0.5f, float(w), 1)->fill = colour(y);
        const auto out = std::filesystem::temp_directory_path() / "quillora-rows.png";
        ASSERT_TRUE(engine.screenshot(out));
        SDL_Surface* got = IMG_Load(out.string().c_str());
        ASSERT_NE(got, nullptr);
        ASSERT_EQ(got->w, w);
        ASSERT_EQ(got->h, h);
        for (int y = 0; y < h; ++y) {
            const Color c = colour(y);
            const Uint32 want = (Uint32(std::lround(c.r * 255)) << 16) | (Uint32(std::lround(c.g * 255)) << 8) |
                                Uint32(std::lround(c.b * 255));
            EXPECT_EQ(pixelAt(got, w / 2, y), want) << "row " << y;
            EXPECT_EQ(pixelAt(got, w - 1, y), want) << "row " << y;
        }
        SDL_FreeSurface(got);
        std::filesystem::remove(out);
    }
}

// A small file may declare a picture of gigabytes. Its header is read first: past the bound it is
// not decoded at all, it counts as missing and the log says why; a picture of sane size beside it
// loads as before.
TEST(Render, APictureDeclaringAHugeSizeIsNotDecoded) {
    const auto dir = std::filesystem::temp_directory_path() / "quillora-bomb";
    std::filesystem::create_directories(dir);
    writeBlackPng(dir / "bomb.png", 20000, 20000);
    writeBlackPng(dir / "fine.png", 300, 200);
    ASSERT_LT(std::filesystem::file_size(dir / "bomb.png"), 200'000u);
    auto opts = enginetest::smallScreen(16, 16);
    opts.resources = dir;
    Engine engine(opts);

    testing::internal::CaptureStderr();
    const Point size = engine.imageSize("bomb.png");
    auto img = newImage(engine.stage(), "bomb.png", 8, 8);
    EXPECT_TRUE(engine.screenshot(dir / "out.png"));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(size.x, 0);
    EXPECT_EQ(size.y, 0);
    EXPECT_NE(log.find("bomb.png"), std::string::npos) << log;
    EXPECT_NE(log.find("20000x20000"), std::string::npos) << log;

    const Point fine = engine.imageSize("fine.png");
    EXPECT_EQ(fine.x, 300);
    EXPECT_EQ(fine.y, 200);
    std::filesystem::remove_all(dir);
}
