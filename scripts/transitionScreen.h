#pragma once
// "scripts.transitionScreen": the relay through which a screen starts itself again. The caller puts a
// replay name in `lastScreen` and changes here without an effect; 100 ms later the relay fades to
// the scene of that name, so its load-time set-up runs afresh.
#include "main.h"

namespace quill {

class TransitionScreen : public GameScene {
public:
    using GameScene::GameScene;
    void build(eng::Group& view) override;
    void goToAnotherScreen();
};

} // namespace quill
