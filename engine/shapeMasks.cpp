#include "engine/shapeMasks.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/assetCache.h"
#include "engine/renderParts.h"

namespace eng {

namespace {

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
    const int stride = s->pitch / 4;
    // Between the corners' arcs a pixel is wholly inside the fill, or wholly clear of the ring.
    const bool flatInside = ring ? r >= strokeW / 2.f + 0.5f : r >= 0.5f;
    const Uint32 inside = ring ? 0x00FFFFFFu : 0xFFFFFFFFu;
    // The mask mirrors about both centre lines (the offsets from the centre are whole or half
    // pixels, exact in float): one quarter is worked out and copied to the other three.
    const int halfW = (s->w + 1) / 2, halfH = (s->h + 1) / 2;
    for (int y = 0; y < halfH; ++y) {
        Uint32* row = px + y * stride;
        const float py = y + 0.5f - cy;
        const bool rowInside = std::fabs(py) - (hy - r) <= 0.f;
        for (int x = 0; x < halfW; ++x) {
            const float pxOff = x + 0.5f - cx;
            if (flatInside && rowInside && std::fabs(pxOff) - (hx - r) <= 0.f) {
                row[x] = inside;
                continue;
            }
            const float d = roundedBoxDistance(pxOff, py, hx, hy, r);
            const float cover = ring ? std::clamp(0.5f - (std::fabs(d) - strokeW / 2.f), 0.f, 1.f)
                                     : std::clamp(0.5f - d, 0.f, 1.f);
            row[x] = (static_cast<Uint32>(cover * 255.f + 0.5f) << 24) | 0x00FFFFFFu;
        }
        for (int x = halfW; x < s->w; ++x) row[x] = row[s->w - 1 - x];
    }
    for (int y = halfH; y < s->h; ++y)
        std::memcpy(px + y * stride, px + (s->h - 1 - y) * stride, static_cast<size_t>(s->w) * 4);
    return s;
}

} // namespace

ShapeLook shapeLook(const DisplayObject& o) {
    if (o.kind() == Kind::Circle) {
        const auto& c = static_cast<const Circle&>(o);
        return {true, c.fillImage, c.radius()};
    }
    const auto& r = static_cast<const Rect&>(o);
    return {false, r.fillImage, r.cornerRadius};
}

ShapeDims shapeDims(const DisplayObject& o, const Xform& w, bool isCircle, float radius) {
    ShapeDims d;
    const float scale = std::max(std::fabs(w.sx), std::fabs(w.sy));
    d.pw = std::max(1, static_cast<int>(std::lround(o.width() * std::fabs(w.sx))));
    d.ph = std::max(1, static_cast<int>(std::lround(o.height() * std::fabs(w.sy))));
    d.pr = static_cast<int>(std::lround(isCircle ? std::min(d.pw, d.ph) / 2.f : radius * scale));
    d.psw = static_cast<int>(std::lround(o.strokeWidth * scale));
    d.pad = d.psw / 2 + 1;
    d.padLocalX = d.pad / std::max(0.0001f, std::fabs(w.sx));
    d.padLocalY = d.pad / std::max(0.0001f, std::fabs(w.sy));
    d.dims = std::to_string(d.pw) + "x" + std::to_string(d.ph) + "r" + std::to_string(d.pr) + "s" + std::to_string(d.psw);
    return d;
}

ShapeMasks::ShapeMasks(AssetCache& assets, TextureStore& textures, bool software, bool direct)
    : assets_(assets), textures_(textures), software_(software), direct_(direct) {}

ShapeMasks::~ShapeMasks() { dropPremade(); }

TextureStore::Tex* ShapeMasks::animatedMask(const DrawItem& it, const MaskSpec& m, const ShapeDims& d, bool dryRun) {
    // A shape that changes size frame after frame (a pulse, a swell) would get a new mask at
    // every size it passes through. In a window its first mask is stretched instead while it
    // changes: the GPU draws it smoothly, and one mask is kept rather than dozens.
    if (software_ || direct() || dryRun) return nullptr;
    MaskUse& use = maskUse_[it.o][m.kind];
    Tex* near = stretchable(it, m, d);
    if (!use.asked.empty() && use.asked != m.key) use.changed = frameNo_;
    use.asked = m.key;
    use.seen = frameNo_;
    if (near) {
        textures_.touch(*near);
        return near;
    }
    use.anchor = m.key;
    return nullptr;
}

TextureStore::Tex* ShapeMasks::stretchable(const DrawItem& it, const MaskSpec& m, const ShapeDims& d) {
    // (Never asked in a dry run: animatedMask() returns first, and masks are premade for drawn frames.)
    if (software_ || direct()) return nullptr;
    auto u = maskUse_.find(it.o);
    if (u == maskUse_.end()) return nullptr;
    const MaskUse& use = u->second[m.kind];
    const std::uint64_t changed = !use.asked.empty() && use.asked != m.key ? frameNo_ : use.changed;
    // Its size changed within the last few frames, and its exact mask is not made yet.
    if (frameNo_ - changed > 3 || use.anchor == m.key || textures_.has(m.key)) return nullptr;
    Tex* t = textures_.find(use.anchor);
    if (!t || !t->tex) return nullptr;
    const int W = d.pw + 2 * d.pad, H = d.ph + 2 * d.pad;
    auto close = [](int a, int b) { return std::abs(a - b) * 100 <= 15 * std::max(a, b); };
    return close(t->w, W) && close(t->h, H) ? t : nullptr;
}

