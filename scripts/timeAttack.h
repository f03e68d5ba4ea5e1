#pragma once
// Time Attack: 20 seconds per word; a solve scores the seconds left.
#include "round/roundScene.h"

namespace quill {

// The Time Attack settings of the word round.
qround::ModeSettings timeAttackSettings();

class TimeAttack : public qround::RoundScene {
public:
    explicit TimeAttack(App& app) : RoundScene(app, timeAttackSettings()) {}
};

} // namespace quill
