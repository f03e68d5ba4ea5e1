/*
 * Takes two players from a menu choice or an invitation to a match screen, driven by callbacks
 * from the game service. A choice sets the host or guest flag and asks for a room; the service's
 * answer arrives in roomAnswer, which opens the waiting room, and its start event leads to
 * beginGame. expecting_ ties an answer to the request that caused it. Invitations take a side path
 * through a sliding banner and an alert, then join the same flow. attach must come first, since
 * the rest works through app_, and the lobby must outlive the callbacks that hold `this`.
 */
#include "scripts/menuKit/roomLobby.h"

#include "platform/services.h"
#include "sceneNames.h"
#include "scripts/menuKit/menuServices.h"

namespace quill::menus {

void RoomLobby::attach(App& app, std::shared_ptr<eng::Text> title, std::function<void()> cancelRunning) {
    app_ = &app;
    // The title is held weakly, so the lobby does not keep a closed screen's text alive.
    title_ = title;
    cancelRunning_ = std::move(cancelRunning);
}

void RoomLobby::goToMultiplayer() {
    svc::alert(*app_, "Make Game", "what kind", {"Make Game", "Join Game"}, [this](int c) { handleMultiplayer(c); });
}

void RoomLobby::handleMultiplayer(int choice) {
    auto& g = app_->g;
    auto& gs = app_->services().gameService();
    if (svc::targetStore(*app_) == "amazon") return;  // no room service on that store
    // The listener is set before any room is requested, so the answer has somewhere to go even if
    // doDat has not run.
    gs.setRoomListener([this](const plat::RoomEvent& e) { roomAnswer(e); });
    if (choice == 1) {
        g.isHost = 1;
        g.isGuest = 0;
        // Forgets any earlier request: until a player is chosen, a late answer to the previous one
        // matches nothing and is dropped.
        expecting_.clear();
        gs.selectPlayers(1, 1, [this, &gs](std::vector<std::string> chosen) {
            if (chosen.empty()) return;
            // Set before the request goes out, so an answer delivered during the call is already
            // recognised. Closing the picker without a choice leaves it empty.
            expecting_ = "createRoom";
            gs.createRoom({chosen.front()}, 1, 1);
        });
    } else if (choice == 2) {
        g.isGuest = 1;
        g.isHost = 0;
        expecting_.clear();
        gs.showInvitations([this, &gs](std::optional<plat::Invitation> inv) {
            if (!inv) return;
            expecting_ = "joinRoom";
            gs.joinRoom(inv->roomId);
        });
    }
}

void RoomLobby::roomAnswer(const plat::RoomEvent& e) {
    if (e.type != "createRoom" && e.type != "joinRoom") return;
    // Only the answer to what this lobby asked for opens a waiting room; a stray or late one
    // (another create, a join after the match began) must not pull the player out of a screen.
    if (e.type != expecting_) return;
    // One request accepts one answer; a repeat of the same event is then ignored. Clearing before
    // the error check means a failed room also ends the request.
    expecting_.clear();
    if (e.isError) {
        svc::alert(*app_, "Room Error", "Sorry there was an error when trying to create/join a room", {"OK"});
        return;
    }
    if (auto t = title_.lock()) t->setText(e.type);
    auto& gs = app_->services().gameService();
    // The callback outlives this event, so it keeps its own copy of the room id.
    const std::string room = e.roomId;
    gs.showWaitingRoom(room, 0, [this, room](const plat::WaitingRoomEvent& w) {
        auto& service = app_->services().gameService();
        if (w.phase == "cancelled") {
            // Left without a start: give the seat up, or the other player would start a match alone.
            service.leaveRoom(room);
            return;
        }
        if (w.phase != "start" || w.roomId != room) return;
        // The opponent is the first participant that is not this player.
        const std::string& me = service.localPlayer().playerId;
        // If the list holds no one but this player, or just empty ids, the match does not begin.
        for (const auto& id : w.participantIds)
            if (!id.empty() && id != me) {
                beginGame(id, room);
                return;
            }
    });
}

void RoomLobby::beginGame(const std::string& otherPlayer, const std::string& room) {
    auto& g = app_->g;
    g.otherPlayerId = otherPlayer;
    g.matchId = room;
    // The menu's timers stop before the scene changes, so they cannot fire into a menu that is
    // being left.
    if (cancelRunning_) cancelRunning_();
    auto& scenes = app_->engine().scenes();
    // The flags set in handleMultiplayer pick the side. With neither set, the ids are stored but
    // the screen stays.
    if (g.isHost == 1) scenes.gotoScene(scene::kMatchHost, eng::Effect::MoveFromRight);
    else if (g.isGuest == 1) scenes.gotoScene(scene::kMatchGuest, eng::Effect::MoveFromRight);
}

void RoomLobby::doDat() {
    auto& gs = app_->services().gameService();
    // The banner starts in after 500 ms and starts out at 6100 ms, which with the 800 ms move ends
    // at 6900 ms.
    gs.setInvitationListener([this](const plat::Invitation& inv) { showBanner(inv, 500, 6100); });
    gs.setRoomListener([this](const plat::RoomEvent& e) { roomAnswer(e); });
}

void RoomLobby::causeNotification(const plat::Invitation& inv) { showBanner(inv, 3000, 8500); }

void RoomLobby::showBanner(const plat::Invitation& inv, double inMs, double outMs) {
    auto& e = app_->engine();
    auto& sched = e.appSched();
    svc::vibrate(*app_, {100, 300, 100, 300});
    auto pic = eng::newImage(e.stage(), "images/Android/multiplayerInviteNotification-2560.png", e.width() / 2.f, 0);
    const float H = float(e.height());
    // Starts a fifth of the screen height above its resting place. With H 1000, screenTop 0 and a
    // picture 150 high, y begins at 100 - 200 = -100 and slides to 100; the way out returns to
    // -100.
    pic->y = app_->g.geo.screenTop + pic->height() / 1.5f - H / 5;
    pic->alpha = 0;
    pic->name = "inviteBanner";
    banner_ = pic;
    const float y0 = pic->y;
    bannerIn_ = sched.tween(pic, {.y = y0 + H / 5, .alpha = 1.f, .time = 500, .delay = inMs});
    // The picture's own tap handler must not own the picture, or the two would keep each other
    // alive. The weak pointer also covers a banner that is already gone.
    std::weak_ptr<eng::Image> weak = pic;
    bannerOut_ = sched.tween(pic, {.y = y0, .alpha = 0.f, .time = 800, .delay = outMs, .onComplete = [weak] {
                                       if (auto p = weak.lock()) p->removeSelf();
                                   }});
    // The tap may come long after the listener's reference has ended, so the handler keeps a copy.
    plat::Invitation copy = inv;
    pic->onTap([this, weak, copy](const eng::TapEvent&) {
        if (auto p = weak.lock()) {
            p->alpha = 0;
            p->removeSelf();
        }
        activeMultiplayerOption(copy);
        return true;
    });
}

void RoomLobby::cancelBannerMove() {
    bannerOut_.cancel();
}

// Acts on a tapped banner according to the current screen. The menu asks at once, the two play
// screens pause first, and on other screens the tap just dismisses the banner.
void RoomLobby::activeMultiplayerOption(const plat::Invitation& inv) {
    cancelBannerMove();
    const std::string& tag = app_->g.currentScreen;
    if (tag == "mainMenu") {
        handleInvitation(inv);
    } else if (tag == "dailyPlay" || tag == "timeAttack") {
        app_->g.universalPause = true;
        handleInvitation(inv);
    }
}

void RoomLobby::handleInvitation(const plat::Invitation& inv) {
    svc::alert(*app_, "Invitation Received", "You received an invitation from " + inv.inviterName, {"Ignore", "Open"},
               [this](int c) {
                   // The pause is lifted for either button, so ignoring the invitation lets the
                   // game go on. Opening it uses choice 2, the join branch, where the player picks
                   // from the service's invitation list.
                   app_->g.universalPause = false;
                   if (c == 2) handleMultiplayer(2);
               });
}

} // namespace quill::menus
