#pragma once
// The masks a shape that is not a plain rect is drawn with (rounded boxes, circles, rings, pictures
// cut to a shape), made at the size the shape covers on screen: side by side ahead of a frame that
// needs several, and in a window stretched while a shape's size changes frame after frame.
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/display.h"
#include "engine/drawItem.h"
#include "engine/textureStore.h"

struct SDL_Surface;

namespace eng {

class AssetCache;

// The masks of a shape that is not a plain rect, sized as the shape covers the screen.
struct ShapeDims {
    int pw = 1, ph = 1, pr = 0, psw = 0, pad = 1;
    float padLocalX = 0, padLocalY = 0;
    std::string dims;
};

// What a rect or circle's look depends on beyond its colours.
struct ShapeLook {
    bool isCircle;
    const std::string& fillImage;
    float radius;  // the circle's, or the rect's corners'
    // A rect with square corners, no picture and no turn: filled directly, with no mask.
    bool plainAt(const Xform& w) const { return !isCircle && radius <= 0 && fillImage.empty() && !isTurned(w.rot); }
};

ShapeLook shapeLook(const DisplayObject& o);
ShapeDims shapeDims(const DisplayObject& o, const Xform& w, bool isCircle, float radius);

// A mask a shape is drawn with: its fill, its stroke's ring, or its fill picture cut to shape.
struct MaskSpec {
    std::string key;
    enum Kind { Fill, Ring, FillImage } kind = Fill;
    std::string picture;
    Color tint;
};

std::vector<MaskSpec> masksOf(const DrawItem& it, const ShapeLook& look, const ShapeDims& d);
// A white coverage mask (the picture's own colours for a fill picture); nullptr when its picture
// is missing. Safe on any thread.
SDL_Surface* makeMaskSurface(AssetCache& assets, const MaskSpec& m, const ShapeDims& d);

class ShapeMasks {
public:
    // `software` and `direct` as the renderer draws (see TextureStore); its textures hold the masks.
    ShapeMasks(AssetCache& assets, TextureStore& textures, bool software, bool direct);
    ~ShapeMasks();
    ShapeMasks(const ShapeMasks&) = delete;
    ShapeMasks& operator=(const ShapeMasks&) = delete;

    using Tex = TextureStore::Tex;

    // The frame being drawn.
    void setFrame(std::uint64_t frame) { frameNo_ = frame; }
    // Makes the masks the items need that are not made yet, when there are several.
    void premakeMasks(const std::vector<DrawItem>& items);
    // The mask premakeMasks() made under key, now the caller's; nullptr when none was made.
    SDL_Surface* takePremade(const std::string& key);
    void dropPremade();
    // In a window, the mask of a shape whose size changes frame after frame: its first mask, to be
    // stretched while it changes; nullptr when the exact mask is to be drawn.
    Tex* animatedMask(const DrawItem& it, const MaskSpec& m, const ShapeDims& d, bool dryRun);
    // Forgets the masks of shapes unchanged for long.
    void forgetStill();

private:
    Tex* stretchable(const DrawItem& it, const MaskSpec& m, const ShapeDims& d);
    bool hasTexture(const std::string& key, const DrawItem& it, const ShapeDims& d) const;
    bool direct() const { return direct_; }

    AssetCache& assets_;
    TextureStore& textures_;
    bool software_, direct_;
    std::uint64_t frameNo_ = 0;
    // Per shape and mask kind: the mask it was last drawn with, and the frame its size changed.
    struct MaskUse {
        std::string anchor, asked;  // the mask it is drawn with, and the one its size asks for
        std::uint64_t changed = 0, seen = 0;
    };
    std::unordered_map<const DisplayObject*, std::array<MaskUse, 3>> maskUse_;
    std::unordered_map<std::string, SDL_Surface*> premade_;  // masks made ahead for this frame
};

} // namespace eng
