#pragma once
// The home screen: Play, settings, the goals panel, the leaderboard popup, social links, and the
// app's background duties at every build (sign-in, achievements, review count, ads, daily goals).
#include "engine/scheduler.h"
#include "main.h"
#include "menuEntry.h"
#include "scripts/menuKit/goalsPanel.h"
#include "scripts/menuKit/leaderboardPopup.h"
#include "scripts/menuKit/menuKit.h"

namespace quill {

class MainMenu : public GameScene {
public:
    using GameScene::GameScene;
    void load() override;
    void build(eng::Group& view) override;

    int numSocialTaps() const { return entry_.numSocialTaps; }

private:
    void leave(const std::string& scene);
    void goToDaily();
    void goToOptions();
    void goToStats();
    void triggerAnim();
    void bindExits();
    void cancelTimers();

    menus::Layout L_;
    MenuEntryState entry_;
    bool backKeyAdded_ = false;
    bool signInListenersAdded_ = false;
    bool adsStarted_ = false;
    eng::Handle rockTimer_, heartTimer_;
    std::shared_ptr<eng::Rect> background_, playButton_, veil_;
    std::shared_ptr<eng::Text> playLabel_;
    std::shared_ptr<eng::Image> logo_, settingsIcon_;
    std::shared_ptr<eng::Sprite> goalsIcon_, leaderIcon_;
    std::vector<eng::ObjPtr> socials_;
    menus::LeaderboardPopup popup_;
    menus::GoalsPanel goals_;
};

} // namespace quill
