#pragma once
// Timers, tweens and frame listeners. Each scene visit owns one Scheduler; leaving the
// scene cancels it, so no callback reaches a destroyed screen.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/display.h"
#include "engine/ease.h"

namespace eng {

class Clock;
struct Task;

// A handle to a timer, tween or frame listener. Dropping it does not cancel.
class Handle {
public:
    Handle() = default;
    explicit Handle(std::weak_ptr<Task> t) : task_(std::move(t)) {}
    void cancel();
    void pause();
    void resume();
    // Still scheduled (not finished, not cancelled).
    bool isActive() const;
    explicit operator bool() const { return isActive(); }

private:
    std::weak_ptr<Task> task_;
};

// The properties a tween moves; unset ones stay as they are.
struct TweenParams {
    std::optional<float> x, y, alpha, xScale, yScale, rotation, width, height;
    double time = 500;  // ms
    double delay = 0;   // ms
    Ease ease = Ease::Linear;
    std::function<void()> onComplete;
};

class Scheduler {
public:
    explicit Scheduler(const Clock& clock) : clock_(clock) {}
    ~Scheduler() { cancelAll(); }
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Runs fn once after ms (at the first step at or past that time).
    Handle after(double ms, std::function<void()> fn);
    // Runs fn every ms, `count` times (count <= 0: without end).
    Handle every(double ms, std::function<void()> fn, int count = 0);
    // Moves the target's properties to the given values. The target is held weakly: removing it
    // from the tree ends the tween silently, without its completion.
    Handle tween(const ObjPtr& target, TweenParams p);
    // Moves the target from the given values to its current ones.
    Handle tweenFrom(const ObjPtr& target, TweenParams p);
    // Called at every step with the clock's time in ms.
    Handle onFrame(std::function<void(double)> fn);

    // Cancels every tween on the target.
    void cancelTweensOf(const DisplayObject* target);
    void cancelAll();
    // Holds every timer and tween as one (frame listeners keep running, so a watcher can lift the hold);
    // work added while held starts held. Lifting it shifts each schedule by the time it was held.
    void setPaused(bool paused);
    // Runs what is due at the clock's current time. Work added while stepping starts next step.
    void step();
    size_t liveCount() const;

private:
    Handle add(std::shared_ptr<Task> t);
    const Clock& clock_;
    std::vector<std::shared_ptr<Task>> tasks_;
    bool stepping_ = false;
    bool paused_ = false;
    std::vector<std::shared_ptr<Task>> incoming_;
};

// The timers, tweens and frame listeners one object starts for itself. They are cancelled when the
// object goes (or at cancelAll), so none can call back into it afterwards: an object whose callbacks
// capture `this` schedules through its own Tasks instead of straight on the scheduler.
class Tasks {
public:
    Tasks() = default;
    explicit Tasks(Scheduler& sched) : sched_(&sched) {}
    ~Tasks() { cancelAll(); }
    Tasks(const Tasks&) = delete;
    Tasks& operator=(const Tasks&) = delete;
    // Taking another's work cancels this one's first.
    Tasks(Tasks&& o) noexcept : sched_(o.sched_), handles_(std::move(o.handles_)), pruneAt_(o.pruneAt_) { o.handles_.clear(); }
    Tasks& operator=(Tasks&& o) noexcept {
        if (this != &o) {
            cancelAll();
            sched_ = o.sched_;
            handles_ = std::move(o.handles_);
            o.handles_.clear();
            pruneAt_ = o.pruneAt_;
        }
        return *this;
    }

    // Cancels what runs on the previous scheduler and schedules on `sched` from now on.
    void bind(Scheduler& sched) {
        cancelAll();
        sched_ = &sched;
    }
    Handle after(double ms, std::function<void()> fn) { return keep(sched_->after(ms, std::move(fn))); }
    Handle every(double ms, std::function<void()> fn, int count = 0) {
        return keep(sched_->every(ms, std::move(fn), count));
    }
    Handle tween(const ObjPtr& target, TweenParams p) { return keep(sched_->tween(target, std::move(p))); }
    Handle onFrame(std::function<void(double)> fn) { return keep(sched_->onFrame(std::move(fn))); }
    // Adopts work started elsewhere, so it is cancelled with the rest.
    Handle keep(Handle h);
    void cancelAll();
    // Still scheduled, of what this object started.
    size_t liveCount() const;

private:
    Scheduler* sched_ = nullptr;
    std::vector<Handle> handles_;
    size_t pruneAt_ = 32;
};

} // namespace eng
