#pragma once
// The leaderboard icon's popup: one picture with three tap bands (leaderboards, achievements,
// statistics) over a dark shade that closes it.
#include <functional>
#include <memory>

#include "engine/display.h"
#include "engine/scheduler.h"
#include "main.h"
#include "scripts/menuKit/menuKit.h"

namespace quill::menus {

class LeaderboardPopup {
public:
    struct Options {
        // The play menu's icon keeps its tap while open (the shade lies over it anyway).
        bool iconKeepsTap = false;
        // On Game Center builds the leaderboards zone opens the Daily Play board on all time, not today.
        bool dailyAllTime = false;
        std::function<void()> goToStats;
    };
    // `createLBoard`: builds the hidden shade and picture in `group`, then binds the icon.
    void create(App& app, eng::Scheduler& sched, eng::Group& group, const Layout& L, eng::ObjPtr icon, Options o);
    // `launchLB`, `checkOption`, `descendLB`.
    void launch();
    void checkOption(float x, float y);
    void descend();
    eng::ObjPtr shade() const { return shade_; }
    eng::ObjPtr picture() const { return picture_; }
    bool isOpen() const { return open_; }

private:
    void bindIcon();
    App* app_ = nullptr;
    eng::Scheduler* sched_ = nullptr;
    Layout L_;
    Options opts_;
    eng::ObjPtr icon_, shade_, picture_;
    bool open_ = false;
};

} // namespace quill::menus
