#pragma once
// The Combo run's rule draw: three rows of three boxes ("Handicap", "Removed", "Time") that light up
// in turn like a spinner, each stopping on one box; then the choices with their captions and
// "Tap to Continue". It leaves the rules in `myDecided` and `wordComplete` for the run.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/scheduler.h"
#include "main.h"
#include "scripts/menuKit/menuKit.h"

namespace quill::challenges {

// The box a row of s steps stops on: step n lights box ((n - 1) mod 3) + 1.
inline int stopBox(int steps) { return (steps - 1) % 3 + 1; }
// The caption of the chosen box of a row (1-3), box 1-3.
std::string comboCaption(int row, int box);

class ComboRuleDraw {
public:
    // A new draw: its step counts and `wordComplete`. `cardFactor` is the menu's card size factor (it
    // sizes "Tap to Continue"); `goToCombination` runs once, at the first tap after "Tap to Continue" shows.
    void start(App& app, eng::Scheduler& sched, eng::Group& parent, const menus::Layout& L, float cardFactor,
               std::function<void()> goToCombination);
    // The paid draw again on a new screen, from its first step, with the counts it drew: the same rules.
    void resume(App& app, eng::Scheduler& sched, eng::Group& parent, const menus::Layout& L, float cardFactor,
                std::function<void()> goToCombination);
    // Cancels every pending step, row start, reveal and tween of the draw.
    void stop();
    // Paid for and not yet continued into the Combo run.
    bool isOwed() const { return started_ && !continued_; }
    std::array<int, 3> steps() const { return steps_; }

private:
    struct Row {
        std::shared_ptr<eng::Text> title;
        std::array<std::shared_ptr<eng::Group>, 3> boxes;
        std::array<std::shared_ptr<eng::Rect>, 3> frames;
        float boxY = 0;
    };
    void run(App& app, eng::Scheduler& sched, eng::Group& parent, const menus::Layout& L, float cardFactor,
             std::function<void()> goToCombination);
    void buildRow(int r, float titleY);
    void startRow(int r);
    void switchColor();
    void showInMotion();

    App* app_ = nullptr;
    eng::Scheduler* sched_ = nullptr;
    menus::Layout L_;
    float cardFactor_ = 1, side_ = 0;
    std::shared_ptr<eng::Group> group_;
    std::shared_ptr<eng::Rect> panel_;
    std::array<Row, 3> rows_;
    std::array<int, 3> steps_{};
    int wordComplete_ = 0;
    int row_ = 1, counter_ = 0, highlight_ = 1;
    std::function<void()> goToCombination_;
    eng::Tasks pending_;  // every step of the draw calls back into it
    bool started_ = false, continued_ = false;
};

} // namespace quill::challenges
