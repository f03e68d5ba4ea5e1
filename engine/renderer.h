#pragma once
// Draws the display tree with an SDL renderer: the window's, or a software one into a surface.
// Here: the walk of the tree, culling and the draws. Its parts: the textures (textureStore.h),
// shape masks (shapeMasks.h), what a frame draws again (damage.h), pictures and fonts
// (assetCache.h) and screenshots (pngWriter.h).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/damage.h"
#include "engine/display.h"
#include "engine/drawItem.h"
#include "engine/shapeMasks.h"
#include "engine/textureStore.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_Window;
struct SDL_Rect;

namespace eng {

class AssetCache;
class Clock;

class Renderer {
public:
    // Headless: a software renderer into a width x height surface. Window: the window's renderer.
    static std::unique_ptr<Renderer> offscreen(int width, int height, AssetCache& assets);
    static std::unique_ptr<Renderer> window(SDL_Window* win, int width, int height, AssetCache& assets);
    ~Renderer();

    // Clears to black and draws the layers in order. Only what changed since the last frame is
    // drawn again: the frame is kept (the surface, or the window's frame texture) between calls.
    void drawFrame(std::initializer_list<const Group*> layers, const Clock& clock);
    // Makes the textures the tree under `root` will need (drawn or not), for at most budgetMs:
    // a screen still hidden behind a transition is ready by its first frame. True once every
    // texture is made.
    bool prepare(const Group& root, const Clock& clock, double budgetMs);
    void present();
    // The last frame as a PNG.
    bool savePng(const std::filesystem::path& file);
    // The next frame is drawn whole (the window's frame texture was lost).
    void invalidate();
    SDL_Renderer* sdl() const { return sdl_; }
    size_t cachedTextures() const { return textures_.count(); }
    size_t cachedTextureBytes() const { return textures_.bytes(); }

    // What the last frame did, for tests and benchmarks.
    struct FrameStats {
        int items = 0;    // objects that make the picture
        int culled = 0;   // objects hidden under an opaque one, not drawn
        int drawn = 0;    // objects drawn this frame
        bool whole = false;  // drawn from black over the whole screen
        int fromSnapshot = 0;  // changed boxes drawn over a snapshot of what lies under them
    };
    const FrameStats& lastFrame() const { return stats_; }

private:
    Renderer(SDL_Renderer* r, SDL_Surface* target, SDL_Texture* frame, int w, int h, AssetCache& a, bool ownsRenderer,
             bool software);
    using Tex = TextureStore::Tex;
    using Maker = TextureStore::Maker;
    using Item = DrawItem;
    void collect(const DisplayObject& o, const Xform& parent, float parentAlpha, const PixRect& clip,
                 std::vector<Item>& out, bool forceShown);
    bool describe(Item& it);
    void cull(std::vector<Item>& items);
    // Draws items [from, to) that touch r, over black when `clear`.
    void drawRegion(const SDL_Rect& r, size_t from, size_t to, bool clear = true);
    void drawItem(const Item& it);
    void setClip(const PixRect& r);
    void drawShape(const Item& it);
    void releaseUploaded(const std::string& path, const std::string& key);
    void drawTextured(const std::string& key, const Maker& make, const int* src, float boxW, float boxH,
                      const Item& it, Color tint, float offX = 0, float offY = 0, Tex* known = nullptr);
    // Headless, textures are blended into the frame surface by our own loop.
    bool direct() const { return target_ != nullptr; }
    void blendSurface(const SDL_Surface& src, int dx, int dy, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                      std::uint8_t a);
    Tex* textTex(const Text& tx);
    void beginTarget();
    void endTarget();

    SDL_Renderer* sdl_;
    SDL_Surface* target_;
    SDL_Texture* frameTex_;  // the window's kept frame
    bool software_ = true;
    int w_, h_;
    AssetCache& assets_;
    bool owns_;
    const Clock* clock_ = nullptr;
    TextureStore textures_;
    ShapeMasks masks_;
    KeptCopies copies_;
    std::vector<Item> items_, last_;
    bool fresh_ = false;  // the kept frame matches last_
    bool preparing_ = false;  // prepare(): pictures not decoded yet are left for later
    bool dryRun_ = false;     // prepare(): textures are made, nothing is drawn
    FrameStats stats_;
    PixRect clip_;  // as last set, within the screen
    std::uint64_t frameNo_ = 0;
    std::unordered_set<std::string> fillSources_;  // pictures shapes are filled with
    std::unordered_map<const DisplayObject*, std::uint64_t> approx_;  // drawn with a stretched mask, at this frame
};

} // namespace eng
