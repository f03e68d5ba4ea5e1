#pragma once
// The mode chooser: Daily Play, Time Attack, 3 Strikes, the challenges, the theme store, the
// leaderboard popup; the calendar with its daily marker, snow over the mountain, the room lobby.
#include "engine/scheduler.h"
#include "main.h"
#include "menuEntry.h"
#include "scripts/menuKit/leaderboardPopup.h"
#include "scripts/menuKit/menuKit.h"
#include "scripts/menuKit/roomLobby.h"

namespace eng {
class Driver;
}

namespace quill {

class PlayMenu : public GameScene {
public:
    using GameScene::GameScene;
    void load() override;
    void build(eng::Group& view) override;

    menus::RoomLobby& lobby() { return lobby_; }

private:
    void leave(const std::string& scene, eng::Effect effect, int clicks);
    void cancelRunning();
    void shineBright();
    void sprinkleBaby(bool showFlakes);
    void heartBeat();
    bool markerHolds();
    void markerCycle();

    menus::Layout L_;
    MenuEntryState entry_;
    eng::Handle sTimer_, heartTimer_, blink_, wobble1_, wobble2_;
    std::shared_ptr<eng::Rect> background_, banner_, storeButton_, veil_;
    std::shared_ptr<eng::Text> title_, storeText_, monthText_, dayText_;
    std::shared_ptr<eng::Image> back_, calendar_, mountain_;
    std::shared_ptr<eng::Sprite> leader_, taSheet_, tsSheet_;
    std::shared_ptr<eng::Circle> shine_;
    std::vector<std::shared_ptr<eng::Circle>> circles_;
    std::vector<std::shared_ptr<eng::Text>> labels_;
    std::vector<eng::ObjPtr> pictures_, topRow_, snow_;
    menus::LeaderboardPopup popup_;
    menus::RoomLobby lobby_;
};

// The driver's way into the room lobby, which has no control of its own on the play menu:
// "lobby" opens its Make Game / Join Game choice, "lobby listen" only starts it listening for
// invitations. Both need the play menu on show.
void addLobbyCommand(App& app, eng::Driver& driver);

} // namespace quill
