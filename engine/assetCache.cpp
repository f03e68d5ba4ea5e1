/*
 * Loads pictures and fonts on demand and keeps them by name, with up to eight helper threads
 * decoding pictures ahead of need. A picture goes from Queued to Decoding to Done, whether a
 * helper or the asking thread decodes it, and a caller waits when another thread has it in hand.
 * picMutex_ guards the picture map, the queue, the helper list and the stopping flag, and is let
 * go during the decoding itself. The font and text-measure maps have no lock, so their methods
 * must not run on two threads at once.
 */
#include "engine/assetCache.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace eng {

namespace {

const char* kFallbackFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A small file can declare a picture of gigabytes, and the decoder allocates what it declares.
// Far above any picture of the game (the widest sprite sheet is under 5000 pixels across).
constexpr std::uint32_t kMaxPictureSide = 16384;
// That is 33,554,432 pixels, or 128 MiB at four bytes each. Both limits count: 16384 x 2048 just
// passes, while 16384 x 16384 fails on the pixels.
constexpr std::uint64_t kMaxPicturePixels = std::uint64_t{1} << 25;

// The width and height a PNG file declares in its header, read without decoding; false for a file
// that is not a PNG or too short to say.
bool pngDeclaredSize(const std::string& file, std::uint32_t& w, std::uint32_t& h) {
    // These 24 bytes hold the 8-byte signature, the first chunk's 4-byte length, its name IHDR at
    // 12, the width at 16 and the height at 20.
    unsigned char head[24];
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return false;
    const bool got = std::fread(head, 1, sizeof head, f) == sizeof head;
    std::fclose(f);
    static const unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!got || std::memcmp(head, kSignature, sizeof kSignature) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) return false;
    auto be32 = [&](int at) {
        // The highest byte comes first, so 00 00 04 38 gives 1080.
        return std::uint32_t(head[at]) << 24 | std::uint32_t(head[at + 1]) << 16 | std::uint32_t(head[at + 2]) << 8 | head[at + 3];
    };
    w = be32(16);
    h = be32(20);
    return true;
}

} // namespace

AssetCache::AssetCache(std::filesystem::path resources,
                       std::function<std::filesystem::path(const std::string&)> resolver,
                       std::function<float(const std::string&)> scale)
    : resources_(std::move(resources)), resolver_(std::move(resolver)), scale_(std::move(scale)) {
    if (!TTF_WasInit()) TTF_Init();
}

// Setting the flag under the lock keeps a helper from missing it between its test and its sleep.
// The joins come outside the lock, since a helper needs it to finish its decode, and before the
// frees, since that decode still writes into pictures_.
AssetCache::~AssetCache() {
    {
        std::lock_guard<std::mutex> lock(picMutex_);
        stopping_ = true;
        queue_.clear();
    }
    picQueued_.notify_all();
    for (auto& t : helpers_) t.join();
    for (auto& [k, p] : pictures_)
        if (p.surface) SDL_FreeSurface(p.surface);
    for (auto& [k, f] : fonts_)
        if (f) TTF_CloseFont(f);
}

namespace {

// Decodes a picture file to ARGB8888 (nullptr, logged, when it cannot be read or declares a size
// too large to load). Safe on any thread.
SDL_Surface* decodePicture(const std::filesystem::path& resources, const std::string& path, bool& opaque) {
    const auto file = (resources / path).string();
    opaque = false;
    std::uint32_t w = 0, h = 0;
    if (pngDeclaredSize(file, w, h) &&
        (w > kMaxPictureSide || h > kMaxPictureSide || std::uint64_t{w} * h > kMaxPicturePixels)) {
        std::fprintf(stderr, "image: \"%s\" declares %ux%u pixels, too large to load\n", path.c_str(), unsigned(w), unsigned(h));
        return nullptr;
    }
    SDL_Surface* s = IMG_Load(file.c_str());
    if (!s) {
        std::fprintf(stderr, "image: cannot load \"%s\": %s\n", path.c_str(), IMG_GetError());
        return nullptr;
    }
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (conv) {
        // An opaque picture hides what lies under it; the renderer then skips that.
        opaque = true;
        for (int y = 0; y < conv->h && opaque; ++y) {
            // Rows are pitch bytes apart, which may be more than four times the width, so the step
            // is in bytes. Alpha is the top byte: 0x80FFFFFF >> 24 is 0x80, and one such pixel
            // ends the scan.
            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(conv->pixels) + y * conv->pitch);
            for (int x = 0; x < conv->w; ++x)
                if ((row[x] >> 24) != 0xFF) {
                    opaque = false;
                    break;
                }
        }
    }
    return conv;
}

} // namespace

// Enters and leaves with the lock held, dropping it just for the slow decode. The Decoding mark
// goes in first so that no other thread starts the same picture. A failure is stored as Done with
// a null surface and 0 x 0, so it is not tried again.
void AssetCache::decodeInto(const std::string& path, std::unique_lock<std::mutex>& lock) {
    pictures_[path].state = Picture::State::Decoding;
    lock.unlock();
    bool opaque = false;
    SDL_Surface* s = decodePicture(resources_, path, opaque);
    lock.lock();
    Picture& p = pictures_[path];
    p.surface = s;
    p.opaque = opaque;
    p.released = false;
    p.w = s ? s->w : 0;
    p.h = s ? s->h : 0;
    p.state = Picture::State::Done;
    picDone_.notify_all();
}

