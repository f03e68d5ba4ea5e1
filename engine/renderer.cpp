#include "engine/renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/clock.h"

namespace eng {

namespace {

constexpr size_t kMaxTextures = 768;
const char* kFallbackFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

Uint8 to8(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

SDL_Surface* newArgb(int w, int h) {
    return SDL_CreateRGBSurfaceWithFormat(0, std::max(1, w), std::max(1, h), 32, SDL_PIXELFORMAT_ARGB8888);
}

// Signed distance from p (relative to the centre) to a rounded box of half size (hx, hy) and radius r.
float roundedBoxDistance(float px, float py, float hx, float hy, float r) {
    const float qx = std::fabs(px) - (hx - r), qy = std::fabs(py) - (hy - r);
    const float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;
}

// An anti-aliased white coverage mask of a rounded box (a circle when r = half the size), with `pad`
// pixels round it for a stroke centred on the edge. `ring` draws the stroke, otherwise the fill.
SDL_Surface* makeMask(int w, int h, float r, float strokeW, int pad, bool ring) {
    SDL_Surface* s = newArgb(w + 2 * pad, h + 2 * pad);
    if (!s) return nullptr;
    const float hx = w / 2.f, hy = h / 2.f;
    r = std::clamp(r, 0.f, std::min(hx, hy));
    const float cx = s->w / 2.f, cy = s->h / 2.f;
    auto* px = static_cast<Uint32*>(s->pixels);
    for (int y = 0; y < s->h; ++y) {
        for (int x = 0; x < s->w; ++x) {
            const float d = roundedBoxDistance(x + 0.5f - cx, y + 0.5f - cy, hx, hy, r);
            const float cover = ring ? std::clamp(0.5f - (std::fabs(d) - strokeW / 2.f), 0.f, 1.f)
                                     : std::clamp(0.5f - d, 0.f, 1.f);
            px[y * (s->pitch / 4) + x] = (static_cast<Uint32>(cover * 255.f + 0.5f) << 24) | 0x00FFFFFFu;
        }
    }
    return s;
}

// A small file can declare a picture of gigabytes, and the decoder allocates what it declares.
// Far above any picture of the game (the widest sprite sheet is under 5000 pixels across).
constexpr std::uint32_t kMaxPictureSide = 16384;
constexpr std::uint64_t kMaxPicturePixels = std::uint64_t{1} << 25;

// The width and height a PNG file declares in its header, read without decoding; false for a file
// that is not a PNG or too short to say.
bool pngDeclaredSize(const std::string& file, std::uint32_t& w, std::uint32_t& h) {
    unsigned char head[24];
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return false;
    const bool got = std::fread(head, 1, sizeof head, f) == sizeof head;
    std::fclose(f);
    static const unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!got || std::memcmp(head, kSignature, sizeof kSignature) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) return false;
    auto be32 = [&](int at) {
        return std::uint32_t(head[at]) << 24 | std::uint32_t(head[at + 1]) << 16 | std::uint32_t(head[at + 2]) << 8 | head[at + 3];
    };
    w = be32(16);
    h = be32(20);
    return true;
}

} // namespace

// ---- AssetCache ----

AssetCache::AssetCache(std::filesystem::path resources,
                       std::function<std::filesystem::path(const std::string&)> resolver,
                       std::function<float(const std::string&)> scale)
    : resources_(std::move(resources)), resolver_(std::move(resolver)), scale_(std::move(scale)) {
    if (!TTF_WasInit()) TTF_Init();
}

AssetCache::~AssetCache() {
    for (auto& [k, s] : pictures_)
        if (s) SDL_FreeSurface(s);
    for (auto& [k, f] : fonts_)
        if (f) TTF_CloseFont(f);
}

SDL_Surface* AssetCache::picture(const std::string& path) {
    auto it = pictures_.find(path);
    if (it != pictures_.end()) return it->second;
    const auto file = (resources_ / path).string();
    std::uint32_t w = 0, h = 0;
    if (pngDeclaredSize(file, w, h) &&
        (w > kMaxPictureSide || h > kMaxPictureSide || std::uint64_t{w} * h > kMaxPicturePixels)) {
        std::fprintf(stderr, "image: \"%s\" declares %ux%u pixels, too large to load\n", path.c_str(), unsigned(w), unsigned(h));
        pictures_[path] = nullptr;
        return nullptr;
    }
    SDL_Surface* s = IMG_Load(file.c_str());
    if (!s) std::fprintf(stderr, "image: cannot load \"%s\": %s\n", path.c_str(), IMG_GetError());
    else {
        SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(s);
        s = conv;
    }
    pictures_[path] = s;
    return s;
}

std::filesystem::path AssetCache::fontFile(const std::string& name) const {
    if (resolver_) {
        auto p = resolver_(name);
        std::error_code ec;
        if (!p.empty() && std::filesystem::exists(p, ec)) return p;
    }
    return kFallbackFont;
}

TTF_Font* AssetCache::font(const std::string& name, int px) {
    if (scale_) px = static_cast<int>(std::lround(px * scale_(name)));
    px = std::clamp(px, 1, 1000);
    const std::string key = name + "@" + std::to_string(px);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(fontFile(name).string().c_str(), px);
    if (!f) {
        std::fprintf(stderr, "font: cannot open \"%s\": %s\n", name.c_str(), TTF_GetError());
        f = TTF_OpenFont(kFallbackFont, px);
    }
    fonts_[key] = f;
    return f;
}

Point AssetCache::measureText(const std::string& fontName, float size, const std::string& text, float boxWidth) {
    const int px = static_cast<int>(std::lround(size));
    const std::string key = fontName + "@" + std::to_string(px) + "/" + std::to_string(static_cast<int>(boxWidth)) +
                            "/" + text;
    if (auto it = measures_.find(key); it != measures_.end()) return it->second;
    TTF_Font* f = font(fontName, px);
    Point out{0, 0};
    if (f) {
        if (boxWidth <= 0 && text.find('\n') == std::string::npos) {
            int w = 0, h = 0;
            if (!text.empty()) TTF_SizeUTF8(f, text.c_str(), &w, &h);
            out = {static_cast<float>(w), static_cast<float>(text.empty() ? TTF_FontHeight(f) : h)};
        } else if (SDL_Surface* s = renderText(fontName, px, text, static_cast<int>(boxWidth), Align::Left)) {
            out = {static_cast<float>(s->w), static_cast<float>(s->h)};
            SDL_FreeSurface(s);
        } else {
            out = {0, static_cast<float>(TTF_FontHeight(f))};
        }
    }
    if (measures_.size() > 4096) measures_.clear();
    measures_[key] = out;
    return out;
}

SDL_Surface* AssetCache::renderText(const std::string& fontName, int px, const std::string& text, int wrapWidth,
                                    Align align) {
    if (text.empty()) return nullptr;
    TTF_Font* f = font(fontName, px);
    if (!f) return nullptr;
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* s = nullptr;
    if (wrapWidth > 0 || text.find('\n') != std::string::npos) {
        TTF_SetFontWrappedAlign(f, align == Align::Center  ? TTF_WRAPPED_ALIGN_CENTER
                                   : align == Align::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                           : TTF_WRAPPED_ALIGN_LEFT);
        s = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white, static_cast<Uint32>(std::max(0, wrapWidth)));
    } else {
        s = TTF_RenderUTF8_Blended(f, text.c_str(), white);
    }
    if (!s) return nullptr;
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    return conv;
}

