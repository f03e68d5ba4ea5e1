#include "engine/engine.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/assetCache.h"
#include "engine/renderer.h"

namespace eng {

namespace {

// SDL's subsystems are process-wide; several engines (two players in one test) share them.
int gSdlUsers = 0;

bool initSdl(bool video) {
    if (gSdlUsers++ == 0) {
        if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
            std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
            return false;
        }
        IMG_Init(IMG_INIT_PNG);
        TTF_Init();
    }
    if (video && !SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    return true;
}

// SDL falls back to these when no display answers: a window there shows nothing to anyone.
bool showsNothing(const char* videoDriver) {
    return !videoDriver || std::strcmp(videoDriver, "offscreen") == 0 || std::strcmp(videoDriver, "dummy") == 0;
}

void quitSdl() {
    if (--gSdlUsers == 0) {
        TTF_Quit();
        IMG_Quit();
        SDL_Quit();
    }
}

} // namespace

Engine::Engine(EngineOptions o)
    : clock_(o.clock), device_(o.device), headless_(o.headless), resources_(std::move(o.resources)),
      fontResolver_(std::move(o.fontResolver)), fontScale_(std::move(o.fontScale)), title_(std::move(o.title)) {
    initSdl(false);
    stage_ = std::make_shared<Group>(this);
    stage_->name = "stage";
    overlay_ = std::make_shared<Group>(this);
    overlay_->name = "overlay";
    curtainLayer_ = std::make_shared<Group>(this);
    curtainLayer_->name = "curtain";
    appSched_ = std::make_unique<Scheduler>(clock_);
    scenes_ = std::make_unique<SceneManager>(*this);
    assets_ = std::make_unique<AssetCache>(resources_, fontResolver_, fontScale_);
    renderer_ = Renderer::offscreen(device_.width, device_.height, *assets_);
}

Engine::~Engine() {
    scenes_->shutdown();
    appSched_->cancelAll();
    overlay_->clear();
    stage_->clear();
    curtainLayer_->clear();
    renderer_.reset();
    shotRenderer_.reset();
    if (window_) SDL_DestroyWindow(window_);
    assets_.reset();
    quitSdl();
}

void Engine::stepFrame(double dtMs) {
    clock_.advance(dtMs);
    appSched_->step();
    scenes_->step();
}

void Engine::advance(double ms, const std::function<bool()>& stop) {
    // Whole frames only, as a device runs them; a remainder waits for the next call.
    if (ms > 0) pendingMs_ += ms;
    while (pendingMs_ >= Clock::kFrameMs - 1e-6) {
        if (stop && stop()) {
            pendingMs_ = 0;
            return;
        }
        stepFrame(Clock::kFrameMs);
        pendingMs_ -= Clock::kFrameMs;
    }
}

int Engine::addKeyListener(KeyListener l) {
    listeners_.push_back({nextListenerId_, std::move(l), nullptr, nullptr});
    return nextListenerId_++;
}

int Engine::addSystemListener(SystemListener l) {
    listeners_.push_back({nextListenerId_, nullptr, std::move(l), nullptr});
    return nextListenerId_++;
}

int Engine::addTextListener(std::function<void(const std::string&)> l) {
    listeners_.push_back({nextListenerId_, nullptr, nullptr, std::move(l)});
    return nextListenerId_++;
}

void Engine::typeText(const std::string& text) {
    auto copy = listeners_;
    for (auto& l : copy)
        if (l.text) l.text(text);
}

void Engine::removeListener(int id) {
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void Engine::emitSystemEvent(const std::string& name) {
    auto copy = listeners_;
    for (auto& l : copy)
        if (l.sys) l.sys(name);
}

void Engine::key(const std::string& keyName) {
    KeyEvent ev{keyName, true};
    auto copy = listeners_;
    // The newest listener hears it first; one that consumes it stops it.
    for (auto it = copy.rbegin(); it != copy.rend(); ++it)
        if (it->key && it->key(ev)) return;
}

void Engine::dispatchTouch(const TouchEvent& ev) {
    if (auto f = focus_.lock()) {
        if (!f->isRemoved() && f->touchListener()) {
            auto l = f->touchListener();
            l(ev);
            if (ev.phase == Phase::Ended || ev.phase == Phase::Cancelled) focus_.reset();
            return;
        }
        focus_.reset();
    }
    for (const Group* layer : {curtainLayer_.get(), overlay_.get(), stage_.get()}) {
        for (auto& o : hitTest(*layer, {ev.x, ev.y})) {
            if (!o->touchListener()) continue;
            auto l = o->touchListener(); // the listener may remove its own object
            if (l(ev)) return;
        }
    }
}

void Engine::touch(Phase phase, float x, float y) {
    if (scenes_->isTransitioning()) return;
    if (phase == Phase::Began) {
        touchStartX_ = x;
        touchStartY_ = y;
    }
    dispatchTouch({phase, x, y, touchStartX_, touchStartY_});
}

void Engine::tap(float x, float y) {
    if (scenes_->isTransitioning()) return;
    const TapEvent ev{x, y, 1};
    for (const Group* layer : {curtainLayer_.get(), overlay_.get(), stage_.get()}) {
        for (auto& o : hitTest(*layer, {x, y})) {
            if (!o->tapListener()) continue;
            auto l = o->tapListener();
            if (l(ev)) return;
        }
    }
}

Point Engine::measureText(const std::string& font, float size, const std::string& text, float boxWidth) {
    return assets_->measureText(font, size, text, boxWidth);
}

Point Engine::imageSize(const std::string& path) { return assets_->pictureSize(path); }

std::filesystem::path Engine::fontFile(const std::string& font) const {
    return assets_->fontFile(font);
}

void Engine::draw() {
    if (!renderer_) return;
    // Pictures new to this frame (an overlay built without a scene change) decode side by side
    // on the helpers while the frame is drawn, not one after another on this thread.
    for (const Group* layer : {stage_.get(), overlay_.get()}) prefetchPictures(*layer);
    renderer_->drawFrame({stage_.get(), overlay_.get(), curtainLayer_.get()}, clock_);
    // In a window, the screen being entered gets its textures made during the transition's
    // frames, a few milliseconds each, so its first frame has nothing left to make.
    const Group* next = scenes_->entering();
    if (!headless_ && next) renderer_->prepare(*next, clock_, 5.0);
    if (!headless_ && !next) {
        std::erase_if(ahead_, [](const auto& g) { return g.expired(); });
        if (!ahead_.empty() && renderer_->prepare(*ahead_.front().lock(), clock_, 3.0)) ahead_.erase(ahead_.begin());
    }
    if (entering_ && !next) trimDue_ = true;
    entering_ = next;
}

void Engine::prepareAhead(const std::shared_ptr<const Group>& root) {
    if (headless_ || !root) return;
    prefetchPictures(*root);
    ahead_.push_back(root);
}

void Engine::prefetchPictures(const Group& root) {
    std::function<void(const DisplayObject&)> visit = [&](const DisplayObject& o) {
        if (!o.isVisible || o.alpha <= 0.f) return;
        switch (o.kind()) {
        case Kind::Group:
        case Kind::Scroll:
            for (const auto& c : static_cast<const Group&>(o).children()) visit(*c);
            break;
        case Kind::Image: assets_->prefetch(static_cast<const Image&>(o).path()); break;
        case Kind::Sprite: assets_->prefetch(static_cast<const Sprite&>(o).path()); break;
        case Kind::Rect:
            if (const auto& f = static_cast<const Rect&>(o).fillImage; !f.empty()) assets_->prefetch(f);
            break;
        case Kind::Circle:
            if (const auto& f = static_cast<const Circle&>(o).fillImage; !f.empty()) assets_->prefetch(f);
            break;
        case Kind::Text: break;
        }
    };
    for (const auto& c : root.children()) visit(*c);
}

bool Engine::screenshot(const std::filesystem::path& file) {
    if (!headless_) {
        // Draw the same tree offscreen so the picture does not depend on the window's scaling; the
        // offscreen frame is kept, so the next shot draws only what changed.
        if (!shotRenderer_) shotRenderer_ = Renderer::offscreen(device_.width, device_.height, *assets_);
        if (!shotRenderer_) return false;
        shotRenderer_->drawFrame({stage_.get(), overlay_.get(), curtainLayer_.get()}, clock_);
        return shotRenderer_->savePng(file);
    }
    draw();
    return renderer_ && renderer_->savePng(file);
}

bool Engine::openWindow() {
    if (window_) return true;
    const bool hadVideo = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    if (!initSdl(true) || showsNothing(SDL_GetCurrentVideoDriver())) {
        if (!hadVideo && SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        --gSdlUsers;
        noDisplay_ = true;
        return false;
    }
    // Fit the phone's screen into the desktop, keeping its proportions.
    SDL_Rect usable{0, 0, 1280, 800};
    SDL_GetDisplayUsableBounds(0, &usable);
    const double fit = std::min({1.0, (usable.w * 0.95) / device_.width, (usable.h * 0.9) / device_.height});
    window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 static_cast<int>(device_.width * fit), static_cast<int>(device_.height * fit),
                                 SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        std::fprintf(stderr, "cannot open a window: %s\n", SDL_GetError());
        return false;
    }
    renderer_ = Renderer::window(window_, device_.width, device_.height, *assets_);
    if (!renderer_) {
        std::fprintf(stderr, "cannot create a renderer: %s\n", SDL_GetError());
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }
    headless_ = false;
    // The window shows at once; what is on the stage comes with the next frames.
    draw();
    present();
    lastFrame_ = SDL_GetPerformanceCounter();
    return true;
}

void Engine::runSteps(const std::vector<std::function<void()>>& steps, double budgetMs) {
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 since = SDL_GetPerformanceCounter();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        steps[i]();
        if (!window_ || i + 1 == steps.size()) continue;
        if ((SDL_GetPerformanceCounter() - since) * 1000.0 / freq < budgetMs) continue;
        // Input waits in SDL's queue for the first frame of the loop; nothing can take it yet.
        SDL_PumpEvents();
        draw();
        present();
        since = SDL_GetPerformanceCounter();
    }
    if (window_) lastFrame_ = SDL_GetPerformanceCounter();
}

void Engine::present() {
    renderer_->present();
    if (presented_) presented_();
}

bool Engine::windowFrame() {
    if (!window_) return false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            emitSystemEvent("applicationExit");
            quit_ = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button != SDL_BUTTON_LEFT) break;
            mouseDown_ = true;
            downX_ = static_cast<float>(e.button.x);
            downY_ = static_cast<float>(e.button.y);
            touch(Phase::Began, downX_, downY_);
            break;
        case SDL_MOUSEMOTION:
            if (mouseDown_) touch(Phase::Moved, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP: {
            if (e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
            mouseDown_ = false;
            const float x = static_cast<float>(e.button.x), y = static_cast<float>(e.button.y);
            touch(Phase::Ended, x, y);
            if (std::hypot(x - downX_, y - downY_) < 0.02f * device_.width) tap(x, y);
            break;
        }
        case SDL_KEYDOWN:
            // Escape stands in for the phone's back key.
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) key("back");
            else if (e.key.keysym.sym == SDLK_BACKSPACE) key("deleteBack");
            else if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) key("enter");
            break;
        case SDL_TEXTINPUT: typeText(e.text.text); break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET: renderer_->invalidate(); break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) emitSystemEvent("applicationSuspend");
            else if (e.window.event == SDL_WINDOWEVENT_RESTORED) emitSystemEvent("applicationResume");
            break;
        default: break;
        }
    }
    if (quit_) return false;
    const Uint64 now = SDL_GetPerformanceCounter();
    // Clamp long stalls so timers do not fire in a burst after a drag of the window.
    const double dt = std::min(100.0, (now - lastFrame_) * 1000.0 / static_cast<double>(SDL_GetPerformanceFrequency()));
    lastFrame_ = now;
    stepFrame(dt);
    draw();
    present();
