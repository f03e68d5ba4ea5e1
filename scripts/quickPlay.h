#pragma once
// Quick Play: one lean minute; a solve scores more the less time is left.
#include "round/roundScene.h"

namespace quill {

class QuickPlay : public qround::RoundScene {
public:
    explicit QuickPlay(App& app);

protected:
    void beforeBuild() override { scoreIncrementer_ = 0; }

private:
    static qround::ModeSettings settings(QuickPlay* self);
    int scoreIncrementer_ = 0;  // what a solve earns now; 0 before the first tick
};

} // namespace quill
