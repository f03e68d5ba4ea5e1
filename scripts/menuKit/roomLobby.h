#pragma once
// The play menu's room lobby: make or join a two-player room through the game service, wait in its
// waiting room, then open the host's or guest's match screen; and the invitation banner.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/display.h"
#include "main.h"

namespace plat {
struct Invitation;
struct RoomEvent;
} // namespace plat

namespace quill::menus {

class RoomLobby {
public:
    // `title` shows the room answer's kind; `cancelRunning` stops the menu's timers before a change.
    void attach(App& app, std::shared_ptr<eng::Text> title, std::function<void()> cancelRunning);
    void goToMultiplayer();
    void handleMultiplayer(int choice);
    void beginGame(const std::string& otherPlayer, const std::string& room);
    // Registers the invitation listener and the room listener with the game service.
    void doDat();
    void causeNotification(const plat::Invitation& inv);
    void activeMultiplayerOption(const plat::Invitation& inv);
    void handleInvitation(const plat::Invitation& inv);
    // Cancels a running move-out of the invitation banner.
    void cancelBannerMove();

private:
    void roomAnswer(const plat::RoomEvent& e);
    void showBanner(const plat::Invitation& inv, double inMs, double outMs);
    App* app_ = nullptr;
    std::weak_ptr<eng::Text> title_;
    std::function<void()> cancelRunning_;
    std::string expecting_; // the room answer asked for and not yet received
    eng::Handle bannerOut_, bannerIn_;
    std::weak_ptr<eng::DisplayObject> banner_;
};

} // namespace quill::menus