// ---- Renderer ----

Renderer::Renderer(SDL_Renderer* r, SDL_Surface* target, int w, int h, AssetCache& a, bool owns)
    : sdl_(r), target_(target), w_(w), h_(h), assets_(a), owns_(owns) {}

std::unique_ptr<Renderer> Renderer::offscreen(int width, int height, AssetCache& assets) {
    SDL_Surface* s = newArgb(width, height);
    if (!s) return nullptr;
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
    if (!r) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    return std::unique_ptr<Renderer>(new Renderer(r, s, width, height, assets, true));
}

std::unique_ptr<Renderer> Renderer::window(SDL_Window* win, int width, int height, AssetCache& assets) {
    SDL_Renderer* r = SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!r) r = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
    if (!r) return nullptr;
    SDL_RenderSetLogicalSize(r, width, height);
    return std::unique_ptr<Renderer>(new Renderer(r, nullptr, width, height, assets, true));
}

Renderer::~Renderer() {
    for (auto& [k, t] : textures_)
        if (t.tex) SDL_DestroyTexture(t.tex);
    if (owns_ && sdl_) SDL_DestroyRenderer(sdl_);
    if (target_) SDL_FreeSurface(target_);
}

Renderer::Tex* Renderer::cached(const std::string& key) {
    auto it = textures_.find(key);
    if (it == textures_.end()) return nullptr;
    lru_.splice(lru_.begin(), lru_, it->second.lru);
    return &it->second;
}

