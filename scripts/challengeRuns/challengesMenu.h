#pragma once
// The challenges menu: six paid cards, each with its rule overlay; paying enters the run (Combo
// through its rule draw first). Short of coins, an alert leads to the store's coin packs. Back to
// the play menu, the leaderboard popup with its way to the statistics, a secret title-bar button.
#include <array>
#include <memory>
#include <vector>

#include "engine/scheduler.h"
#include "main.h"
#include "menuEntry.h"
#include "scripts/challengeRuns/challengeTable.h"
#include "scripts/challengeRuns/comboRuleDraw.h"
#include "scripts/menuKit/leaderboardPopup.h"
#include "scripts/menuKit/menuKit.h"

namespace quill {

class ChallengesMenu : public GameScene {
public:
    using GameScene::GameScene;
    void load() override;
    void build(eng::Group& view) override;
    void left() override;

    // The card size factor: smaller cards on tablet-sized screens.
    float cardFactor() const;
    bool overlayOpen() const { return overlay_ != nullptr; }
    const challenges::ComboRuleDraw& comboDraw() const { return draw_; }

    void showChallengeOps(int card);  // 1-6
    void buyList();
    void closeShowOp();

private:
    void goHome();
    void goToRun(const challenges::ChallengeCard& card);
    void goToCombination();
    void goToStats();
    void secretButton();
    void nightMode();
    void leave(const std::string& scene, eng::Effect effect);

    menus::Layout L_;
    MenuEntryState entry_;
    std::shared_ptr<eng::Rect> background_, titleBar_, veil_;
    std::shared_ptr<eng::Text> title_;
    std::shared_ptr<eng::Image> back_;
    std::shared_ptr<eng::Sprite> leader_;
    std::array<std::shared_ptr<eng::Circle>, challenges::kRunCount> cards_, introDiscs_;
    std::array<std::shared_ptr<eng::Text>, challenges::kRunCount> names_;
    menus::LeaderboardPopup popup_;

    // The rule overlay of the card on show.
    std::shared_ptr<eng::Group> overlay_;
    std::shared_ptr<eng::Text> coinText_;
    int overlayCard_ = 0;
    challenges::ComboRuleDraw draw_;
    bool leaving_ = false;
};

} // namespace quill
