#pragma once
// What the platform services were asked to do ("sound soundFx/correct.mp3",
// "url https://...", "ad show interstitial"), in order. The headless driver's
// `log` command prints and clears it. The app owns one and hands it to the
// services.

#include <string>
#include <vector>

namespace plat {

class CallLog {
public:
    void logCall(std::string line) { lines_.push_back(std::move(line)); }
    // Everything logged since the last take, oldest first; the log is empty after.
    std::vector<std::string> takeCalls();
    const std::vector<std::string>& calls() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

} // namespace plat
