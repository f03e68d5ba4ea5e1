/*
 * Works out which boxes of the screen differ between two frames and redraws just those. findDamage
 * matches the two item lists by signature and yields merged boxes with a changed flag per item, or
 * asks for a whole redraw. KeptCopies::drawDamage takes one such box and those flags, finds the
 * lowest changed item there, and starts from a texture of what lies under it when a valid one is
 * held. The textures are keyed by object pointer, which serves here as a key and is not followed,
 * and their total size is tracked in snapshotBytes_.
 */
#include "engine/damage.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/renderParts.h"

namespace eng {

namespace {

// 12,582,912 bytes at 4 bytes a pixel. drawDamage copies at most a quarter of the screen, so one
// copy takes at most w * h bytes: 518,400 on a 540 x 960 screen, where 24 of the largest fit.
constexpr size_t kMaxSnapshotBytes = size_t{12} << 20;

void mergeDamage(std::vector<SDL_Rect>& rects, int w, int h) {
    // Boxes that touch, or whose union costs little more than they do, become one; a handful at most.
    const SDL_Rect screen{0, 0, w, h};
    // Clipping comes first, so that parts off the screen neither count in the areas compared below
    // nor reach the renderer; boxes left empty are dropped.
    for (SDL_Rect& r : rects) r = intersect(r, screen);
    std::erase_if(rects, [](const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; });
    auto areaOf = [](const SDL_Rect& r) { return static_cast<long>(r.w) * r.h; };
    bool merged = true;
    while (merged) {
        merged = false;
        for (size_t i = 0; i < rects.size() && !merged; ++i)
            for (size_t j = i + 1; j < rects.size() && !merged; ++j) {
                SDL_Rect u;
                SDL_UnionRect(&rects[i], &rects[j], &u);
                // A union may cost a quarter more than its two boxes. Two 10 x 10 boxes 5 apart
                // join into 25 x 10 (250 * 4 <= 200 * 5); 6 apart they stay separate (1040 >
                // 1000).
                const bool cheap = SDL_HasIntersection(&rects[i], &rects[j]) ||
                                   areaOf(u) * 4 <= (areaOf(rects[i]) + areaOf(rects[j])) * 5;
                if (cheap || rects.size() > 24) {
                    if (!cheap) {
                        // Too many: join the pair that grows least.
                        long best = -1;
                        size_t bi = 0, bj = 1;
                        for (size_t a = 0; a < rects.size(); ++a)
                            for (size_t b = a + 1; b < rects.size(); ++b) {
                                SDL_Rect v;
                                SDL_UnionRect(&rects[a], &rects[b], &v);
                                const long grow = areaOf(v) - areaOf(rects[a]) - areaOf(rects[b]);
                                if (best < 0 || grow < best) best = grow, bi = a, bj = b;
                            }
                        SDL_UnionRect(&rects[bi], &rects[bj], &u);
                        i = bi;
                        j = bj;
                    }
                    rects[i] = u;
                    // j is above i, so erasing it leaves i in place. Both loops then stop and the
                    // search restarts, since the wider box may now meet one already passed. Each
                    // round removes a box, so this ends.
                    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                }
            }
    }
}

// Identifies what a snapshot of r would show: r itself and the signatures of the items below
// `first` that touch it, in draw order. An item elsewhere on the screen can change without making
// the snapshot stale.
std::uint64_t belowSig(const std::vector<DrawItem>& items, size_t first, const SDL_Rect& r) {
    Hasher h;
    for (int v : {r.x, r.y, r.w, r.h}) h.i(v);
    for (size_t i = 0; i < first; ++i) {
        const SDL_Rect box{items[i].box.x, items[i].box.y, items[i].box.w, items[i].box.h};
        if (SDL_HasIntersection(&box, &r)) h.bytes(&items[i].sig, sizeof items[i].sig);
    }
    return h.h;
}

} // namespace

Change findDamage(const std::vector<DrawItem>& items, const std::vector<DrawItem>& last,
                  const std::unordered_map<const DisplayObject*, std::uint64_t>& approx, std::uint64_t frameNo, int w,
                  int h, std::vector<SDL_Rect>& damage, std::vector<bool>& changed) {
    std::unordered_map<std::uint64_t, int> before;
    before.reserve(last.size());
    // Counted rather than just noted, as several items may share a signature. With two equal ones
    // last frame and one now, one is matched and the other's box is damage.
    for (const DrawItem& it : last) ++before[it.sig];
    std::vector<std::uint64_t> keptNew, keptOld;
    auto add = [&](const PixRect& b) { damage.push_back({b.x, b.y, b.w, b.h}); };
    std::unordered_map<std::uint64_t, int> matched;
    for (size_t i = 0; i < items.size(); ++i) {
        const DrawItem& it = items[i];
        auto f = before.find(it.sig);
        if (f != before.end() && f->second > 0) {
            --f->second;
            ++matched[it.sig];
            keptNew.push_back(it.sig);
        } else {
            changed[i] = true;
            add(it.box);
        }
    }
    for (const DrawItem& it : last) {
        auto f = matched.find(it.sig);
        if (f != matched.end() && f->second > 0) {
            --f->second;
            keptOld.push_back(it.sig);
        } else {
            // Gone or altered: its old box needs drawing too, to uncover what was behind it. An
            // object that moved thus adds two boxes, the new one above and the old one here.
            add(it.box);
        }
    }
    // A shape drawn with a stretched mask that has kept still since is drawn again exactly.
    for (size_t i = 0; i < items.size(); ++i)
        if (!changed[i])
            if (auto a = approx.find(items[i].o); a != approx.end() && frameNo - a->second >= 4) {
                changed[i] = true;
                add(items[i].box);
            }
    // Objects that stayed but changed places in the order: draw everything.
    bool whole = keptNew != keptOld;
    mergeDamage(damage, w, h);
    long area = 0;
    for (const SDL_Rect& r : damage) area += static_cast<long>(r.w) * r.h;
    // Over 70% of the screen, so above 362,880 of the 518,400 pixels at 540 x 960. Overlapping
    // boxes were merged, so no pixel is counted twice.
    if (area * 10 > static_cast<long>(w) * h * 7) whole = true;
    return whole ? Change::Whole : Change::Boxes;
}

KeptCopies::KeptCopies(SDL_Renderer* sdl, SDL_Texture* frame, int w, int h) : sdl_(sdl), frameTex_(frame), w_(w), h_(h) {}

// Must run while the renderer still exists, because SDL destroys a renderer's textures along with
// it.
KeptCopies::~KeptCopies() { clear(); }

bool KeptCopies::drawDamage(const SDL_Rect& dmg, const std::vector<DrawItem>& items, const std::vector<bool>& changed,
                            std::uint64_t frameNo, const DrawRegion& drawRegion, const SetClip& setClip) {
    // The lowest object that changed here: what lies under it is as in the last frame. An object
    // that changes frame after frame (an animation, a fade) gets a snapshot of what lies under it,
    // and its frames start from that copy instead of drawing everything under it again.
    size_t first = items.size();
    for (size_t i = 0; i < items.size(); ++i) {
        const SDL_Rect box{items[i].box.x, items[i].box.y, items[i].box.w, items[i].box.h};
        if (changed[i] && SDL_HasIntersection(&box, &dmg)) {
            first = i;
            break;
        }
    }
    // With the bottom item changed there is nothing under it to keep; with no changed item here
    // (something only went away) there is no object to key a copy by.
    if (first == 0 || first == items.size()) {
        drawRegion(dmg, 0, items.size(), true);
        return false;
    }
    Snapshot& snap = snapshots_[items[first].o];
    // Changed again within half a second: it animates (a sprite's frames come every few frames).
    const bool again = snap.seen != 0 && frameNo - snap.seen <= 30;
    snap.seen = frameNo;
    const SDL_Rect had = toSdl(snap.rect.x, snap.rect.y, snap.rect.w, snap.rect.h);
    // A copy serves only if it spans the whole damage box and nothing under the object has changed
    // since it was taken.
    if (snap.tex && contains(had, dmg) && snap.below == belowSig(items, first, had)) {
        restoreSnapshot(snap, dmg, setClip);
        drawRegion(dmg, first, items.size(), false);
        return true;
    }
    // A snapshot is made at its second change, over every box it had so far.
    // A box that grows a little (a pulse) widens the snapshot; one that jumps starts another.
    SDL_Rect r = intersect({dmg.x - 4, dmg.y - 4, dmg.w + 8, dmg.h + 8}, {0, 0, w_, h_});
    if (snap.tex && contains(had, dmg)) {
        r = had;
    } else if (snap.tex) {
        SDL_Rect u;
        SDL_UnionRect(&had, &r, &u);
        // Widened while the union is at most 1.5 times both areas together. 50 x 50 boxes 200
        // pixels apart span 250 x 50, and 25,000 > 15,000, so the copy starts afresh at r.
        if (static_cast<long>(u.w) * u.h * 2 <= (static_cast<long>(had.w) * had.h + static_cast<long>(r.w) * r.h) * 3) r = u;
    }
    if (!again || static_cast<long>(r.w) * r.h * 4 > static_cast<long>(w_) * h_) {
        drawRegion(dmg, 0, items.size(), true);
        return false;
    }
    // The copy must be taken between these two draws: earlier it would miss what lies under the
    // object, later it would contain the object itself. If it fails, the drawing still completes
    // and the null texture keeps it from being reused.
    drawRegion(r, 0, first, true);
    if (takeSnapshot(snap, r)) snap.below = belowSig(items, first, r);
    drawRegion(r, first, items.size(), false);
    return false;
}

bool KeptCopies::takeSnapshot(Snapshot& snap, const SDL_Rect& r) {
    // Goes before snap.rect is overwritten, as the old rect tells how many bytes to give back.
    dropSnapshot(snap);
    if (frameTex_) {
        snap.tex = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, r.w, r.h);
        if (!snap.tex) return false;
        // Without blending the pixels are copied as they are, alpha included, instead of being
        // mixed with the new texture's contents.
        SDL_SetTextureBlendMode(snap.tex, SDL_BLENDMODE_NONE);
        SDL_SetTextureBlendMode(frameTex_, SDL_BLENDMODE_NONE);
        SDL_RenderSetClipRect(sdl_, nullptr);
        SDL_SetRenderTarget(sdl_, snap.tex);
        SDL_RenderCopy(sdl_, frameTex_, &r, nullptr);
        SDL_SetRenderTarget(sdl_, frameTex_);
    } else {
        SDL_Surface* copy = newArgb(r.w, r.h);
        if (!copy) return false;
        if (SDL_RenderReadPixels(sdl_, &r, SDL_PIXELFORMAT_ARGB8888, copy->pixels, copy->pitch) == 0)
            snap.tex = SDL_CreateTextureFromSurface(sdl_, copy);
        SDL_FreeSurface(copy);
        if (!snap.tex) return false;
        SDL_SetTextureBlendMode(snap.tex, SDL_BLENDMODE_NONE);
    }
    snap.rect = {r.x, r.y, r.w, r.h};
    snapshotBytes_ += static_cast<size_t>(r.w) * static_cast<size_t>(r.h) * 4;
    // Only a few are kept: the oldest go first.
    while (snapshotBytes_ > kMaxSnapshotBytes) {
        Snapshot* oldest = nullptr;
        for (auto& [o, s] : snapshots_)
            if (s.tex && &s != &snap && (!oldest || s.seen < oldest->seen)) oldest = &s;
        // No other copy is left to drop, so the new one stays even if it alone exceeds the budget.
        if (!oldest) break;
        // Frees the texture but keeps the map entry, so the `snap` reference held by drawDamage
        // stays valid.
        dropSnapshot(*oldest);
    }
    return true;
}

