#pragma once
// What the platform services were asked to do ("sound soundFx/correct.mp3",
// "url https://...", "ad show interstitial"), in order. The headless driver's
// `log` command prints and clears it. The app owns one and hands it to the
// services.
//
// Only the latest maxCalls calls are kept: a game played in a window, where
// nothing ever reads the log, must not grow it for ever.

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace plat {

class CallLog {
public:
    static constexpr std::size_t maxCalls = 1000;

    void logCall(std::string line);
    // Everything logged since the last take (the latest maxCalls of it), oldest
    // first; the log is empty after.
    std::vector<std::string> takeCalls();
    const std::deque<std::string>& calls() const { return lines_; }
    // Calls dropped, oldest first, since the last take.
    std::size_t dropped() const { return dropped_; }

private:
    std::deque<std::string> lines_;
    std::size_t dropped_ = 0;
};

} // namespace plat
