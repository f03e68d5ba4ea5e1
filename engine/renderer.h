#pragma once
// Draws the display tree with an SDL renderer: the window's, or a software one into a surface.
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/display.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_Window;
typedef struct _TTF_Font TTF_Font;

namespace eng {

class Clock;

// Fonts and decoded pictures, shared by every renderer of an engine (surfaces are renderer-free).
class AssetCache {
public:
    AssetCache(std::filesystem::path resources, std::function<std::filesystem::path(const std::string&)> resolver,
               std::function<float(const std::string&)> scale = {});
    ~AssetCache();
    AssetCache(const AssetCache&) = delete;
    AssetCache& operator=(const AssetCache&) = delete;

    // nullptr when the picture is missing or unreadable (logged once).
    SDL_Surface* picture(const std::string& path);
    TTF_Font* font(const std::string& name, int px);
    std::filesystem::path fontFile(const std::string& name) const;
    Point measureText(const std::string& font, float size, const std::string& text, float boxWidth);
    // A white rendering of the text (caller owns it); nullptr for empty text.
    SDL_Surface* renderText(const std::string& font, int px, const std::string& text, int wrapWidth, Align align);

private:
    std::filesystem::path resources_;
    std::function<std::filesystem::path(const std::string&)> resolver_;
    std::function<float(const std::string&)> scale_;
    std::unordered_map<std::string, SDL_Surface*> pictures_;
    std::unordered_map<std::string, TTF_Font*> fonts_;
    std::unordered_map<std::string, Point> measures_;
};

class Renderer {
public:
    // Headless: a software renderer into a width x height surface. Window: the window's renderer.
    static std::unique_ptr<Renderer> offscreen(int width, int height, AssetCache& assets);
    static std::unique_ptr<Renderer> window(SDL_Window* win, int width, int height, AssetCache& assets);
    ~Renderer();

    // Clears to black and draws the layers in order.
    void drawFrame(std::initializer_list<const Group*> layers, const Clock& clock);
    void present();
    // The last frame as a PNG.
    bool savePng(const std::filesystem::path& file);
    SDL_Renderer* sdl() const { return sdl_; }
    size_t cachedTextures() const { return lru_.size(); }

private:
    Renderer(SDL_Renderer* r, SDL_Surface* target, int w, int h, AssetCache& a, bool ownsRenderer);
    struct Tex {
        SDL_Texture* tex = nullptr;
        int w = 0, h = 0;
        std::list<std::string>::iterator lru;
    };
    void drawObject(const DisplayObject& o, const Xform& parent, float parentAlpha);
    void drawShape(const DisplayObject& o, const Xform& w, float alpha);
    void drawTextured(SDL_Texture* t, int tw, int th, const int* src, float boxW, float boxH, const DisplayObject& o,
                      const Xform& w, Color tint, float alpha, float offX = 0, float offY = 0);
    Tex* cached(const std::string& key);
    Tex* store(const std::string& key, SDL_Surface* s);
    Tex* pictureTex(const std::string& path);

    SDL_Renderer* sdl_;
    SDL_Surface* target_;
    int w_, h_;
    AssetCache& assets_;
    bool owns_;
    const Clock* clock_ = nullptr;
    std::unordered_map<std::string, Tex> textures_;
    std::list<std::string> lru_;
    struct ClipRect {
        int x, y, w, h;
    };
    std::vector<ClipRect> clips_;
};

} // namespace eng
