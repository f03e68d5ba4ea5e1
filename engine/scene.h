#pragma once
// Scenes by name and the changes between them.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/display.h"
#include "engine/scheduler.h"

namespace eng {

class Engine;

// A screen. One object per scene name lives for the whole run, so fields its load-time set-up
// does not assign again keep the values of the previous visit.
class Scene {
public:
    virtual ~Scene() = default;
    // Load-time set-up: runs at every entry, not when the scene on show is rebuilt.
    virtual void load() {}
    // The builder: fills the visit's fresh group `view` and wires its listeners.
    virtual void build(Group& view) = 0;
    // After the scene was left for another one, its group and scheduler gone: for what lives outside
    // them (a service's listener).
    virtual void left() {}

    // The running visit's scheduler and group; valid from load() until the scene is left.
    Scheduler& sched() { return *sched_; }
    Group& view() { return *view_; }
    Engine& engine() { return *engine_; }
    bool isOnShow() const { return sched_ != nullptr; }

private:
    friend class SceneManager;
    Engine* engine_ = nullptr;
    Scheduler* sched_ = nullptr;
    Group* view_ = nullptr;
};

enum class Effect { None, Fade, MoveFromRight };
// "fade", "moveFromRight"; anything else is no effect.
Effect effectFromName(const std::string& name);

class SceneManager {
public:
    explicit SceneManager(Engine& e);
    ~SceneManager();

    void add(const std::string& name, std::unique_ptr<Scene> scene);
    bool has(const std::string& name) const { return scenes_.count(name) > 0; }
    Scene* find(const std::string& name) const;

    // Runs the target's load-time set-up (unless it is the scene on show) and builder now, then plays
    // the effect; the old scene's group and scheduler die when the effect ends (a scene rebuilt onto
    // itself stops its old visit's work at once). Ignored (false) while an effect runs or when no scene
    // has that name.
    bool gotoScene(const std::string& name, Effect effect = Effect::None);
    bool gotoScene(const std::string& name, const std::string& effect) { return gotoScene(name, effectFromName(effect)); }

    const std::string& current() const { return currentName_; }
    bool isTransitioning() const { return transitioning_; }
    // The group of the scene being entered, while its effect runs; nullptr otherwise.
    const Group* entering() const { return transitioning_ && shown_ ? shown_->group.get() : nullptr; }
    // Steps the schedulers of the scenes alive now (the shown one and, during an effect, the old one).
    void step();
    // Cancels everything of every live visit (shutdown).
    void shutdown();

private:
    struct Visit {
        std::string name;
        Scene* scene = nullptr;
        std::shared_ptr<Group> group;
        std::unique_ptr<Scheduler> sched;
    };
    void adoptStrays(Visit& into);
    void finish();

    Engine& engine_;
    std::map<std::string, std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Visit> shown_, leaving_;
    std::string currentName_;
    bool transitioning_ = false;
};

} // namespace eng
