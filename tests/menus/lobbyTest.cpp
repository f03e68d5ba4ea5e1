// Two phones in one process, meeting through the play menu's room lobby on one room hub (or on one
// Redis server): the host invites, the guest is told by the banner and the alert, both wait in the
// waiting room and each opens its own match screen knowing the other as its opponent.
#include <memory>
#include <string>

#include "../support/gameFixture.h"
#include "../support/redisServer.h"
#include "scripts/registry.h"
#include "scripts/playMenu.h"

namespace {

using gametest::GameFixture;
using gametest::SecondGame;

// A stand-in for a game screen that carries the screen tag its real screen sets at load.
class TaggedStandIn : public gametest::StandInScene {
public:
    TaggedStandIn(quill::App& app, std::string name, std::string tag)
        : StandInScene(app, std::move(name)), tag_(std::move(tag)) {}
    void load() override {
        StandInScene::load();
        g().currentScreen = tag_;
    }

private:
    std::string tag_;
};

// The menus with stand-ins for every scene another area builds, the two match screens included.
// A named object anywhere under `group`, shown or not.
eng::ObjPtr findAnywhere(const eng::Group& group, const std::string& name) {
    for (const auto& c : group.children()) {
        if (c->name == name) return c;
        if (auto sub = std::dynamic_pointer_cast<eng::Group>(c))
            if (auto found = findAnywhere(*sub, name)) return found;
    }
    return nullptr;
}

void bootMenus(quill::App& app, plat::Services& services) {
    auto& scenes = app.engine().scenes();
    const std::pair<const char*, const char*> others[] = {
        {"scripts.timeAttack", "timeAttack"},
        {"scripts.dailyPlay", "dailyPlay"},
        {"scripts.threeStrikes", "threeStrikes"},
        {"scripts.quickPlay", "timeAttack"},
        {"scripts.challengeRuns.oneWayRoad", "dailyPlay"},
        {"scripts.challengeRuns.challengesMenu", "challengesMenu"},
        {"scripts.themeStore", "mainMenu"},
        {"scripts.multiplayerGameP1", "multiplayer"},
        {"scripts.multiplayerGameP2", "multiplayer"},
    };
    quill::registerScenes(app);
    for (auto [name, tag] : others) scenes.add(name, std::make_unique<TaggedStandIn>(app, name, tag));
    services.store().save("statTable", plat::Value(plat::Table::list({0, 0, 0, 0, 0, 0, 0, 0, 0})));
    app.start();
    app.engine().advance(600);
}

class LobbyTest : public GameFixture {
protected:
    std::unique_ptr<SecondGame> guest;

    void SetUp() override {
        hub = std::make_shared<plat::RoomHub>();
        meet();
    }
    // Both phones on the fixture's hub or service, named, on their menus.
    void meet() {
        guest = secondGame();
        services().gameService().setLocalPlayer("host-id", "Hana");
        guest->services().gameService().setLocalPlayer("guest-id", "Gus");
        bootMenus(app(), services());
        bootMenus(guest->app(), guest->services());
    }
    void TearDown() override {
        guest.reset();
        GameFixture::TearDown();
    }
    void both(double ms) { advanceTogether(*guest, ms); }
    static quill::menus::RoomLobby& lobbyOf(eng::Engine& e) {
        return static_cast<quill::PlayMenu*>(e.scenes().find("scripts.playMenu"))->lobby();
    }
    quill::menus::RoomLobby& hostLobby() { return lobbyOf(engine()); }
    quill::menus::RoomLobby& guestLobby() { return lobbyOf(guest->engine()); }
    std::string hostLog() {
        EXPECT_EQ(run("log"), "");
        return out();
    }
    std::string guestLog() {
        EXPECT_EQ(guest->run("log"), "");
        return guest->out();
    }
    std::string scene(eng::Engine& e) { return e.scenes().current(); }

    // The guest listens for invitations (the lobby's listeners) and then stands on `guestScene`;
    // the host opens the play menu, makes a game and picks Gus.
    void hostInvitesGus(const std::string& guestScene = "scripts.mainMenu") {
        ASSERT_EQ(guest->run("tap name:playButton\nwait 600\nexpect-scene scripts.playMenu"), "");
        guestLobby().doDat();
        if (guestScene != "scripts.playMenu") {
            ASSERT_EQ(guest->run("goto " + guestScene + "\nwait 600\nexpect-scene " + guestScene), "");
        }
        ASSERT_EQ(run("tap name:playButton\nwait 600\nexpect-scene scripts.playMenu"), "");
        hostLobby().goToMultiplayer();
        ASSERT_EQ(services().alerts().currentTitle(), "Make Game");
        ASSERT_TRUE(services().alerts().choose(1));
        both(200);
        ASSERT_EQ(run("tap Gus"), "");
        both(300);
    }
    std::string hostId() { return services().gameService().localPlayer().playerId; }
    std::string guestId() { return guest->services().gameService().localPlayer().playerId; }

