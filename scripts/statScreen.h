#pragma once
// The statistics screen: games played, best results, averages and completed challenges on a
// scrolling page under a STATS title, with the avatar that leads to the store's avatars.
#include <string>

#include "engine/scrollView.h"
#include "main.h"
#include "menuEntry.h"
#include "scripts/menuKit/menuKit.h"

namespace quill {

// "m:ss" of whole seconds (0:00, 1:05, 60:00).
std::string formatTime(double seconds);
// An average to one decimal in its shortest form (12, 12.5).
std::string formatAverage(double q);


struct StatRow {
    std::string banner; // "" when the row continues a section
    std::string text;
};
// The rows the screen shows for a statTable.
std::vector<StatRow> statRows(const plat::Table& stats);

class StatScreen : public GameScene {
public:
    using GameScene::GameScene;
    void load() override;
    void build(eng::Group& view) override;
    float scrollHeight() const { return scroll_ ? scrollHeight_ : 0; }

private:
    void goHome();
    void gotoAvi();
    menus::Layout L_;
    MenuEntryState entry_;
    std::string returnTo_ = "mainMenu";
    std::shared_ptr<eng::ScrollView> scroll_;
    float scrollHeight_ = 0;
};

} // namespace quill