Renderer::Tex* Renderer::store(const std::string& key, SDL_Surface* s) {
    Tex t;
    if (s) {
        t.tex = SDL_CreateTextureFromSurface(sdl_, s);
        t.w = s->w;
        t.h = s->h;
        if (t.tex) {
            SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(t.tex, SDL_ScaleModeLinear);
        }
    }
    while (lru_.size() >= kMaxTextures) {
        auto victim = textures_.find(lru_.back());
        if (victim != textures_.end()) {
            if (victim->second.tex) SDL_DestroyTexture(victim->second.tex);
            textures_.erase(victim);
        }
        lru_.pop_back();
    }
    lru_.push_front(key);
    t.lru = lru_.begin();
    return &(textures_[key] = t);
}

Renderer::Tex* Renderer::pictureTex(const std::string& path) {
    const std::string key = "pic:" + path;
    if (Tex* t = cached(key)) return t;
    return store(key, assets_.picture(path)); // the cache keeps the surface
}

void Renderer::drawFrame(std::initializer_list<const Group*> layers, const Clock& clock) {
    clock_ = &clock;
    SDL_RenderSetClipRect(sdl_, nullptr);
    clips_.clear();
    SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
    SDL_RenderClear(sdl_);
    for (const Group* g : layers)
        if (g) drawObject(*g, Xform{}, 1.f);
}

void Renderer::present() { SDL_RenderPresent(sdl_); }

namespace {

void putBigEndian(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xff));
}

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
    if (y0 > 0) rgbRow(y0 - 1, prev);
    for (int y = y0; y < y1; ++y) {
        rgbRow(y, cur);
        char* o = raw.data() + static_cast<std::size_t>(y - y0) * rowBytes;
        o[0] = 2;  // Up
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
    const int rc = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    band.ok = last ? rc == Z_STREAM_END : rc == Z_OK && z.avail_in == 0;
    band.deflated.resize(z.total_out);
    deflateEnd(&z);
}

// Writes an ARGB8888 surface as an RGB PNG. A 1080 x 1920 shot took hundreds of milliseconds through
// a converted copy and the library's default compression; bands of rows are now filtered and
// deflated on a few threads at fast settings.
bool writeArgbPng(const SDL_Surface& s, const std::filesystem::path& file) {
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
    if (std::fclose(f) != 0 || !ok) {
        std::error_code ec;
        std::filesystem::remove(file, ec);
        return false;
    }
    return true;
}

} // namespace

