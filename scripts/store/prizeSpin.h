#pragma once
// The prize spin a rewarded video pays for: three rows of 10, 15 and 25 coins lit in turn, for
// 15 to 25 steps, over everything the store shows. The prize is credited and saved the moment the
// spin stops; "CLOSE" only takes the spin away.
#include <functional>
#include <memory>
#include <vector>

#include "engine/display.h"
#include "engine/scheduler.h"
#include "main.h"
#include "scripts/menuKit/menuKit.h"
#include "scripts/store/storeParts.h"

namespace quill::store {

class PrizeSpin {
public:
    // Builds the spin, ready for "SPIN!". `resumed` is the step count of a paid spin that never
    // stopped (the game was closed); 0 draws a new one and keeps it until the spin stops.
    // `onCoins` runs after the prize is credited and after the spin closes.
    PrizeSpin(App& app, const menus::Layout& L, eng::Group& view, eng::Scheduler& sched, Purse& purse,
              std::function<void()> onCoins, int resumed = 0);

    bool isOpen() const { return group_ != nullptr; }
    // Takes the spin away and stops its timers.
    void close();

private:
    void tapButton();
    void spinStep();
    void spinBlink();
    void lightRow(int row, bool lit);

    App& app_;
    Purse& purse_;
    std::function<void()> onCoins_;

    std::shared_ptr<eng::Group> group_;
    std::vector<std::shared_ptr<eng::Rect>> layers_;
    std::vector<std::shared_ptr<eng::Text>> texts_;
    std::shared_ptr<eng::Rect> button_;
    std::shared_ptr<eng::Text> buttonText_;
    int numloop_ = 15, steps_ = 0, row_ = 1, prizeRow_ = 1, blinks_ = 1;
    enum class State { Ready, Spinning, Closable } state_ = State::Ready;
    eng::Tasks timers_;  // the spin's steps call back into it: they go with it
    eng::Handle stepTimer_, blinkTimer_;
};

} // namespace quill::store
