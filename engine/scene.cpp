#include "engine/scene.h"

#include <algorithm>
#include <cstdio>

#include "engine/engine.h"

namespace eng {

// Any unrecognised name, the empty one included, gives None rather than an error.
Effect effectFromName(const std::string& name) {
    if (name == "fade") return Effect::Fade;
    if (name == "moveFromRight") return Effect::MoveFromRight;
    return Effect::None;
}

SceneManager::SceneManager(Engine& e) : engine_(e) {}

SceneManager::~SceneManager() { shutdown(); }

// Adding a second scene under a used name destroys the first, so it must not be the one on show.
void SceneManager::add(const std::string& name, std::unique_ptr<Scene> scene) {
    scene->engine_ = &engine_;
    scenes_[name] = std::move(scene);
}

Scene* SceneManager::find(const std::string& name) const {
    auto it = scenes_.find(name);
    return it == scenes_.end() ? nullptr : it->second.get();
}

void SceneManager::adoptStrays(Visit& into) {
    // Objects put straight on the stage belong to the scene that was being shown or built.
    Group& stage = engine_.stage();
    // Gathered first and moved afterwards, because moving an object may alter the child list being
    // walked.
    std::vector<ObjPtr> strays;
    for (const auto& c : stage.children()) {
        const bool isVisitGroup = (shown_ && c == shown_->group) || (leaving_ && c == leaving_->group) ||
                                  c == into.group;
        if (!isVisitGroup) strays.push_back(c);
    }
    for (auto& s : strays) into.group->insert(s);
}

bool SceneManager::gotoScene(const std::string& name, Effect effect) {
    if (transitioning_) {
        std::fprintf(stderr, "scene: change to \"%s\" ignored during a transition\n", name.c_str());
        return false;
    }
    Scene* target = find(name);
    if (!target) {
        std::fprintf(stderr, "scene: no scene is registered as \"%s\"\n", name.c_str());
        return false;
    }
    if (shown_) adoptStrays(*shown_);

    auto next = std::make_unique<Visit>();
    next->name = name;
    next->scene = target;
    next->group = std::make_shared<Group>(&engine_);
    next->group->name = name;
    next->sched = std::make_unique<Scheduler>(engine_.clock());
    const bool rebuild = shown_ && shown_->scene == target;

    leaving_ = std::move(shown_);
    // A scene rebuilt onto itself is one object for both visits: the old visit's timers and tweens
    // would act on the new visit's state (and on parts the new build replaces), so they stop now and
    // its picture stays still while the effect plays.
    if (rebuild) leaving_->sched->cancelAll();
    shown_ = std::move(next);
    currentName_ = name;
    transitioning_ = true;
    Visit& v = *shown_;
    engine_.stage().insert(v.group);
    v.group->isVisible = false;
    target->sched_ = v.sched.get();
    target->view_ = v.group.get();
    if (!rebuild) target->load();
    if (shown_.get() != &v) return true; // the set-up itself moved on (ignored changes cannot, but be safe)
    target->build(*v.group);
    adoptStrays(v);
    engine_.prefetchPictures(*v.group);

    Scheduler& app = engine_.appSched();
    Group* newGroup = v.group.get();
    auto swap = [this, newGroup] {
        if (leaving_) leaving_->group->isVisible = false;
        newGroup->isVisible = true;
    };
    switch (effect) {
    case Effect::Fade: {
        auto curtain = newRect(engine_.curtainLayer(), engine_.width() / 2.f, engine_.height() / 2.f,
                               static_cast<float>(engine_.width()), static_cast<float>(engine_.height()));
        curtain->fill = {0, 0, 0, 1};
        curtain->alpha = 0;
        curtain->onTouch([](const TouchEvent&) { return true; });
        std::weak_ptr<Rect> weak = curtain;
        app.tween(curtain, {.alpha = 1.f, .time = 200, .onComplete = [this, swap, weak] {
            swap();
            if (auto c = weak.lock())
                engine_.appSched().tween(c, {.alpha = 0.f, .time = 200, .onComplete = [this, weak] {
                    if (auto c2 = weak.lock()) c2->removeSelf();
                    finish();
                }});
        }});
        break;
    }
    case Effect::MoveFromRight: {
        newGroup->isVisible = true;
        newGroup->x = static_cast<float>(engine_.width());
        app.tween(v.group, {.x = 0.f, .time = 500, .ease = Ease::OutQuad, .onComplete = [this] { finish(); }});
        break;
    }
    case Effect::None:
        app.after(50, [this, swap] {
            swap();
            finish();
        });
        break;
    }
    return true;
}

void SceneManager::finish() {
    if (leaving_) {
        leaving_->sched->cancelAll();
        leaving_->group->removeSelf();
        // A scene left for another one is unloaded; a rebuilt one keeps the new visit's pointers.
        Scene* left = nullptr;
        // In a rebuild both visits share one scene, so clearing here would wipe the new visit's
        // pointers.
        if (leaving_->scene != shown_->scene) {
            leaving_->scene->sched_ = nullptr;
            leaving_->scene->view_ = nullptr;
            left = leaving_->scene;
        }
        leaving_.reset();
        // left() runs with the old visit already destroyed and transitioning_ still true, so a
        // gotoScene() made from it is refused.
        if (left) left->left();
    }
    if (shown_) {
        shown_->group->isVisible = true;
        shown_->group->x = 0;
    }
    transitioning_ = false;
}

void SceneManager::step() {
    // The old scene keeps running until its effect ends.
    if (leaving_) leaving_->sched->step();
    if (shown_) shown_->sched->step();
}

void SceneManager::shutdown() {
    // Pointers are cleared before the visits that own their targets go. Scenes get no left() call
    // here, and a second shutdown finds nothing to do.
    for (auto* v : {leaving_.get(), shown_.get()}) {
        if (!v) continue;
        v->sched->cancelAll();
        if (v->scene) {
            v->scene->sched_ = nullptr;
            v->scene->view_ = nullptr;
        }
    }
    leaving_.reset();
    shown_.reset();
}

} // namespace eng
