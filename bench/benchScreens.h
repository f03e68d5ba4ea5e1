/*
 * Pins the inputs that would make timings drift from run to run, and keeps a table of driver
 * scripts, one for each screen. A benchmark builds its engine from the options, feeds a case's
 * lines to the driver one at a time, and starts timing once the last line has passed. Each script
 * ends in an expect line, so a failed navigation is reported instead of the wrong screen being
 * timed.
 */
#pragma once
// What the screen benchmarks share: a 1080 x 1920 phone on a fixed day, and the way a player gets
// to each screen they time.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/fonts.h"

namespace benchscreens {

inline eng::EngineOptions fullHd(bool headless) {
    eng::EngineOptions o;
    o.headless = headless;
    // The size is set after the lookup, so it stays 1080 x 1920 even when the device is not found.
    if (const eng::Device* d = eng::findDevice("android-1080x1920")) o.device = *d;
    o.device.width = 1080;
    o.device.height = 1920;
    o.resources = QUILLORA_RES_DIR;
    int64_t start = 0;
    eng::Clock::parseLocal("2024-05-03T09:00:00", 0, start);
    o.clock = eng::Clock(start, 0);
    o.fontResolver = [](const std::string& f) { return plat::resolveFont(f); };
    o.fontScale = [](const std::string& f) { return plat::fontSizeScale(f); };
    return o;
}

inline const std::string kToPlayMenu = "wait 1500\ntap name:playButton\nwait 1000\nexpect-scene scripts.playMenu";
inline const std::string kToRound = "wait 1500\ngoto scripts.timeAttack fade\nwait 1500\nexpect-scene scripts.timeAttack";
// The leading newline keeps the tap from joining the expect-scene line. kToRound has to stay
// defined above this, since its value is read here during start-up.
inline const std::string kToResults = kToRound + "\ntap name:xButton\nwait 1500\nexpect Play Again";

struct ScreenCase {
    // Becomes the end of a benchmark's name, as in BM_Screen/MainMenu.
    const char* name;
    std::string lines;  // driver lines from the start of a returning player's game to the screen
};
inline const std::vector<ScreenCase>& screens() {
    // Built on the first call, which copies the script constants, so call it only once those are
    // initialised, as from main.
    static const std::vector<ScreenCase> cases = {
        {"MainMenu", "wait 1500\nexpect-scene scripts.mainMenu"},
        {"LeaderboardPopup", "wait 1500\ntap name:leaderboardButton\nwait 600\nexpect-scene scripts.mainMenu"},
        {"PlayMenu", kToPlayMenu},
        {"Settings", "wait 1500\ngoto scripts.options fade\nwait 1000\nexpect-scene scripts.options"},
        {"Statistics", "wait 1500\ngoto scripts.statScreen fade\nwait 1000\nexpect-scene scripts.statScreen"},
        {"StoreThemes", "wait 1500\ngoto scripts.themeStore fade\nwait 1000\nexpect-scene scripts.themeStore"},
        {"StoreAvatars",
         "wait 1500\ngoto scripts.themeStore fade\nwait 1000\ntap Avatars\nwait 500\nexpect-scene scripts.themeStore"},
        {"ChallengesMenu",
         "wait 1500\ngoto scripts.challengeRuns.challengesMenu fade\nwait 1000\nexpect-scene "
         "scripts.challengeRuns.challengesMenu"},
        {"RoundWithBank", kToRound},
        {"ResultsOverlay", kToResults},
        {"LeanRound", "wait 1500\ngoto scripts.quickPlay fade\nwait 1500\nexpect-scene scripts.quickPlay"},
    };
    return cases;
}

}  // namespace benchscreens