bool Renderer::savePng(const std::filesystem::path& file) {
    SDL_Surface* shot = nullptr;
    if (target_) shot = target_;
    else {
        shot = newArgb(w_, h_);
        if (!shot) return false;
        SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch);
    }
    // The frame is opaque; it is written without the alpha channel's leftovers.
    const bool locked = SDL_MUSTLOCK(shot) ? SDL_LockSurface(shot) == 0 : true;
    const bool ok = locked && shot->format->format == SDL_PIXELFORMAT_ARGB8888 && writeArgbPng(*shot, file);
    if (locked && SDL_MUSTLOCK(shot)) SDL_UnlockSurface(shot);
    if (shot != target_) SDL_FreeSurface(shot);
    return ok;
}

void Renderer::drawObject(const DisplayObject& o, const Xform& parent, float parentAlpha) {
    if (!o.isVisible || o.alpha <= 0.f) return;
    const Xform w = parent.child(o.x, o.y, o.xScale, o.yScale, o.rotation);
    const float a = parentAlpha * o.alpha;
    if (a <= 0.002f) return;
    switch (o.kind()) {
    case Kind::Group:
    case Kind::Scroll: {
        const auto& g = static_cast<const Group&>(o);
        bool pushed = false;
        if (auto gc = g.clipRect()) {
            ClipRect c{static_cast<int>(std::floor(gc->xMin)), static_cast<int>(std::floor(gc->yMin)),
                       static_cast<int>(std::ceil(gc->width())), static_cast<int>(std::ceil(gc->height()))};
            if (!clips_.empty()) {
                const ClipRect& p = clips_.back();
                const int x0 = std::max(c.x, p.x), y0 = std::max(c.y, p.y);
                const int x1 = std::min(c.x + c.w, p.x + p.w), y1 = std::min(c.y + c.h, p.y + p.h);
                c = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
            }
            clips_.push_back(c);
            const SDL_Rect r{c.x, c.y, c.w, c.h};
            SDL_RenderSetClipRect(sdl_, &r);
            pushed = true;
        }
        for (const auto& c : g.children()) drawObject(*c, w, a);
        if (pushed) {
            clips_.pop_back();
            if (clips_.empty()) SDL_RenderSetClipRect(sdl_, nullptr);
            else {
                const ClipRect& c = clips_.back();
                const SDL_Rect r{c.x, c.y, c.w, c.h};
                SDL_RenderSetClipRect(sdl_, &r);
            }
        }
        return;
    }
    case Kind::Rect:
    case Kind::Circle: drawShape(o, w, a); return;
    case Kind::Image: {
        const auto& img = static_cast<const Image&>(o);
        if (Tex* t = pictureTex(img.path()); t && t->tex)
            drawTextured(t->tex, t->w, t->h, nullptr, o.width(), o.height(), o, w, o.fill, a);
        return;
    }
    case Kind::Sprite: {
        const auto& sp = static_cast<const Sprite&>(o);
        if (Tex* t = pictureTex(sp.path()); t && t->tex) {
            const int frame = sp.frameAt(clock_ ? clock_->nowMs() : 0);
            const int src[4] = {frame * sp.frameEdge(), 0, sp.frameEdge(), std::min(sp.frameEdge(), t->h)};
            drawTextured(t->tex, t->w, t->h, src, o.width(), o.height(), o, w, o.fill, a);
        }
        return;
    }
    case Kind::Text: {
        const auto& tx = static_cast<const Text&>(o);
        if (tx.text().empty()) return;
        const int px = static_cast<int>(std::lround(tx.fontSize()));
        const int wrap = static_cast<int>(tx.boxWidth());
        const std::string key = "txt:" + tx.font() + "@" + std::to_string(px) + "/" + std::to_string(wrap) + "/" +
                                std::to_string(static_cast<int>(tx.align())) + "/" + tx.text();
        Tex* t = cached(key);
        if (!t) {
            SDL_Surface* surf = assets_.renderText(tx.font(), px, tx.text(), wrap, tx.align());
            t = store(key, surf);
            if (surf) SDL_FreeSurface(surf);
        }
        if (t->tex) {
            float offX = 0;
            if (tx.align() == Align::Center) offX = (o.width() - static_cast<float>(t->w)) / 2.f;
            else if (tx.align() == Align::Right) offX = o.width() - static_cast<float>(t->w);
            drawTextured(t->tex, t->w, t->h, nullptr, static_cast<float>(t->w), static_cast<float>(t->h), o, w, o.fill,
                         a, offX, 0);
        }
        return;
    }
    }
}

