#pragma once
// Fonts and decoded pictures: pictures decode on a few helper threads, ahead of their first draw.
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/display.h"

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace eng {

// Fonts and decoded pictures, shared by every renderer of an engine (surfaces are renderer-free).
class AssetCache {
public:
    AssetCache(std::filesystem::path resources, std::function<std::filesystem::path(const std::string&)> resolver,
               std::function<float(const std::string&)> scale = {});
    ~AssetCache();
    AssetCache(const AssetCache&) = delete;
    AssetCache& operator=(const AssetCache&) = delete;

    // nullptr when the picture is missing or unreadable (logged once). Decoded once for the run;
    // waits for a decode that prefetch() started.
    SDL_Surface* picture(const std::string& path);
    // True when every pixel of the (decoded) picture is opaque.
    bool isOpaque(const std::string& path);
    // Starts decoding the picture on a helper thread, so its first draw finds it ready.
    void prefetch(const std::string& path);
    bool isDecoded(const std::string& path);
    // True when the picture can be drawn (decoded, or decoded once and let go), without decoding again.
    bool hasPicture(const std::string& path);
    // Lets the decoded pixels go, keeping the size and opacity: a window's textures hold the
    // picture once they are made. picture() decodes it again from its file.
    void release(const std::string& path);
    // Bytes of decoded pictures held now.
    size_t decodedBytes();
    // The picture's size in pixels (0 x 0 when it cannot be loaded), read from a PNG's header
    // when it is not decoded yet, without waiting for the decode.
    Point pictureSize(const std::string& path);
    TTF_Font* font(const std::string& name, int px);
    std::filesystem::path fontFile(const std::string& name) const;
    Point measureText(const std::string& font, float size, const std::string& text, float boxWidth);
    // A white rendering of the text (caller owns it); nullptr for empty text.
    SDL_Surface* renderText(const std::string& font, int px, const std::string& text, int wrapWidth, Align align);

private:
    struct Picture {
        SDL_Surface* surface = nullptr;
        bool opaque = false;
        bool released = false;  // decoded, then let go: size and opacity are still known
        int w = 0, h = 0;
        enum class State { Queued, Decoding, Done } state = State::Queued;
    };
    Picture& decoded(const std::string& path);  // under no lock
    void decodeInto(const std::string& path, std::unique_lock<std::mutex>& lock);
    void helperLoop();

    std::filesystem::path resources_;
    std::function<std::filesystem::path(const std::string&)> resolver_;
    std::function<float(const std::string&)> scale_;
    std::mutex picMutex_;
    std::condition_variable picDone_, picQueued_;
    std::unordered_map<std::string, Picture> pictures_;
    std::deque<std::string> queue_;
    std::vector<std::thread> helpers_;
    bool stopping_ = false;
    std::unordered_map<std::string, TTF_Font*> fonts_;
    std::unordered_map<std::string, Point> measures_;
};

} // namespace eng