    // The whole way from "Make Game" to both match screens.
    void invitationToMatch() {
        hostInvitesGus();
        EXPECT_EQ(g().isHost, 1);
        EXPECT_EQ(g().isGuest, 0);
        ASSERT_EQ(run("expect createRoom\nexpect-not Play"), "") << "the title shows the room answer's kind";
        EXPECT_NE(hostLog().find("waiting room "), std::string::npos);
        EXPECT_EQ(scene(engine()), "scripts.playMenu") << "the host waits until the guest is in";

        // The banner came down on the guest's main menu; a tap brings the alert, which does not pause.
        for (int i = 0; i < 40 && !findAnywhere(guest->engine().stage(), "inviteBanner"); ++i) both(50);
        EXPECT_NE(guestLog().find("vibrate 100,300,100,300"), std::string::npos);
        both(1000);
        ASSERT_EQ(guest->run("tap name:inviteBanner"), "");
        EXPECT_EQ(guest->services().alerts().currentTitle(), "Invitation Received");
        EXPECT_FALSE(guest->g().universalPause);
        ASSERT_EQ(guest->run("expect You received an invitation from Hana\ntap Open"), "");
        EXPECT_EQ(guest->g().isGuest, 1);
        EXPECT_EQ(guest->g().isHost, 0);
        both(100); // the inbox fills once the invitations are read
        ASSERT_EQ(guest->run("tap From Hana"), "");
        both(1500);

        ASSERT_NE(hostId(), guestId());
        EXPECT_EQ(scene(engine()), "scripts.multiplayerGameP1");
        EXPECT_EQ(scene(guest->engine()), "scripts.multiplayerGameP2");
        EXPECT_EQ(g().otherPlayerId, guestId());
        EXPECT_EQ(guest->g().otherPlayerId, hostId());
        ASSERT_TRUE(g().matchId);
        EXPECT_EQ(g().matchId, guest->g().matchId);
        EXPECT_EQ(services().gameService().rooms(), std::vector<std::string>{*g().matchId});
        EXPECT_EQ(guest->services().gameService().rooms(), std::vector<std::string>{*g().matchId});
        EXPECT_EQ(g().isHost, 1);
        EXPECT_EQ(guest->g().isGuest, 1);
        EXPECT_EQ(guest->g().isHost, 0);
    }

