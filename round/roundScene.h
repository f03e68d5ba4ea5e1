#pragma once
// A game screen that is the word round with one set of mode settings. Every game screen is one;
// a screen with set-up of its own adds it in `loaded`, `beforeBuild` and `afterBuild`.
#include <utility>

#include "main.h"
#include "round/wordRound.h"

namespace qround {

class RoundScene : public quill::GameScene {
public:
    RoundScene(quill::App& app, ModeSettings settings) : GameScene(app), round_(*this, std::move(settings)) {}
    void load() override {
        round_.load();
        loaded();
    }
    void build(eng::Group& view) override {
        beforeBuild();
        round_.build(view);
        afterBuild();
    }
    WordRound& round() { return round_; }

protected:
    virtual void loaded() {}
    virtual void beforeBuild() {}
    virtual void afterBuild() {}

private:
    WordRound round_;
};

} // namespace qround
