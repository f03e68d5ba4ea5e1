#pragma once
// The textures a renderer draws with, by key, kept within a few screens' worth: the least
// recently drawn go first, never one the frame being drawn uses.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <unordered_map>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace eng {

class TextureStore {
public:
    struct Tex {
        SDL_Texture* tex = nullptr;
        SDL_Surface* surf = nullptr;  // headless: the pixels, drawn by the renderer's own blend
        bool ready() const { return tex || surf; }
        int w = 0, h = 0;
        size_t bytes = 0;
        std::uint64_t used = 0;  // the last frame that drew it
        std::list<std::string>::iterator lru;
    };
    // Makes a surface for a texture; `owned` when the texture may free it.
    using Maker = std::function<SDL_Surface*(bool& owned)>;

    // `software`: a software renderer's textures are made at the size they are drawn. `direct`:
    // headless, textures are kept as pixels that the renderer blends into its frame itself.
    // The budget is six screens of w x h.
    TextureStore(SDL_Renderer* sdl, bool software, bool direct, int w, int h);
    ~TextureStore();
    TextureStore(const TextureStore&) = delete;
    TextureStore& operator=(const TextureStore&) = delete;

    // The frame being drawn: what it uses is never let go.
    void setFrame(std::uint64_t frame) { frameNo_ = frame; }
    // The texture under key, counted as drawn this frame; nullptr when there is none.
    Tex* cached(const std::string& key);
    // `give`: the texture may keep the surface (or frees it); otherwise it copies it.
    Tex* store(const std::string& key, SDL_Surface* s, bool give);
    // The texture under key; in software, made at exactly the drawn size (W x H of the frame
    // rect `src` of the picture), so every copy is one to one.
    Tex* texture(const std::string& key, const Maker& make, const int* src, int W, int H);
    // Makes t's SDL texture from s (a texture kept as pixels gets one too, for SDL's copy to turn
    // or mirror it).
    bool makeTexture(Tex& t, SDL_Surface* s);
    // Looks, without counting as drawn.
    Tex* find(const std::string& key);
    bool has(const std::string& key) const { return textures_.count(key) > 0; }
    // As texture() would find it in software: the key at the drawn size, or its sized copy.
    bool hasAtSize(const std::string& key, int W, int H) const;
    // Counts the texture as drawn this frame.
    void touch(Tex& t);
    // Lets every texture go.
    void clear();
    size_t count() const { return lru_.size(); }
    size_t bytes() const { return texBytes_; }

private:
    void release(Tex& t);
    bool direct() const { return direct_; }

    SDL_Renderer* sdl_;
    bool software_, direct_;
    int w_, h_;
    std::uint64_t frameNo_ = 0;
    std::unordered_map<std::string, Tex> textures_;
    std::list<std::string> lru_;
    size_t texBytes_ = 0;
};

} // namespace eng