std::vector<MaskSpec> masksOf(const DrawItem& it, const ShapeLook& look, const ShapeDims& d) {
    std::vector<MaskSpec> out;
    const DisplayObject& o = *it.o;
    const std::string& fillImage = look.fillImage;
    if (!fillImage.empty()) out.push_back({"fillimg:" + fillImage + ":" + d.dims, MaskSpec::FillImage, fillImage, o.fill});
    else if (o.fill.a * it.alpha > 0.002f) out.push_back({"fill:" + d.dims, MaskSpec::Fill, {}, o.fill});
    if (d.psw > 0 && o.stroke.a * it.alpha > 0.002f) out.push_back({"ring:" + d.dims, MaskSpec::Ring, {}, o.stroke});
    return out;
}

SDL_Surface* makeMaskSurface(AssetCache& assets, const MaskSpec& m, const ShapeDims& d) {
    const float pr = static_cast<float>(d.pr);
    if (m.kind == MaskSpec::Fill) return makeMask(d.pw, d.ph, pr, 0, d.pad, false);
    if (m.kind == MaskSpec::Ring) return makeMask(d.pw, d.ph, pr, static_cast<float>(d.psw), d.pad, true);
    SDL_Surface* pic = assets.picture(m.picture);
    if (!pic) return nullptr;
    const int pw = d.pw, ph = d.ph, pad = d.pad;
    SDL_Surface* mask = makeMask(pw, ph, pr, 0, pad, false);
    SDL_Surface* scaled = newArgb(pw, ph);
    if (mask && scaled) {
        SDL_SoftStretchLinear(pic, nullptr, scaled, nullptr);
        auto* mp = static_cast<Uint32*>(mask->pixels);
        auto* sp = static_cast<Uint32*>(scaled->pixels);
        for (int y = 0; y < ph; ++y)
            for (int x = 0; x < pw; ++x) {
                Uint32& dst = mp[(y + pad) * (mask->pitch / 4) + x + pad];
                const Uint32 src = sp[y * (scaled->pitch / 4) + x];
                const Uint32 aMask = dst >> 24, aPic = src >> 24;
                dst = ((aMask * aPic / 255) << 24) | (src & 0x00FFFFFFu);
            }
    }
    if (scaled) SDL_FreeSurface(scaled);
    return mask;
}

bool ShapeMasks::hasTexture(const std::string& key, const DrawItem& it, const ShapeDims& d) const {
    if (!software_) return textures_.has(key);
    // As texture() finds it: at the drawn size.
    const Placed p = place(*it.o, it.w, it.o->width() + 2 * d.padLocalX, it.o->height() + 2 * d.padLocalY, -d.padLocalX,
                           -d.padLocalY);
    if (!p.ok) return true;
    const int W = static_cast<int>(p.dst.w), H = static_cast<int>(p.dst.h);
    if (W <= 0 || H <= 0) return true;
    return textures_.hasAtSize(key, W, H);
}

void ShapeMasks::premakeMasks(const std::vector<DrawItem>& items) {
    // A screen's first frame can need dozens of masks, large ones among them: the ones not made
    // yet are made side by side on a few threads, and the frame's draw takes them.
    struct Job {
        MaskSpec spec;
        ShapeDims dims;
        SDL_Surface* out = nullptr;
    };
    std::vector<Job> jobs;
    std::unordered_map<std::string, bool> queued;
    for (const DrawItem& it : items) {
        const auto kind = it.o->kind();
        if (kind != Kind::Rect && kind != Kind::Circle) continue;
        const ShapeLook look = shapeLook(*it.o);
        if (look.plainAt(it.w)) continue;
        const ShapeDims d = shapeDims(*it.o, it.w, look.isCircle, look.radius);
        for (const MaskSpec& m : masksOf(it, look, d))
            if (!queued[m.key] && !hasTexture(m.key, it, d) && !stretchable(it, m, d)) {
                queued[m.key] = true;
                jobs.push_back({m, d, nullptr});
            }
    }
    if (jobs.size() < 2) return;
    const size_t threads = std::min<size_t>(jobs.size(), std::clamp<size_t>(std::thread::hardware_concurrency() / 2, 1, 4));
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next.fetch_add(1)) < jobs.size();) jobs[i].out = makeMaskSurface(assets_, jobs[i].spec, jobs[i].dims);
    };
    std::vector<std::thread> helpers;
    for (size_t t = 1; t < threads; ++t)
        helpers.emplace_back([&] {
            work();
            SDL_TLSCleanup();
        });
    work();
    for (auto& t : helpers) t.join();
    for (Job& j : jobs)
        if (j.out) premade_[j.spec.key] = j.out;
}

void ShapeMasks::dropPremade() {
    for (auto& [k, s] : premade_) SDL_FreeSurface(s);
    premade_.clear();
}

SDL_Surface* ShapeMasks::takePremade(const std::string& key) {
    auto ready = premade_.find(key);
    if (ready == premade_.end()) return nullptr;
    SDL_Surface* s = ready->second;
    premade_.erase(ready);
    return s;
}

void ShapeMasks::forgetStill() {
    std::erase_if(maskUse_, [&](const auto& u) {
        return std::all_of(u.second.begin(), u.second.end(), [&](const MaskUse& m) { return frameNo_ - m.seen > 300; });
    });
}

} // namespace eng
