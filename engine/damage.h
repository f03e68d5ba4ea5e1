#pragma once
// What a frame draws again over the kept frame: the boxes of the objects that changed since it,
// and kept copies of what lies under an object that changes frame after frame (a fade, a pulse, a
// sprite), which its frames start from instead of drawing everything under it again.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/display.h"
#include "engine/drawItem.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;

namespace eng {

// True when this frame's items are the kept frame's (`last`), and no shape drawn with a stretched
// mask (`approx`) waits to be drawn exactly: nothing is drawn. Inline, as most frames stop here.
inline bool sameAsKept(const std::vector<DrawItem>& items, const std::vector<DrawItem>& last,
                       const std::unordered_map<const DisplayObject*, std::uint64_t>& approx) {
    bool same = items.size() == last.size() && approx.empty();
    for (size_t i = 0; same && i < items.size(); ++i) same = items[i].sig == last[i].sig;
    return same;
}

enum class Change { Boxes, Whole };

// What changed from the kept frame's items to this frame's, when not the same: objects gone, new or
// altered, and shapes drawn with a stretched mask (at that frame) that have kept still since. Boxes:
// `damage` holds the boxes to draw again, merged, and `changed` (one per item, all false on entry)
// marks the items that changed. Whole: objects changed places in the order, or the boxes cover most
// of the w x h screen.
Change findDamage(const std::vector<DrawItem>& items, const std::vector<DrawItem>& last,
                  const std::unordered_map<const DisplayObject*, std::uint64_t>& approx, std::uint64_t frameNo, int w,
                  int h, std::vector<SDL_Rect>& damage, std::vector<bool>& changed);

// Kept copies of what lies under an object that changes frame after frame, a few within a
// budget, the oldest going first.
class KeptCopies {
public:
    // Draws items [from, to) that touch r, over black when `clear`.
    using DrawRegion = std::function<void(const SDL_Rect& r, size_t from, size_t to, bool clear)>;
    // Clips what the renderer draws next to r.
    using SetClip = std::function<void(const PixRect& r)>;

    // `frame`: the window's kept frame texture; nullptr when the frame is a surface.
    KeptCopies(SDL_Renderer* sdl, SDL_Texture* frame, int w, int h);
    ~KeptCopies();
    KeptCopies(const KeptCopies&) = delete;
    KeptCopies& operator=(const KeptCopies&) = delete;

    // Draws the damage box `dmg` of frame number `frameNo` over the kept frame, from a kept copy of
    // what lies under the lowest item that changed there when it has one (true), else drawing
    // everything there, keeping a copy when that item changes again and again.
    bool drawDamage(const SDL_Rect& dmg, const std::vector<DrawItem>& items, const std::vector<bool>& changed,
                    std::uint64_t frameNo, const DrawRegion& drawRegion, const SetClip& setClip);
    // Copies of objects that stopped changing go.
    void dropStill(std::uint64_t frameNo);
    void clear();

private:
    // What an object that changes frame after frame covers, drawn without it and what lies above.
    struct Snapshot {
        SDL_Texture* tex = nullptr;
        PixRect rect;
        std::uint64_t below = 0;  // the rect and the objects drawn into it
        std::uint64_t seen = 0;   // the last frame its object changed
    };
    bool takeSnapshot(Snapshot& snap, const SDL_Rect& r);
    void restoreSnapshot(const Snapshot& snap, const SDL_Rect& dmg, const SetClip& setClip);
    void dropSnapshot(Snapshot& snap);

    SDL_Renderer* sdl_;
    SDL_Texture* frameTex_;
    int w_, h_;
    std::unordered_map<const DisplayObject*, Snapshot> snapshots_;
    size_t snapshotBytes_ = 0;
};

} // namespace eng
