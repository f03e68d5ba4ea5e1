#include <SDL.h>
#include <SDL_image.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assetCache.h"
#include "engine/renderer.h"
#include "fixture.h"

using namespace eng;

namespace {

// A folder of this process's own: tests run side by side, and two that shared a folder would read
// each other's half-written pictures.
// Each is removed when the test process ends.
std::filesystem::path scratchDir(const char* stem) {
    struct Made {
        std::vector<std::filesystem::path> dirs;
        ~Made() {
            std::error_code ec;
            for (const auto& d : dirs) std::filesystem::remove_all(d, ec);
        }
    };
    static Made made;
    std::string tmpl = (std::filesystem::temp_directory_path() / (std::string("quillora-") + stem + "-XXXXXX")).string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a scratch folder");
    return made.dirs.emplace_back(tmpl);
}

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
    const auto out = scratchDir("shapes") / "shapes.png";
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
    const auto dir = scratchDir("tint");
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
        const auto out = scratchDir("rows") / "rows.png";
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
    const auto dir = scratchDir("bomb");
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

// A picture that fails to decode on a helper thread counts as missing and leaves nothing behind
// (SDL keeps the error text in the thread's own storage; the sanitizer build sees a leak).
TEST(Render, AFailedDecodeOnAHelperIsMissing) {
    const auto dir = scratchDir("helper-decode");
    std::ofstream(dir / "broken.png", std::ios::binary) << "not a picture at all";
    {
        AssetCache cache(dir, {});
        testing::internal::CaptureStderr();
        cache.prefetch("missing.png");
        cache.prefetch("broken.png");
        while (!cache.isDecoded("missing.png") || !cache.isDecoded("broken.png")) SDL_Delay(1);
        EXPECT_EQ(cache.picture("missing.png"), nullptr);
        EXPECT_EQ(cache.picture("broken.png"), nullptr);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("missing.png"), std::string::npos) << log;
        EXPECT_NE(log.find("broken.png"), std::string::npos) << log;
    }
}

// A window lets a picture's decoded pixels go once its texture holds them. Its size and opacity
// stay known without decoding it again (each frame asks them), and a draw that needs the pixels
// (a screenshot, a texture made anew) gets them decoded again.
TEST(Render, ALetGoPictureKeepsItsSizeAndDecodesAgainWhenAsked) {
    const auto dir = scratchDir("let-go");
    writeBlackPng(dir / "pic.png", 30, 20);
    AssetCache cache(dir, {});
    ASSERT_NE(cache.picture("pic.png"), nullptr);
    const size_t held = cache.decodedBytes();
    EXPECT_GE(held, 30u * 20u * 4u);

    cache.release("pic.png");
    cache.release("missing.png");
    EXPECT_EQ(cache.decodedBytes(), 0u);
    EXPECT_TRUE(cache.hasPicture("pic.png"));
    EXPECT_TRUE(cache.isOpaque("pic.png"));
    EXPECT_EQ(cache.pictureSize("pic.png").x, 30);
    EXPECT_EQ(cache.pictureSize("pic.png").y, 20);
    EXPECT_EQ(cache.decodedBytes(), 0u) << "asking the size or opacity decoded it again";

    SDL_Surface* again = cache.picture("pic.png");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->w, 30);
    EXPECT_EQ(again->h, 20);
    EXPECT_EQ(cache.decodedBytes(), held);
    std::filesystem::remove_all(dir);
}