// Returns once the picture is Done: a new, queued or released one is decoded on the calling
// thread, and one already being decoded is waited for. The reference outlives the lock because
// entries are never erased and unordered_map keeps references valid as it grows.
AssetCache::Picture& AssetCache::decoded(const std::string& path) {
    std::unique_lock<std::mutex> lock(picMutex_);
    auto it = pictures_.find(path);
    if (it != pictures_.end() && it->second.state == Picture::State::Done && it->second.released) {
        decodeInto(path, lock);
        return pictures_[path];
    }
    if (it == pictures_.end() || it->second.state == Picture::State::Queued) {
        // Not started by a helper yet: decode it here rather than wait in line.
        if (it != pictures_.end()) std::erase(queue_, path);
        decodeInto(path, lock);
        return pictures_[path];
    }
    picDone_.wait(lock, [&] { return pictures_[path].state == Picture::State::Done; });
    return pictures_[path];
}

SDL_Surface* AssetCache::picture(const std::string& path) { return decoded(path).surface; }

bool AssetCache::isOpaque(const std::string& path) {
    {
        std::lock_guard<std::mutex> lock(picMutex_);
        auto it = pictures_.find(path);
        if (it != pictures_.end() && it->second.state == Picture::State::Done) return it->second.opaque;
    }
    return decoded(path).opaque;
}

bool AssetCache::hasPicture(const std::string& path) {
    {
        std::lock_guard<std::mutex> lock(picMutex_);
        auto it = pictures_.find(path);
        if (it != pictures_.end() && it->second.state == Picture::State::Done)
            return it->second.surface || it->second.released;
    }
    return decoded(path).surface != nullptr;
}

// Does nothing for a picture that is unfinished, failed or already released. Pointers that
// picture() gave out earlier are invalid afterwards.
void AssetCache::release(const std::string& path) {
    std::lock_guard<std::mutex> lock(picMutex_);
    auto it = pictures_.find(path);
    if (it == pictures_.end() || it->second.state != Picture::State::Done || !it->second.surface) return;
    SDL_FreeSurface(it->second.surface);
    it->second.surface = nullptr;
    it->second.released = true;
}

size_t AssetCache::decodedBytes() {
    std::lock_guard<std::mutex> lock(picMutex_);
    size_t n = 0;
    for (const auto& [k, p] : pictures_)
        if (p.surface) n += static_cast<size_t>(p.surface->h) * static_cast<size_t>(p.surface->pitch);
    return n;
}

Point AssetCache::pictureSize(const std::string& path) {
    {
        std::lock_guard<std::mutex> lock(picMutex_);
        auto it = pictures_.find(path);
        if (it != pictures_.end() && it->second.state == Picture::State::Done)
            return {static_cast<float>(it->second.w), static_cast<float>(it->second.h)};
    }
    // A PNG says its size in its header: the picture itself is decoded on a helper meanwhile.
    std::uint32_t w = 0, h = 0;
    // The same limits as in decodePicture(), so no header size is given for a picture it would
    // refuse. Other formats and sizes out of range fall through to picture(), which waits for the
    // decode.
    if (pngDeclaredSize((resources_ / path).string(), w, h) && w > 0 && h > 0 && w <= kMaxPictureSide &&
        h <= kMaxPictureSide && std::uint64_t{w} * h <= kMaxPicturePixels) {
        prefetch(path);
        return {static_cast<float>(w), static_cast<float>(h)};
    }
    SDL_Surface* s = picture(path);
    return s ? Point{static_cast<float>(s->w), static_cast<float>(s->h)} : Point{};
}

// Done covers failed and released pictures too, so true does not promise a surface.
bool AssetCache::isDecoded(const std::string& path) {
    std::lock_guard<std::mutex> lock(picMutex_);
    auto it = pictures_.find(path);
    return it != pictures_.end() && it->second.state == Picture::State::Done;
}

void AssetCache::prefetch(const std::string& path) {
    {
        std::lock_guard<std::mutex> lock(picMutex_);
        // An entry in any state stops here, so a released picture is not decoded again ahead of
        // time.
        if (stopping_ || pictures_.count(path)) return;
        pictures_[path].state = Picture::State::Queued;
        queue_.push_back(path);
        // A few helpers: decoding is most of a new screen's first frame, whose pictures (a tab
        // of large photos) all decode side by side.
        const size_t want = std::clamp<size_t>(std::thread::hardware_concurrency() / 2, 1, 8);
        if (helpers_.size() < want && helpers_.size() < queue_.size()) helpers_.emplace_back([this] { helperLoop(); });
    }
    picQueued_.notify_one();
}

void AssetCache::helperLoop() {
    std::unique_lock<std::mutex> lock(picMutex_);
    while (true) {
        picQueued_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (stopping_) {
            // A failed decode left SDL's error text in this thread's storage.
            SDL_TLSCleanup();
            return;
        }
        // The name is moved out because decodeInto() lets the lock go and the queue may change
        // meanwhile. No unlock falls between the pop and the Decoding mark, so decoded() never
        // finds a Queued entry that has left the queue.
        const std::string path = std::move(queue_.front());
        queue_.pop_front();
        decodeInto(path, lock);
    }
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
    // Scaling comes before the key: 20 at a scale of 1.25 is kept as "name@25". Callers therefore
    // pass the unscaled size, or it would be scaled twice.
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
    // Stored under the asked name even when it is the fallback or null, so a failure is logged
    // once per name and size.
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
        // One line needs just the font's metrics, and empty text keeps a line's height at zero
        // width. Wrapped text is really rendered and its surface measured, so the size matches
        // what renderText() draws.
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
    // The whole map is dropped, not single entries, and before the insert, so it holds 4097 at
    // most.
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
        // Alignment is a setting of the font, which the cache shares among callers, so it is set
        // before each wrapped render. A wrap width of 0 then breaks lines only at newlines.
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

} // namespace eng
