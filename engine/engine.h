#pragma once
// The engine: one clock, the stage, the scene manager and one drawing path shared by the window
// and the headless front end.
#include <filesystem>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/clock.h"
#include "engine/device.h"
#include "engine/display.h"
#include "engine/scene.h"
#include "engine/scheduler.h"

struct SDL_Window;

namespace eng {

class Renderer;
class AssetCache;

struct EngineOptions {
    bool headless = true;
    Device device = defaultDevice();
    std::filesystem::path resources; // the game's resource folder
    Clock clock = Clock(0, 0);
    // Font name as the game writes it -> font file; unset uses the renderer's fallback.
    std::function<std::filesystem::path(const std::string&)> fontResolver;
    // Font name -> drawn size per asked size; unset draws every font at the size asked.
    std::function<float(const std::string&)> fontScale;
    std::string title = "Quillora";
};

struct KeyEvent {
    std::string keyName; // "back", "deleteBack", "enter"
    bool down = true;
};
using KeyListener = std::function<bool(const KeyEvent&)>;
// "applicationStart", "applicationSuspend", "applicationResume", "applicationExit"
using SystemListener = std::function<void(const std::string&)>;

class Engine {
public:
    explicit Engine(EngineOptions o);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Clock& clock() { return clock_; }
    const Device& device() const { return device_; }
    int width() const { return device_.width; }
    int height() const { return device_.height; }
    bool isHeadless() const { return headless_; }
    const std::filesystem::path& resources() const { return resources_; }

    // Scene objects live here; platform overlays (alerts, ads, store sheets) above the scenes.
    Group& stage() { return *stage_; }
    Group& overlay() { return *overlay_; }
    SceneManager& scenes() { return *scenes_; }
    // Work that belongs to no scene (effects, overlays); never cancelled by a scene change.
    Scheduler& appSched() { return *appSched_; }

    // Advances the clock by ms in whole frames of 1000/60 ms, running timers, tweens and frame
    // listeners at each frame, drawing nothing. Time short of a frame is carried to the next call.
    // Once `stop` says so between two frames, the rest of the time is dropped.
    void advance(double ms, const std::function<bool()>& stop = {});
    // One frame of dtMs: the clock moves, then everything due runs.
    void stepFrame(double dtMs);

    // Input, as the platform would deliver it. Touches are swallowed during a scene effect.
    void touch(Phase phase, float x, float y);
    void tap(float x, float y);
    void key(const std::string& keyName);
    // Later touch phases go to this object until it is cleared (nullptr).
    void setFocus(const ObjPtr& o) { focus_ = o; }

    // Listeners that stay for the run; the returned id removes one.
    int addKeyListener(KeyListener l);
    int addSystemListener(SystemListener l);
    // Typed text (the window's keyboard, or the driver's `type`).
    int addTextListener(std::function<void(const std::string&)> l);
    void typeText(const std::string& text);
    void removeListener(int id);
    void emitSystemEvent(const std::string& name);

    // Text and picture metrics, from the renderer's caches.
    Point measureText(const std::string& font, float size, const std::string& text, float boxWidth);
    Point imageSize(const std::string& path);
    std::filesystem::path fontFile(const std::string& font) const;

    // Draws the frame. Headless, only a screenshot needs one.
    void draw();
    // What a screen may show later with no transition to get it ready (an overlay's fixed boxes
    // and texts, built the same way into a group of their own, never drawn): in a window its
    // textures are made in frames that enter no screen, a few milliseconds a frame. The caller
    // keeps the group while it matters; one let go is forgotten. Headless nothing is done.
    void prepareAhead(const std::shared_ptr<const Group>& root);
    // Starts decoding, off the frame thread, the pictures of what `root` will show.
    void prefetchPictures(const Group& root);
    // Writes a PNG of what the screen shows now.
    bool screenshot(const std::filesystem::path& file);
    Renderer& renderer() { return *renderer_; }

    // The window's main loop until quit; false when no window could be opened.
    bool runWindow();
    // The same in steps: opens the window (and shows a first frame at once), then one frame of
    // events, time, drawing and present a call, false once quit. No window opens on a video driver
    // that shows nothing (offscreen, dummy) nor when video cannot start: noDisplay() says so.
    bool openWindow();
    bool windowFrame();
    bool noDisplay() const { return noDisplay_; }
    // Set-up work after the window opened, in order: in a window a frame is shown whenever the
    // steps since the last one took budgetMs, so the window never waits for all of it at once;
    // headless the steps run back to back. The clock does not move.
    void runSteps(const std::vector<std::function<void()>>& steps, double budgetMs);
    // Called after each present of the window.
    void onPresent(std::function<void()> f) { presented_ = std::move(f); }
    void requestQuit() { quit_ = true; }
    bool quitRequested() const { return quit_; }

private:
    void dispatchTouch(const TouchEvent& ev);
    Clock clock_;
    Device device_;
    bool headless_;
    std::filesystem::path resources_;
    std::function<std::filesystem::path(const std::string&)> fontResolver_;
    std::function<float(const std::string&)> fontScale_;
    std::string title_;
    std::shared_ptr<Group> stage_, overlay_, curtainLayer_;
    std::unique_ptr<Scheduler> appSched_;
    std::unique_ptr<SceneManager> scenes_;
    std::unique_ptr<AssetCache> assets_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<Renderer> shotRenderer_;  // a window's screenshots
    SDL_Window* window_ = nullptr;
    std::weak_ptr<DisplayObject> focus_;
    float touchStartX_ = 0, touchStartY_ = 0;
    struct Listener {
        int id;
        KeyListener key;
        SystemListener sys;
        std::function<void(const std::string&)> text;
    };
    std::vector<Listener> listeners_;
    int nextListenerId_ = 1;
    bool quit_ = false;
    bool noDisplay_ = false;
    double pendingMs_ = 0; // time asked for but short of a whole frame
    void present();
    std::function<void()> presented_;
    std::uint64_t lastFrame_ = 0;  // the window's last frame, in performance-counter ticks
    bool mouseDown_ = false;
    const Group* entering_ = nullptr;  // the screen a transition was entering at the last frame
    std::vector<std::weak_ptr<const Group>> ahead_;  // prepareAhead's groups not yet ready
    bool trimDue_ = false;
    int sinceTrim_ = 0;  // frames since the heap last gave back its free memory
    float downX_ = 0, downY_ = 0;
    friend class SceneManager;
    Group& curtainLayer() { return *curtainLayer_; }
};

} // namespace eng