void Renderer::drawTextured(SDL_Texture* t, int tw, int th, const int* src, float boxW, float boxH,
                            const DisplayObject& o, const Xform& w, Color tint, float alpha, float offX, float offY) {
    (void)tw;
    (void)th;
    const Point origin = o.boxOrigin();
    const float lx = origin.x + offX, ly = origin.y + offY;
    const float dw = boxW * std::fabs(w.sx), dh = boxH * std::fabs(w.sy);
    if (dw < 0.05f || dh < 0.05f) return;
    // Place the box so that the object's own origin sits at the world position, then rotate round it.
    const float ox = lx * w.sx, oy = ly * w.sy;
    SDL_FRect dst{w.tx + std::min(ox, ox + boxW * w.sx), w.ty + std::min(oy, oy + boxH * w.sy), dw, dh};
    SDL_FPoint centre{w.tx - dst.x, w.ty - dst.y};
    int flip = SDL_FLIP_NONE;
    if (w.sx < 0) flip |= SDL_FLIP_HORIZONTAL;
    if (w.sy < 0) flip |= SDL_FLIP_VERTICAL;
    SDL_SetTextureColorMod(t, to8(tint.r), to8(tint.g), to8(tint.b));
    SDL_SetTextureAlphaMod(t, to8(alpha * tint.a));
    SDL_Rect srcRect;
    if (src) srcRect = {src[0], src[1], src[2], src[3]};
    SDL_RenderCopyExF(sdl_, t, src ? &srcRect : nullptr, &dst, w.rot, &centre, static_cast<SDL_RendererFlip>(flip));
}

