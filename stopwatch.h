#pragma once
// A countdown (given seconds) or a stopwatch (none) on the app's millisecond clock, with pause,
// resume and extra time. No screen keeps its clock with it yet; it is here for screens that want one.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace eng {
class Engine;
}

namespace quill {

class Stopwatch {
public:
    using NowMs = std::function<double()>;
    // Started now; a countdown when `seconds` is given.
    Stopwatch(NowMs now, std::optional<double> seconds = std::nullopt);
    // On the engine's clock (milliseconds since the app started).
    static Stopwatch onEngine(eng::Engine& engine, std::optional<double> seconds = std::nullopt);

    // "0:00" below one second; minutes unpadded, seconds padded: 754 -> "12:34".
    static std::string format(std::int64_t seconds);

    bool isCountdown() const { return endTime_.has_value(); }
    // A countdown runs out later; a stopwatch counts as having started earlier.
    void addTime(double seconds);
    double getElapsed() const;
    std::int64_t getElapsedSeconds() const;
    // Countdown only (0 for a stopwatch); negative once it has run out.
    double getRemaining() const;
    std::int64_t getRemainingSeconds() const;
    bool isElapsed() const;
    bool isPaused() const { return pauseStart_.has_value(); }
    void pause();
    // A countdown's end moves by the pause, so its elapsed time still counts the pause.
    void resume();
    std::string toElapsedString() const;
    // "00:00" for a stopwatch (its own spelling), else format(remaining seconds).
    std::string toRemainingString() const;
    bool isOver(double hours) const;

    double startTime() const { return startTime_; }

private:
    double reference() const { return pauseStart_ ? *pauseStart_ : now_(); }
    NowMs now_;
    double startTime_;
    std::optional<double> endTime_;
    std::optional<double> pauseStart_;
};

} // namespace quill