namespace {

// Every pixel of two screenshots, as RGB.
std::vector<Uint32> shotPixels(Engine& engine, const std::filesystem::path& file) {
    std::vector<Uint32> out;
    if (!engine.screenshot(file)) return out;
    SDL_Surface* s = IMG_Load(file.string().c_str());
    if (!s) return out;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    for (int y = 0; y < c->h; ++y)
        for (int x = 0; x < c->w; ++x) out.push_back(static_cast<Uint32*>(c->pixels)[y * c->pitch / 4 + x] & 0xFFFFFF);
    SDL_FreeSurface(c);
    SDL_FreeSurface(s);
    return out;
}

ObjPtr named(const Group& g, const std::string& name) {
    ObjPtr found;
    walk(g, [&](const DisplayObject& o) {
        if (!found && o.name == name) found = const_cast<DisplayObject&>(o).shared_from_this();
    }, false);
    return found;
}

// A small screen of every kind of object: a picture with a transparent corner, a tinted opaque
// picture, a rounded card with a stroke, a circle, a turned bar and a text.
void buildMixed(Group& stage) {
    auto bg = newRect(stage, 32, 24, 64, 48);
    bg->fill = rgb255(239, 250, 240);
    bg->name = "bg";
    auto pic = newImage(stage, "corner.png", 16, 16);
    pic->name = "pic";
    auto solid = newImage(stage, "solid.png", 48, 14);
    solid->fill = rgb255(40, 90, 200);
    solid->name = "solid";
    auto card = newRoundedRect(stage, 40, 34, 30, 20, 6);
    card->fill = rgb255(149, 41, 56);
    card->strokeWidth = 2;
    card->name = "card";
    auto dot = newCircle(stage, 14, 38, 7);
    dot->fill = rgb255(205, 55, 100);
    dot->name = "dot";
    auto bar = newRect(stage, 50, 10, 20, 4);
    bar->fill = {0, 0, 0, 1};
    bar->rotation = 20;
    bar->name = "bar";
    auto label = newText(stage, {.text = "Ab", .size = 12, .x = 20, .y = 30});
    label->name = "label";
}

std::filesystem::path pictureFolder() {
    const auto dir = scratchDir("kept-frame");
    SDL_Surface* corner = SDL_CreateRGBSurfaceWithFormat(0, 10, 10, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(corner, nullptr, 0xFFFFC040);
    const SDL_Rect hole{0, 0, 4, 4};
    SDL_FillRect(corner, &hole, 0x00000000);
    IMG_SavePNG(corner, (dir / "corner.png").string().c_str());
    SDL_FreeSurface(corner);
    SDL_Surface* solid = SDL_CreateRGBSurfaceWithFormat(0, 12, 12, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(solid, nullptr, 0xFFFFFFFF);
    IMG_SavePNG(solid, (dir / "solid.png").string().c_str());
    SDL_FreeSurface(solid);
    return dir;
}

} // namespace

// A frame drawn over the kept one, after one change, has exactly the pixels of a first frame of
// the changed screen; also after a run of changes, each over the last.
TEST(Render, AKeptFrameRedrawsExactlyWhatChanged) {
    const auto dir = pictureFolder();
    struct Step {
        const char* what;
        std::function<void(Group&)> change;
    };
    const Step steps[] = {
        {"nothing", [](Group&) {}},
        {"a picture's tint", [](Group& s) { named(s, "solid")->fill = rgb255(200, 30, 30); }},
        {"a move", [](Group& s) { named(s, "dot")->x += 5.5f; }},
        {"a half-transparent picture", [](Group& s) { named(s, "pic")->alpha = 0.4f; }},
        {"a turn", [](Group& s) { named(s, "bar")->rotation = 75; }},
        {"a text", [](Group& s) { std::static_pointer_cast<Text>(named(s, "label"))->setText("Xyz"); }},
        {"a scale", [](Group& s) { named(s, "card")->xScale = 1.3f; }},
        {"the order", [](Group& s) { named(s, "dot")->toFront(); }},
        {"a removal", [](Group& s) { named(s, "solid")->removeSelf(); }},
        {"hidden", [](Group& s) { named(s, "card")->isVisible = false; }},
        {"a new cover", [](Group& s) { newRect(s, 20, 20, 30, 30)->fill = rgb255(10, 20, 30); }},
    };
    auto opts = enginetest::smallScreen(64, 48);
    opts.resources = dir;
    Engine kept(opts);
    buildMixed(kept.stage());
    shotPixels(kept, dir / "first.png");
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(steps[i].what);
        steps[i].change(kept.stage());
        const auto got = shotPixels(kept, dir / "kept.png");
        Engine fresh(opts);
        buildMixed(fresh.stage());
        for (size_t j = 0; j <= i; ++j) steps[j].change(fresh.stage());
        const auto want = shotPixels(fresh, dir / "fresh.png");
        ASSERT_EQ(got.size(), want.size());
        size_t off = 0;
        for (size_t p = 0; p < got.size(); ++p) off += got[p] != want[p];
        EXPECT_EQ(off, 0u);
    }
}

// An object wholly under an opaque one is not drawn; one that shows anywhere is.
TEST(Render, OnlyWhatAnOpaqueCoverHidesIsSkipped) {
    const auto dir = pictureFolder();
    struct Case {
        const char* what;
        std::function<void(Group&)> cover;
        bool hidden;
        Uint32 centre;  // the pixel at the covered object's centre
    };
    const Case cases[] = {
        {"an opaque rect over it", [](Group& s) { newRect(s, 20, 20, 24, 24)->fill = rgb255(0, 0, 255); }, true, 0x0000FF},
        {"an opaque picture over it", [](Group& s) { newImage(s, "solid.png", 20, 20, 24, 24); }, true, 0xFFFFFF},
        {"a rect over part of it",
         [](Group& s) { newRect(s, 26, 20, 12, 24)->fill = rgb255(0, 0, 255); }, false, 0x0000FF},
        {"a translucent rect",
         [](Group& s) {
             auto r = newRect(s, 20, 20, 24, 24);
             r->fill = rgb255(0, 0, 255);
             r->alpha = 0.5f;
         },
         false, 0x80007F},
        {"a rect of a translucent colour",
         [](Group& s) { newRect(s, 20, 20, 24, 24)->fill = rgb255(0, 0, 255, 0.5f); }, false, 0x80007F},
        {"a turned rect",
         [](Group& s) {
             auto r = newRect(s, 20, 20, 24, 24);
             r->fill = rgb255(0, 0, 255);
             r->rotation = 30;
         },
         false, 0x0000FF},
        {"a picture with a hole", [](Group& s) { newImage(s, "corner.png", 20, 20, 24, 24); }, false, 0xFFC040},
        {"a rect clipped to a window",
         [](Group& s) {
             auto g = newGroup(s);
             g->clip = Bounds{20, 0, 40, 40};
             newRect(*g, 20, 20, 24, 24)->fill = rgb255(0, 0, 255);
         },
         false, 0x0000FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto opts = enginetest::smallScreen(40, 40);
        opts.resources = dir;
        Engine engine(opts);
        auto under = newRect(engine.stage(), 20, 20, 16, 16);
        under->fill = rgb255(255, 0, 0);
        c.cover(engine.stage());
        const auto px = shotPixels(engine, dir / "cover.png");
        ASSERT_EQ(px.size(), 1600u);
        EXPECT_EQ(engine.renderer().lastFrame().culled, c.hidden ? 1 : 0);
        const Uint32 centre = px[20 * 40 + 20];
        for (int s = 0; s < 24; s += 8)
            EXPECT_NEAR(int((centre >> s) & 255), int((c.centre >> s) & 255), 1) << std::hex << centre;
        // Where a cover that leaves the object's left part does not reach, the object shows.
        const std::string what = c.what;
        if (what == "a rect over part of it" || what == "a rect clipped to a window") {
            EXPECT_EQ(px[20 * 40 + 13], 0xFF0000u);
        }
    }
}

// An object that changes frame after frame is drawn over a kept copy of what lies under it; every
// frame still has exactly the pixels of a first frame of the same screen, also when something
// under it, or over it, changes meanwhile.
TEST(Render, AnAnimationOverAKeptCopyOfWhatLiesUnderItDrawsAsAFreshFrame) {
    const auto dir = pictureFolder();
    auto glow = [](Group& s) { return named(s, "glow"); };
    struct Case {
        const char* what;
        std::function<void(Group&, int)> at;  // the screen at frame f
    };
    const Case cases[] = {
        {"a fading disc", [&](Group& s, int f) { glow(s)->alpha = 0.6f - 0.04f * f; }},
        {"a pulsing card",
         [](Group& s, int f) { named(s, "card")->xScale = named(s, "card")->yScale = 1.f + 0.03f * float(f % 5); }},
        {"a fade while a picture under it changes",
         [&](Group& s, int f) {
             glow(s)->alpha = 0.6f - 0.04f * f;
             if (f >= 6) named(s, "solid")->fill = rgb255(200, 30, 30);
         }},
        {"a fade while the text over it changes",
         [&](Group& s, int f) {
             glow(s)->alpha = 0.6f - 0.04f * f;
             if (f >= 6) std::static_pointer_cast<Text>(named(s, "label"))->setText("Q" + std::to_string(f));
         }},
        {"a fade that moves", [&](Group& s, int f) {
             glow(s)->alpha = 0.6f - 0.04f * f;
             if (f >= 7) glow(s)->x = 30.f + float(f);
         }},
    };
    auto build = [](Group& s) {
        buildMixed(s);
        auto disc = newCircle(s, 40, 20, 14);
        disc->fill = {1, 1, 1, 1};
        disc->name = "glow";
        named(s, "label")->toFront();
    };
    // A screen large enough that a copy of the disc's box is worth keeping.
    auto opts = enginetest::smallScreen(128, 96);
    opts.resources = dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine kept(opts);
        build(kept.stage());
        int fromCopy = 0;
        for (int f = 0; f < 12; ++f) {
            SCOPED_TRACE(f);
            c.at(kept.stage(), f);
            const auto got = shotPixels(kept, dir / "kept.png");
            fromCopy += kept.renderer().lastFrame().fromSnapshot;
            Engine fresh(opts);
            build(fresh.stage());
            c.at(fresh.stage(), f);
            const auto want = shotPixels(fresh, dir / "fresh.png");
            ASSERT_EQ(got.size(), want.size());
            size_t off = 0;
            for (size_t p = 0; p < got.size(); ++p) off += got[p] != want[p];
            ASSERT_EQ(off, 0u);
        }
        EXPECT_GT(fromCopy, 0) << "no frame started from the kept copy";
    }
}

// A picture's pixels over what lies under it: its colour times its tint, its alpha times the
// object's, blended over the frame (within a step of rounding).
TEST(Render, APictureBlendsByItsAlphaTintAndFade) {
    const auto dir = scratchDir("blend");
    struct Case {
        const char* what;
        Uint32 pixel;  // ARGB of the picture
        Color tint;
        float alpha;
    };
    const Case cases[] = {
        {"opaque, as drawn", 0xFF3080C0, {1, 1, 1, 1}, 1},
        {"half transparent", 0x803080C0, {1, 1, 1, 1}, 1},
        {"faded", 0xFF3080C0, {1, 1, 1, 1}, 0.3f},
        {"tinted", 0xFF3080C0, rgb255(200, 100, 50), 1},
        {"white, tinted and faded", 0xC0FFFFFF, rgb255(149, 41, 56), 0.6f},
        {"a tint with its own alpha", 0xFFFFFFFF, rgb255(10, 250, 90, 0.5f), 1},
        {"clear", 0x00FFFFFF, {1, 1, 1, 1}, 1},
    };
    const Color under = rgb255(20, 200, 120);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SDL_Surface* pic = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(pic, nullptr, c.pixel);
        ASSERT_EQ(IMG_SavePNG(pic, (dir / "pic.png").string().c_str()), 0);
        SDL_FreeSurface(pic);
        auto opts = enginetest::smallScreen(16, 16);
        opts.resources = dir;
        Engine engine(opts);
        newRect(engine.stage(), 8, 8, 16, 16)->fill = under;
        auto img = newImage(engine.stage(), "pic.png", 8, 8, 8, 8);
        img->fill = c.tint;
        img->alpha = c.alpha;
        const auto px = shotPixels(engine, dir / "out.png");
        ASSERT_EQ(px.size(), 256u);
        const double a = ((c.pixel >> 24) / 255.0) * c.alpha * c.tint.a;
        const double src[3] = {((c.pixel >> 16) & 255) * c.tint.r, ((c.pixel >> 8) & 255) * c.tint.g,
                               (c.pixel & 255) * c.tint.b};
        const double dst[3] = {under.r * 255, under.g * 255, under.b * 255};
        const Uint32 got = px[8 * 16 + 8];
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(double((got >> (16 - 8 * ch)) & 255), src[ch] * a + dst[ch] * (1 - a), 1.5) << "channel " << ch;
    }
}
