#pragma once
// Time Attack: 20 seconds per word; a solve scores the seconds left.
#include "main.h"
#include "round/wordRound.h"

namespace quill {

// The Time Attack settings of the word round.
qround::ModeSettings timeAttackSettings();

class TimeAttack : public GameScene {
public:
    explicit TimeAttack(App& app);
    void load() override { round_.load(); }
    void build(eng::Group& view) override { round_.build(view); }
    qround::WordRound& round() { return round_; }

private:
    qround::WordRound round_;
};

} // namespace quill
