#pragma once
// The hearts of a round with lives: a row under the words line that misses (and skips that cost a
// heart) break one by one from the left, that a run of accepted words mends from the right, and
// whose whole hearts beat until the last one breaks or the game ends. The counts they keep are the
// game's (`numLives`, `numCorrect`), so the round and the modes' hooks read them from the state.
#include <memory>
#include <vector>

#include "engine/display.h"
#include "engine/scheduler.h"
#include "round/modeSettings.h"
#include "round/roundState.h"
#include "screen.h"

namespace qround {

class Hearts {
public:
    Hearts(eng::Scheduler& sched, RoundState& state, const LivesRule& rule)
        : sched_(sched), beats_(sched), state_(state), rule_(rule) {}

    // What an accepted word earns on the help line.
    enum class Streak {
        None,     // the mode keeps no count
        Praise,   // one more towards a mend
        NewLife,  // the count reached: a broken heart is whole again
        OnFire,   // the count reached with nothing to mend
    };

    // Lays out the rule's hearts in `view`, a row centred W/6 apart just under `wordsLineY`.
    void build(eng::Group& view, const quill::ScreenLayout& s, float wordsLineY);
    // An accepted word: counts towards a mend, and mends the last broken heart when the count is reached.
    Streak accepted();
    // A rejected word: restarts the count if the rule says so and breaks the next whole heart.
    // Returns whether a heart broke.
    bool missed();
    // A skip that costs a heart: breaks the next whole heart; false when none was left to break.
    bool breakNext();
    // Every heart broken (never, without hearts).
    bool allBroken() const { return rule_.hearts > 0 && state_.numLives > rule_.hearts; }
    // One phase of the beat: shrink to 1 (grow=false) or swell to 1.5; the last heart starts the next.
    void beat(bool grow);
    // Stops the beat for good (the end of the game).
    void stop();
    bool any() const { return rule_.hearts > 0; }
    std::vector<eng::ObjPtr> objects() const { return {images_.begin(), images_.end()}; }

private:
    // Heart `slot` (1-based) becomes a whole or a broken one, in the old one's place and drawing order.
    void replace(int slot, bool whole);

    eng::Scheduler& sched_;
    eng::Tasks beats_;  // the beat calls back into these hearts: it goes with them
    RoundState& state_;
    LivesRule rule_;
    eng::Group* view_ = nullptr;
    std::string heartPicture_, brokenPicture_;
    std::vector<std::shared_ptr<eng::Image>> images_;
};

} // namespace qround