void KeptCopies::restoreSnapshot(const Snapshot& snap, const SDL_Rect& dmg, const SetClip& setClip) {
    // From screen to snapshot coordinates: damage at (20, 20) in a copy taken at (16, 16) reads
    // from (4, 4). The damage must lie inside the copy, which drawDamage checks.
    const SDL_Rect src{dmg.x - snap.rect.x, dmg.y - snap.rect.y, dmg.w, dmg.h};
    setClip({dmg.x, dmg.y, dmg.w, dmg.h});
    SDL_RenderCopy(sdl_, snap.tex, &src, &dmg);
}

void KeptCopies::dropSnapshot(Snapshot& snap) {
    if (!snap.tex) return;
    SDL_DestroyTexture(snap.tex);
    snap.tex = nullptr;
    snapshotBytes_ -= static_cast<size_t>(snap.rect.w) * static_cast<size_t>(snap.rect.h) * 4;
}

void KeptCopies::dropStill(std::uint64_t frameNo) {
    for (auto it = snapshots_.begin(); it != snapshots_.end();)
        if (frameNo - it->second.seen > 90) {
            // Snapshot has no destructor to free its texture, so this has to come before the
            // erase. Entries that never got a texture leave the map here as well.
            dropSnapshot(it->second);
            it = snapshots_.erase(it);
        } else {
            ++it;
        }
}

void KeptCopies::clear() {
    for (auto& [o, s] : snapshots_) dropSnapshot(s);
    snapshots_.clear();
}

} // namespace eng