    // Gus opens his inbox while Hana waits, Hana gives up, and Gus's pick finds no room.
    void hostGivesUpWaiting() {
        hostInvitesGus("scripts.playMenu");
        both(1200); // the invitation has reached Gus's inbox
        // Gus opens his inbox while Hana is still waiting...
        guestLobby().goToMultiplayer();
        ASSERT_TRUE(guest->services().alerts().choose(2));
        both(200);
        ASSERT_EQ(guest->run("expect From Hana"), "");
        // ...Hana gives up waiting...
        ASSERT_EQ(run("tap Cancel"), "");
        both(300);
        EXPECT_TRUE(services().gameService().rooms().empty());
        // ...and Gus's pick finds no room: the error, no match on either side.
        ASSERT_EQ(guest->run("tap From Hana"), "");
        both(500);
        EXPECT_EQ(guest->services().alerts().currentTitle(), "Room Error");
        ASSERT_EQ(guest->run("expect Play\nexpect-not joinRoom\ntap OK"), "") << "the title still reads Play";
        both(1500);
        EXPECT_EQ(scene(engine()), "scripts.playMenu");
        EXPECT_EQ(scene(guest->engine()), "scripts.playMenu");
        EXPECT_FALSE(g().otherPlayerId);
    }
};

TEST_F(LobbyTest, InvitedGuestOpensTheInvitationAndBothStartTheirMatch) { invitationToMatch(); }

TEST_F(LobbyTest, MakeGameLeftWithoutAChoiceThenJoinGameOpensTheGuestScreen) {
    hostInvitesGus("scripts.playMenu");
    // Gus first starts to make a game of his own and leaves the player picker.
    guestLobby().goToMultiplayer();
    ASSERT_TRUE(guest->services().alerts().choose(1));
    both(200);
    ASSERT_EQ(guest->run("expect Invite a Player\ntap Cancel"), "");
    EXPECT_EQ(guest->g().isHost, 1) << "the role stays until the next choice";
    guestLobby().goToMultiplayer();
    ASSERT_TRUE(guest->services().alerts().choose(2));
    both(200);
    ASSERT_EQ(guest->run("tap From Hana"), "");
    both(400);
    EXPECT_EQ(guest->g().isHost, 0);
    EXPECT_EQ(guest->g().isGuest, 1);
    both(1200);
    EXPECT_EQ(scene(guest->engine()), "scripts.multiplayerGameP2");
    EXPECT_EQ(scene(engine()), "scripts.multiplayerGameP1");
    EXPECT_EQ(guest->g().otherPlayerId, hostId());
}

TEST_F(LobbyTest, AHostThatLeavesTheWaitingRoomGivesTheRoomUp) { hostGivesUpWaiting(); }

TEST_F(LobbyTest, ARoomAnswerTheLobbyDidNotAskForIsIgnored) {
    ASSERT_EQ(guest->run("tap name:playButton\nwait 600"), "");
    guestLobby().doDat();
    guestLog();
    // Something else on the phone makes a room and joins one: the lobby's listener hears both.
    guest->services().gameService().createRoom({}, 1, 1);
    guest->services().gameService().joinRoom("room-404");
    both(500);
    const std::string log = guestLog();
    EXPECT_EQ(log.find("waiting room"), std::string::npos) << log;
    EXPECT_NE(guest->services().alerts().currentTitle(), "Room Error");
    ASSERT_EQ(guest->run("expect Play\nexpect-not createRoom"), "");
}

TEST_F(LobbyTest, TheInvitationBannerComesAndGoesOnItsOwn) {
    ASSERT_EQ(guest->run("tap name:playButton\nwait 600"), "");
    guestLobby().doDat();
    ASSERT_EQ(guest->run("goto scripts.mainMenu\nwait 600"), "");
    auto& stage = guest->engine().stage();
    services().gameService().createRoom({guestId()}, 1, 1);
    eng::ObjPtr banner;
    for (int i = 0; i < 20 && !banner; ++i) {
        both(50);
        banner = findAnywhere(stage, "inviteBanner");
    }
    ASSERT_NE(banner, nullptr) << "the invitation reached the guest";
    // Placed transparent a fifth of the screen above where it comes to rest.
    const float H = float(guest->engine().height());
    const float y0 = guest->g().geo.screenTop + banner->height() / 1.5f - H / 5;
    EXPECT_FLOAT_EQ(banner->y, y0);
    EXPECT_FLOAT_EQ(banner->alpha, 0.f);
    struct Step {
        double ms;  // since placed
        float alpha;
        float y;
    };
    double t = 0;
    for (const Step s : {Step{450, 0.f, y0}, Step{1050, 1.f, y0 + H / 5}, Step{6050, 1.f, y0 + H / 5}}) {
        guest->engine().advance(s.ms - t);
        t = s.ms;
        SCOPED_TRACE(s.ms);
        EXPECT_FLOAT_EQ(banner->alpha, s.alpha);
        EXPECT_NEAR(banner->y, s.y, 0.5f);
    }
    guest->engine().advance(6500 - t);
    EXPECT_GT(banner->alpha, 0.f);
    EXPECT_LT(banner->alpha, 1.f);
    guest->engine().advance(500);
    EXPECT_EQ(findAnywhere(stage, "inviteBanner"), nullptr) << "gone 800 ms after it began to leave";
}

// Which screens stop for an invitation: the game screens tagged for it pause until the alert is
// answered; the menu-like screens show the alert only; every other screen only drops the banner.
TEST_F(LobbyTest, InvitationPauseByTheScreenShown) {
    ASSERT_EQ(guest->run("tap name:playButton\nwait 600"), "");
    auto& lobby = guestLobby();
    struct Case {
        const char* scene;
        bool alert;
        bool pauses;
    };
    const Case cases[] = {
        {"scripts.timeAttack", true, true},     {"scripts.quickPlay", true, true},
        {"scripts.dailyPlay", true, true},      {"scripts.challengeRuns.oneWayRoad", true, true},
        {"scripts.mainMenu", true, false},      {"scripts.tutorial", true, false},
        {"scripts.themeStore", true, false},    {"scripts.threeStrikes", false, false},
        {"scripts.playMenu", false, false},     {"scripts.challengeRuns.challengesMenu", false, false},
        {"scripts.options", false, false},
    };
    const plat::Invitation inv{"inv-7", "room-7", "host-id", "Hana"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        ASSERT_EQ(guest->run(std::string("goto ") + c.scene + "\nwait 700"), "");
        lobby.causeNotification(inv);
        guest->engine().advance(3600);
        ASSERT_EQ(guest->run("tap name:inviteBanner"), "");
        EXPECT_EQ(guest->driver().findName("inviteBanner"), nullptr) << "a tapped banner goes at once";
        EXPECT_EQ(guest->g().universalPause, c.pauses);
        EXPECT_EQ(guest->services().alerts().currentTitle() == "Invitation Received", c.alert);
        if (c.alert) {
            ASSERT_EQ(guest->run("tap Ignore"), "");
            EXPECT_FALSE(guest->g().universalPause) << "answering the alert ends the pause";
            EXPECT_EQ(guest->g().isGuest, 0) << "ignoring opens no inbox";
        }
        guest->engine().advance(9000);
    }
}

// The same lobby with the two phones on one Redis server rather than one process's hub: the screens
// do not know the difference.
class RedisLobbyTest : public LobbyTest {
protected:
    redistest::RedisServer server;
    void SetUp() override {
        REQUIRE_REDIS(server);
        ASSERT_EQ(plat::parseServiceAddress(server.address(), service), "");
        hub = std::make_shared<plat::RoomHub>(); // unused: each phone has its own connection
        meet();
    }
};

TEST_F(RedisLobbyTest, InvitedGuestOpensTheInvitationAndBothStartTheirMatch) { invitationToMatch(); }

TEST_F(RedisLobbyTest, AHostThatLeavesTheWaitingRoomGivesTheRoomUp) { hostGivesUpWaiting(); }

} // namespace
