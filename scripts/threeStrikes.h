#pragma once
// 3 Strikes: one two-minute clock and three hearts; a rejection or a skip breaks one.
#include "round/roundScene.h"

namespace quill {

qround::ModeSettings threeStrikesSettings();

class ThreeStrikes : public qround::RoundScene {
public:
    explicit ThreeStrikes(App& app) : RoundScene(app, threeStrikesSettings()) {}
};

} // namespace quill
