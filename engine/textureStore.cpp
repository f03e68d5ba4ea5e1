/*
 * Draws on one map of textures by key and one list of the same keys, newest use first, tied
 * together by the list iterator each entry holds. A request goes through texture(), which answers
 * from the map or calls the maker, shapes the surface if the renderer is a software one, and hands
 * it to store(). There room is made from the back of the list before the entry goes in. Lookups
 * that count as drawing stamp the entry with the current frame number, so setFrame() has to run
 * before a frame's first lookup for that frame's textures to be protected.
 */
#include "engine/textureStore.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "engine/renderParts.h"

namespace eng {

namespace {

constexpr size_t kMaxTextures = 768;
// 24 MiB, the floor for small frames: 1280x720 gives 6 * 1280 * 720 * 4 = 22,118,400 bytes, so the
// floor of 25,165,824 applies.
constexpr size_t kMinTextureBytes = size_t{24} << 20;

} // namespace

TextureStore::TextureStore(SDL_Renderer* sdl, bool software, bool direct, int w, int h)
    : sdl_(sdl), software_(software), direct_(direct), w_(w), h_(h) {}

TextureStore::~TextureStore() { clear(); }

void TextureStore::clear() {
    for (auto& [k, t] : textures_) release(t);
    textures_.clear();
    lru_.clear();
    texBytes_ = 0;
}

TextureStore::Tex* TextureStore::cached(const std::string& key) {
    auto it = textures_.find(key);
    if (it == textures_.end()) return nullptr;
    // Splicing moves the node without invalidating iterators, so the entry's lru stays good.
    lru_.splice(lru_.begin(), lru_, it->second.lru);
    it->second.used = frameNo_;
    return &it->second;
}

// Leaves the map, the list and the byte total to the caller.
void TextureStore::release(Tex& t) {
    if (t.tex) SDL_DestroyTexture(t.tex);
    if (t.surf) SDL_FreeSurface(t.surf);
    t.tex = nullptr;
    t.surf = nullptr;
}

bool TextureStore::makeTexture(Tex& t, SDL_Surface* s) {
    t.tex = SDL_CreateTextureFromSurface(sdl_, s);
    if (!t.tex) return false;
    SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t.tex, SDL_ScaleModeLinear);
    return true;
}

// A null surface is stored too, as an entry of zero bytes that is not ready(), so a failed make is
// not repeated at each lookup.
TextureStore::Tex* TextureStore::store(const std::string& key, SDL_Surface* s, bool give) {
    Tex t;
    if (s) {
        t.w = s->w;
        t.h = s->h;
        t.bytes = static_cast<size_t>(s->w) * static_cast<size_t>(s->h) * 4;
        if (direct()) {
            // Kept as pixels: the frame's own blend draws them (the renderer's blendSurface).
            t.surf = give && s->format->format == SDL_PIXELFORMAT_ARGB8888 ? s
                                                                            : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
            if (t.surf != s && give) SDL_FreeSurface(s);
        } else {
            makeTexture(t, s);
            if (give) SDL_FreeSurface(s);
        }
    }
    // Bounded by a few screens' worth: what the screens before this one alone used goes first,
    // and never what this frame draws.
    const size_t cap = std::max(kMinTextureBytes, 6 * static_cast<size_t>(w_) * static_cast<size_t>(h_) * 4);
    while (!lru_.empty() && (lru_.size() >= kMaxTextures || texBytes_ + t.bytes > cap)) {
        auto victim = textures_.find(lru_.back());
        // The list runs by recency, so once the oldest entry belongs to this frame the rest do as
        // well; the budget is then exceeded rather than a texture in use dropped.
        if (victim != textures_.end() && victim->second.used == frameNo_) break;
        if (victim != textures_.end()) {
            release(victim->second);
            texBytes_ -= victim->second.bytes;
            textures_.erase(victim);
        }
        lru_.pop_back();
    }
    lru_.push_front(key);
    t.lru = lru_.begin();
    t.used = frameNo_;
    texBytes_ += t.bytes;
    return &(textures_[key] = t);
}

TextureStore::Tex* TextureStore::texture(const std::string& key, const Maker& make, const int* src, int W, int H) {
    // Settles ownership: a surface newly shaped, or owned, is given to store(); a borrowed one is
    // copied.
    auto made = [&](const std::string& as, auto&& shape) -> Tex* {
        bool owned = false;
        SDL_Surface* s = make(owned);
        SDL_Surface* out = s ? shape(s) : nullptr;
        Tex* t = store(as, out, out && (out != s || owned));
        if (s && owned && out != s) SDL_FreeSurface(s);
        return t;
    };
    if (!software_ || W < 0) {
        if (Tex* t = cached(key)) return t;
        return made(key, [](SDL_Surface* s) { return s; });
    }
    // Software: the texture is the picture already at its drawn size. SDL would stretch it the
    // same way (linear, into a surface of the drawn size) at every copy, and a one to one copy
    // also draws the same pixels when a clip cuts it.
    if (!src)
        if (Tex* t = cached(key); t && t->w == W && t->h == H) return t;
    // For example, key "a" at 40x20 from the frame rect 0,0,80,40 becomes "a#40x20@0,0,80,40".
    std::string sized = key + "#" + std::to_string(W) + "x" + std::to_string(H);
    if (src) sized += std::string("@").append(std::to_string(src[0])) + "," + std::to_string(src[1]) + "," +
                      std::to_string(src[2]) + "," + std::to_string(src[3]);
    if (Tex* t = cached(sized)) return t;
    return made(sized, [&](SDL_Surface* s) -> SDL_Surface* {
        SDL_Rect sr{0, 0, s->w, s->h};
        if (src) {
            const SDL_Rect want{src[0], src[1], src[2], src[3]};
            if (!SDL_IntersectRect(&want, &sr, &sr)) return nullptr;
        }
        if (sr.x == 0 && sr.y == 0 && sr.w == s->w && sr.h == s->h && W == s->w && H == s->h) return s;
        SDL_Surface* out = newArgb(W, H);
        if (!out) return nullptr;
        if (sr.w == W && sr.h == H) {
            // With blending off the blit copies alpha unchanged.
            SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
            SDL_BlitSurface(s, &sr, out, nullptr);
            SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
        } else {
            SDL_SoftStretchLinear(s, &sr, out, nullptr);
        }
        return out;
    });
}

TextureStore::Tex* TextureStore::find(const std::string& key) {
    auto t = textures_.find(key);
    return t == textures_.end() ? nullptr : &t->second;
}

bool TextureStore::hasAtSize(const std::string& key, int W, int H) const {
    auto t = textures_.find(key);
    if (t != textures_.end() && t->second.w == W && t->second.h == H) return true;
    return textures_.count(key + "#" + std::to_string(W) + "x" + std::to_string(H)) > 0;
}

void TextureStore::touch(Tex& t) {
    lru_.splice(lru_.begin(), lru_, t.lru);
    t.used = frameNo_;
}

} // namespace eng
