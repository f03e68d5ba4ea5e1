/*
 * Measures time on a caller-supplied millisecond clock, either up from a start or down to an end.
 * Readings use one reference instant, the pause's start while paused and the present otherwise, so
 * they stand still during a pause. addTime and resume shift a countdown's end but a stopwatch's
 * start.
 */
#include "stopwatch.h"

#include <cmath>

#include "engine/engine.h"

namespace quill {
namespace {
// Rounds toward minus infinity, so -0.5 s of a countdown reads -1, not 0.
std::int64_t floorSeconds(double ms) { return static_cast<std::int64_t>(std::floor(ms / 1000.0)); }
} // namespace

// The clock is called through now_, since the parameter has been moved from; now_ must therefore
// stay declared before startTime_.
Stopwatch::Stopwatch(NowMs now, std::optional<double> seconds) : now_(std::move(now)), startTime_(now_()) {
    if (seconds) endTime_ = startTime_ + *seconds * 1000.0;
}

Stopwatch Stopwatch::onEngine(eng::Engine& engine, std::optional<double> seconds) {
    eng::Engine* e = &engine;
    return Stopwatch([e] { return e->clock().nowMs(); }, seconds);
}

std::string Stopwatch::format(std::int64_t s) {
    if (s < 1) return "0:00";
    std::int64_t minutes = 0;
    if (s > 59) {
        minutes = s / 60;
        s %= 60;
    }
    return std::to_string(minutes) + ":" + (s < 10 ? "0" : "") + std::to_string(s);
}

void Stopwatch::addTime(double seconds) {
    if (endTime_) *endTime_ += seconds * 1000.0;
    else startTime_ -= seconds * 1000.0;
}

double Stopwatch::getElapsed() const { return reference() - startTime_; }
std::int64_t Stopwatch::getElapsedSeconds() const { return floorSeconds(getElapsed()); }
double Stopwatch::getRemaining() const { return endTime_ ? *endTime_ - reference() : 0.0; }
std::int64_t Stopwatch::getRemainingSeconds() const { return floorSeconds(getRemaining()); }
bool Stopwatch::isElapsed() const { return endTime_ && getRemaining() <= 0; }

void Stopwatch::pause() {
    // A repeated pause keeps the first instant, so no paused time is lost.
    if (!pauseStart_) pauseStart_ = now_();
}

void Stopwatch::resume() {
    if (!pauseStart_) return;
    double paused = now_() - *pauseStart_;
    // Paused at 10 s and resumed at 15 s, a countdown due at 30 s now ends at 35 s.
    if (endTime_) *endTime_ += paused;
    else startTime_ += paused;
    pauseStart_.reset();
}

std::string Stopwatch::toElapsedString() const { return format(getElapsedSeconds()); }
std::string Stopwatch::toRemainingString() const { return endTime_ ? format(getRemainingSeconds()) : "00:00"; }
bool Stopwatch::isOver(double hours) const { return static_cast<double>(getElapsedSeconds()) >= hours * 3600.0; }

} // namespace quill