void Renderer::drawShape(const DisplayObject& o, const Xform& w, float alpha) {
    const bool isCircle = o.kind() == Kind::Circle;
    const std::string& fillImage =
        isCircle ? static_cast<const Circle&>(o).fillImage : static_cast<const Rect&>(o).fillImage;
    const float radius = isCircle ? static_cast<const Circle&>(o).radius()
                                  : static_cast<const Rect&>(o).cornerRadius;
    const float sw = o.strokeWidth;
    const bool plain = !isCircle && radius <= 0 && fillImage.empty() && std::fmod(std::fabs(w.rot), 360.f) == 0.f;

    if (plain) {
        const Point org = o.boxOrigin();
        const float x0 = w.tx + org.x * w.sx, y0 = w.ty + org.y * w.sy;
        const float x1 = x0 + o.width() * w.sx, y1 = y0 + o.height() * w.sy;
        const SDL_FRect r{std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
        SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
        if (o.fill.a * alpha > 0.002f) {
            SDL_SetRenderDrawColor(sdl_, to8(o.fill.r), to8(o.fill.g), to8(o.fill.b), to8(o.fill.a * alpha));
            SDL_RenderFillRectF(sdl_, &r);
        }
        if (sw > 0 && o.stroke.a * alpha > 0.002f) {
            const float h = sw * std::fabs(w.sx) / 2;
            SDL_SetRenderDrawColor(sdl_, to8(o.stroke.r), to8(o.stroke.g), to8(o.stroke.b), to8(o.stroke.a * alpha));
            // Whole pixels shared by neighbouring edges: rounded separately they can leave a seam.
            auto px = [](float v) { return static_cast<int>(std::lround(v)); };
            const int ox0 = px(r.x - h), ox1 = px(r.x + r.w + h), ix0 = px(r.x + h), ix1 = px(r.x + r.w - h);
            const int oy0 = px(r.y - h), oy1 = px(r.y + r.h + h), iy0 = px(r.y + h), iy1 = px(r.y + r.h - h);
            const SDL_Rect edges[4] = {{ox0, oy0, ox1 - ox0, iy0 - oy0},
                                       {ox0, iy1, ox1 - ox0, oy1 - iy1},
                                       {ox0, iy0, ix0 - ox0, iy1 - iy0},
                                       {ix1, iy0, ox1 - ix1, iy1 - iy0}};
            SDL_RenderFillRects(sdl_, edges, 4);
        }
        return;
    }

    // Masks are made at the size the shape covers on screen, so edges stay crisp.
    const float scale = std::max(std::fabs(w.sx), std::fabs(w.sy));
    const int pw = std::max(1, static_cast<int>(std::lround(o.width() * std::fabs(w.sx))));
    const int ph = std::max(1, static_cast<int>(std::lround(o.height() * std::fabs(w.sy))));
    const int pr = static_cast<int>(std::lround(isCircle ? std::min(pw, ph) / 2.f : radius * scale));
    const int psw = static_cast<int>(std::lround(sw * scale));
    const int pad = psw / 2 + 1;
    const float padLocalX = pad / std::max(0.0001f, std::fabs(w.sx)), padLocalY = pad / std::max(0.0001f, std::fabs(w.sy));
    const std::string dims = std::to_string(pw) + "x" + std::to_string(ph) + "r" + std::to_string(pr) + "s" +
                             std::to_string(psw);

    auto drawMaskTex = [&](Tex* t, Color c) {
        if (!t || !t->tex) return;
        drawTextured(t->tex, t->w, t->h, nullptr, o.width() + 2 * padLocalX, o.height() + 2 * padLocalY, o, w, c,
                     alpha, -padLocalX, -padLocalY);
    };

    if (!fillImage.empty()) {
        const std::string key = "fillimg:" + fillImage + ":" + dims;
        Tex* t = cached(key);
        if (!t) {
            SDL_Surface* masked = nullptr;
            if (SDL_Surface* pic = assets_.picture(fillImage)) {
                masked = makeMask(pw, ph, static_cast<float>(pr), 0, pad, false);
                SDL_Surface* scaled = newArgb(pw, ph);
                if (masked && scaled) {
                    SDL_SoftStretchLinear(pic, nullptr, scaled, nullptr);
                    auto* m = static_cast<Uint32*>(masked->pixels);
                    auto* sp = static_cast<Uint32*>(scaled->pixels);
                    for (int y = 0; y < ph; ++y)
                        for (int x = 0; x < pw; ++x) {
                            Uint32& dst = m[(y + pad) * (masked->pitch / 4) + x + pad];
                            const Uint32 src = sp[y * (scaled->pitch / 4) + x];
                            const Uint32 aMask = dst >> 24, aPic = src >> 24;
                            dst = ((aMask * aPic / 255) << 24) | (src & 0x00FFFFFFu);
                        }
                }
                if (scaled) SDL_FreeSurface(scaled);
            }
            t = store(key, masked);
            if (masked) SDL_FreeSurface(masked);
        }
        drawMaskTex(t, o.fill);
    } else if (o.fill.a * alpha > 0.002f) {
        const std::string key = "fill:" + dims;
        Tex* t = cached(key);
        if (!t) {
            SDL_Surface* s = makeMask(pw, ph, static_cast<float>(pr), 0, pad, false);
            t = store(key, s);
            if (s) SDL_FreeSurface(s);
        }
        drawMaskTex(t, o.fill);
    }
    if (psw > 0 && o.stroke.a * alpha > 0.002f) {
        const std::string key = "ring:" + dims;
        Tex* t = cached(key);
        if (!t) {
            SDL_Surface* s = makeMask(pw, ph, static_cast<float>(pr), static_cast<float>(psw), pad, true);
            t = store(key, s);
            if (s) SDL_FreeSurface(s);
        }
        drawMaskTex(t, o.stroke);
    }
}

} // namespace eng
