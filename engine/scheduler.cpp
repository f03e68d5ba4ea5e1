/*
 * Keeps timers, tweens and frame listeners as tasks on one clock and runs the due ones when step()
 * is called. The scheduler's lists own the tasks while handles hold them weakly, so a handle to
 * dropped work does nothing. Cancelling sets a mark, and marked tasks leave the lists at the end
 * of a step, or at once when cancelAll runs outside one. Work added during a step waits in a
 * second list and joins the first as the step ends.
 */
#include "engine/scheduler.h"

#include <algorithm>

#include "engine/clock.h"

namespace eng {

enum class TaskKind { Timer, Tween, Frame };

struct TweenTrack {
    float DisplayObject::*field = nullptr; // x, y, alpha, ... (width/height go through setters)
    int sizeProp = 0;                      // 1 width, 2 height
    float from = 0, to = 0;
};

struct Task {
    TaskKind kind = TaskKind::Timer;
    bool done = false;
    bool paused = false;
    double pausedAt = 0;
    const Clock* clock = nullptr;
    // timers
    double due = 0, interval = 0;
    int remaining = 1; // <= 0: without end
    std::function<void()> fn;
    // tweens
    std::weak_ptr<DisplayObject> target;
    // Compared as an address and never dereferenced, so it may outlive the object.
    const DisplayObject* targetRaw = nullptr;
    TweenParams params;
    double start = 0;
    bool started = false;
    bool reverse = false; // tweenFrom
    std::vector<TweenTrack> tracks;
    // frame listeners
    std::function<void(double)> frameFn;
};

void Handle::cancel() {
    if (auto t = task_.lock()) t->done = true;
}

void Handle::pause() {
    auto t = task_.lock();
    if (!t || t->done || t->paused) return;
    t->paused = true;
    t->pausedAt = t->clock->nowMs();
}

// Moves both time bases by the length of the hold, so the time left is unchanged: a timer due at
// 500, paused at 200 and resumed at 900, becomes due at 1200, still 300 ms away.
void Handle::resume() {
    auto t = task_.lock();
    if (!t || t->done || !t->paused) return;
    t->paused = false;
    // shift its schedule by the time it was held
    const double held = t->clock->nowMs() - t->pausedAt;
    t->due += held;
    t->start += held;
}

bool Handle::isActive() const {
    auto t = task_.lock();
    return t && !t->done;
}

Handle Scheduler::add(std::shared_ptr<Task> t) {
    // Set before the pause below, which reads the time through it.
    t->clock = &clock_;
    Handle h{t};
    if (paused_ && t->kind != TaskKind::Frame) h.pause();
    (stepping_ ? incoming_ : tasks_).push_back(std::move(t));
    return h;
}

Handle Scheduler::after(double ms, std::function<void()> fn) { return every(ms, std::move(fn), 1); }

Handle Scheduler::every(double ms, std::function<void()> fn, int count) {
    auto t = std::make_shared<Task>();
    t->kind = TaskKind::Timer;
    t->interval = std::max(0.0, ms);
    t->due = clock_.nowMs() + t->interval;
    t->remaining = count;
    t->fn = std::move(fn);
    return add(std::move(t));
}

Handle Scheduler::tween(const ObjPtr& target, TweenParams p) {
    auto t = std::make_shared<Task>();
    t->kind = TaskKind::Tween;
    t->target = target;
    t->targetRaw = target.get();
    // The delay is read here because the next statement moves p away.
    t->start = clock_.nowMs() + std::max(0.0, p.delay);
    t->params = std::move(p);
    return add(std::move(t));
}

Handle Scheduler::tweenFrom(const ObjPtr& target, TweenParams p) {
    Handle h = tween(target, std::move(p));
    // The object jumps to the "from" values at once and moves back to where it is now.
    auto& t = stepping_ ? incoming_.back() : tasks_.back();
    t->reverse = true;
    return h;
}

Handle Scheduler::onFrame(std::function<void(double)> fn) {
    auto t = std::make_shared<Task>();
    t->kind = TaskKind::Frame;
    t->frameFn = std::move(fn);
    return add(std::move(t));
}

void Scheduler::cancelTweensOf(const DisplayObject* target) {
    for (auto& t : tasks_)
        if (t->kind == TaskKind::Tween && t->targetRaw == target) t->done = true;
    for (auto& t : incoming_)
        if (t->kind == TaskKind::Tween && t->targetRaw == target) t->done = true;
}

void Scheduler::cancelAll() {
    for (auto& t : tasks_) t->done = true;
    for (auto& t : incoming_) t->done = true;
    // During a step the marks must do: step() walks tasks_ by index and may be inside a callback
    // one of these tasks owns, which clearing would destroy.
    if (!stepping_) {
        tasks_.clear();
        incoming_.clear();
    }
}

void Scheduler::setPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    for (auto* list : {&tasks_, &incoming_})
        for (auto& t : *list) {
            if (t->kind == TaskKind::Frame) continue;
            if (paused) Handle(t).pause();
            else Handle(t).resume();
        }
}

