#pragma once
// A game screen that is the word round with one set of mode settings.
#include <utility>

#include "main.h"
#include "round/wordRound.h"

namespace qround {

class RoundScene : public quill::GameScene {
public:
    RoundScene(quill::App& app, ModeSettings settings) : GameScene(app), round_(*this, std::move(settings)) {}
    void load() override { round_.load(); }
    void build(eng::Group& view) override { round_.build(view); }
    WordRound& round() { return round_; }

private:
    WordRound round_;
};

} // namespace qround
