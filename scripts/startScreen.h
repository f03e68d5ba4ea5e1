#pragma once
// "scripts.startScreen": the studio splash. Logo and name slide in; three seconds later the main menu.
#include "main.h"

namespace quill {

class StartScreen : public GameScene {
public:
    using GameScene::GameScene;
    void load() override;
    void build(eng::Group& view) override;
};

} // namespace quill