size_t Scheduler::liveCount() const {
    return static_cast<size_t>(std::count_if(tasks_.begin(), tasks_.end(), [](auto& t) { return !t->done; })) +
           incoming_.size();
}

namespace {

void setProp(DisplayObject& o, const TweenTrack& tr, float v) {
    if (tr.field) o.*(tr.field) = v;
    else if (tr.sizeProp == 1) o.setWidth(v);
    else o.setHeight(v);
}

// Reads the starting values when the delay is over rather than when the tween was requested, so a
// delayed tween sets out from wherever the object is by then. With x at 10 and a target of 50 the
// track runs 10 to 50; reversed, it runs 50 to 10.
void beginTween(Task& t, DisplayObject& o) {
    const TweenParams& p = t.params;
    auto track = [&](const std::optional<float>& v, float DisplayObject::*f) {
        if (v) t.tracks.push_back({f, 0, o.*f, *v});
    };
    track(p.x, &DisplayObject::x);
    track(p.y, &DisplayObject::y);
    track(p.alpha, &DisplayObject::alpha);
    track(p.xScale, &DisplayObject::xScale);
    track(p.yScale, &DisplayObject::yScale);
    track(p.rotation, &DisplayObject::rotation);
    if (p.width) t.tracks.push_back({nullptr, 1, o.width(), *p.width});
    if (p.height) t.tracks.push_back({nullptr, 2, o.height(), *p.height});
    if (t.reverse)
        for (auto& tr : t.tracks) std::swap(tr.from, tr.to);
    t.started = true;
}

} // namespace

void Scheduler::step() {
    const double now = clock_.nowMs();
    stepping_ = true;
    // Collect first, then run: a callback may cancel or add work without disturbing this pass. Nothing
    // leaves `tasks_` while stepping (added work waits in `incoming_`, cancelled work is only marked),
    // so the tasks and their callbacks stay alive for the whole pass without copies.
    const size_t n = tasks_.size();
    for (size_t i = 0; i < n; ++i) {
        Task* t = tasks_[i].get();
        if (t->done) continue;
        if (t->paused) continue;
        switch (t->kind) {
        case TaskKind::Timer:
            // The small tolerance keeps rounding in the summed times from pushing a task to the
            // next step.
            if (now + 1e-6 < t->due) break;
            // Settled before the callback runs, so a last run already sees its handle inactive. A
            // count of 3 goes 2, 1, 0 and ends; zero or less skips the countdown and repeats. The
            // next due time builds on the old one, not on now, so late steps cause no drift: with
            // a 100 ms interval due at 100 and a step at 350, it runs once, is due at 200, and
            // catches up one run per step. A zero interval advances by a frame instead, so its due
            // time still moves.
            if (t->remaining > 0 && --t->remaining == 0) t->done = true;
            else t->due += t->interval > 0 ? t->interval : Clock::kFrameMs;
            if (t->fn) t->fn();
            break;
        case TaskKind::Tween: {
            auto obj = t->target.lock();
            if (!obj || obj->isRemoved()) {
                t->done = true;
                break;
            }
            if (now + 1e-6 < t->start) break;
            if (!t->started) beginTween(*t, *obj);
            const double d = t->params.time;
            // A time of zero or less finishes in one step and avoids dividing by zero. For
            // example, start 1000, time 500 and now 1250 give 0.5; if the ease also yields 0.5, a
            // track from 10 to 50 sets 30.
            const float prog = d <= 0 ? 1.f : static_cast<float>(std::min(1.0, (now - t->start) / d));
            const float e = ease(t->params.ease, prog);
            for (const auto& tr : t->tracks) setProp(*obj, tr, tr.from + (tr.to - tr.from) * e);
            if (prog >= 1.f) {
                t->done = true;
                if (t->params.onComplete) t->params.onComplete();
            }
            break;
        }
        case TaskKind::Frame:
            if (t->frameFn) t->frameFn(now);
            break;
        }
    }
    stepping_ = false;
    // Safe to erase from here on, as no callback is running; work cancelled while it waited is
    // never moved over.
    std::erase_if(tasks_, [](const auto& t) { return t->done; });
    for (auto& t : incoming_)
        if (!t->done) tasks_.push_back(std::move(t));
    incoming_.clear();
}

Handle Tasks::keep(Handle h) {
    // Finished work is dropped now and then, so an object that keeps scheduling stays small.
    if (handles_.size() >= pruneAt_) {
        std::erase_if(handles_, [](const Handle& k) { return !k.isActive(); });
        // Doubling the threshold keeps pruning rare: 20 live handles put the next prune at 40,
        // while 10 leave it at 32.
        pruneAt_ = std::max<size_t>(32, 2 * handles_.size());
    }
    handles_.push_back(h);
    return h;
}

void Tasks::cancelAll() {
    for (auto& h : handles_) h.cancel();
    handles_.clear();
    pruneAt_ = 32;
}

size_t Tasks::liveCount() const {
    return size_t(std::count_if(handles_.begin(), handles_.end(), [](const Handle& h) { return h.isActive(); }));
}

} // namespace eng
