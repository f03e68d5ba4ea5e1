#pragma once
// 3 Strikes: one two-minute clock and three hearts; a rejection or a skip breaks one.
#include "main.h"
#include "round/wordRound.h"

namespace quill {

qround::ModeSettings threeStrikesSettings();

class ThreeStrikes : public GameScene {
public:
    explicit ThreeStrikes(App& app);
    void load() override { round_.load(); }
    void build(eng::Group& view) override { round_.build(view); }
    qround::WordRound& round() { return round_; }

private:
    qround::WordRound round_;
};

} // namespace quill
