#pragma once
// Fast Forward: a lean round on a ten-second clock that every solve refills; a solve scores the
// seconds left when the next word comes.
#include "round/roundScene.h"

namespace quill {

qround::ModeSettings fastForwardSettings();

class FastForward : public qround::RoundScene {
public:
    explicit FastForward(App& app) : RoundScene(app, fastForwardSettings()) {}
};

} // namespace quill
