#pragma once
// The settings screen: night mode, sound effects and music switches, the tutorial, the maker's
// links, the theme store and Back.
#include "main.h"
#include "menuEntry.h"
#include "scripts/menuKit/menuKit.h"

namespace quill {

class Options : public GameScene {
public:
    using GameScene::GameScene;
    void load() override;
    void build(eng::Group& view) override;

private:
    void nightMode();
    void switchNightMode();
    void switchSoundFx();
    void switchMusic();
    void saveSetting(std::size_t entry, bool value);
    // Replaces a switch's icon by the one of its new state, at the same place, with the same tap.
    void swapIcon(std::shared_ptr<eng::Image>& icon, const std::string& name, std::function<void()> onTap);

    menus::Layout L_;
    MenuEntryState entry_;
    eng::Group* view_ = nullptr;
    std::shared_ptr<eng::Rect> background_, veil_;
    std::shared_ptr<eng::Image> back_, nightIcon_, soundIcon_, musicIcon_;
    std::vector<std::shared_ptr<eng::Text>> texts_;
};

} // namespace quill