#if defined(__GLIBC__)
    // Once a screen is in, the heap gives back what the previous screen and the entry's buffers
    // (decoded pictures, masks, texts, freed once uploaded) left free: glibc keeps large freed
    // blocks, on every thread that decoded, for buffers to come.
    if (trimDue_ || ++sinceTrim_ >= 60) {
        trimDue_ = false;
        sinceTrim_ = 0;
        malloc_trim(0);
    }
#endif
    return !quit_;
}

bool Engine::runWindow() {
    if (!openWindow()) return false;
    // The clock starts with the loop: what ran since the window opened is not a frame's time.
    lastFrame_ = SDL_GetPerformanceCounter();
    // A present that waits for the display paces the loop by itself. Where it does not (no vsync,
    // an offscreen video driver) the loop would spin as fast as it can draw, and some GL drivers
    // then pile up frames faster than they free them: no frame is let through sooner than this.
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    const double shortest = 1000.0 / 120;
    Uint64 start = lastFrame_;
    while (windowFrame()) {
        const double took = (SDL_GetPerformanceCounter() - start) * 1000.0 / freq;
        if (took < shortest) SDL_Delay(static_cast<Uint32>(std::ceil(shortest - took)));
        start = SDL_GetPerformanceCounter();
    }
    return true;
}

} // namespace eng
