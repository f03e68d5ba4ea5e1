// Two phones on one Redis server reach the shared leaderboards the way a player does, from the main
// menu's leaderboard popup; with the server gone the popup says the game network is offline, the
// menus go on, and the boards come back with the server.
#include <sstream>

#include "../support/gameFixture.h"
#include "../support/redisServer.h"
#include "scripts/registry.h"

namespace {

class SharedBoardsTest : public gametest::GameFixture {
protected:
    redistest::RedisServer server;
    std::unique_ptr<gametest::SecondGame> other;

    void SetUp() override {
        REQUIRE_REDIS(server);
        ASSERT_EQ(plat::parseServiceAddress(server.address(), service), "");
        other = secondGame();
        boot(app(), services());
        boot(other->app(), other->services());
    }
    void TearDown() override {
        other.reset();
        GameFixture::TearDown();
    }
    static void boot(quill::App& app, plat::Services& services) {
        quill::registerScenes(app);
        for (const char* s : {"scripts.timeAttack", "scripts.threeStrikes", "scripts.dailyPlay",
                              "scripts.challengeRuns.challengesMenu", "scripts.themeStore"})
            gametest::addStandIn(app, s);
        services.store().save("statTable", plat::Value(plat::Table::list({0, 0, 0, 0, 0, 0, 0, 0, 0})));
        app.start();
        app.engine().advance(600);
    }
    void both(double ms) { advanceTogether(*other, ms); }
    // The leaderboards band of the popup, left half.
    std::string tapBoards() {
        std::ostringstream s;
        s << "tap " << engine().width() / 4.f << " " << 4.8f * float(engine().height()) / 11;
        return s.str();
    }
};

TEST_F(SharedBoardsTest, BothPlayersOnTheBoardsOfEachPhoneAndOfflineSaysSo) {
    auto& mine = services().gameService();
    auto& theirs = other->services().gameService();
    mine.setLocalPlayer(mine.localPlayer().playerId, "Hana");
    theirs.setLocalPlayer(theirs.localPlayer().playerId, "Gus");
    const std::string ta = services().config().leaderboardId("tournament", "google");
    mine.submitScore(ta, 41);
    theirs.submitScore(ta, 57);
    both(300);
    for (auto* e : {&engine(), &other->engine()}) {
        SCOPED_TRACE(e == &engine() ? "Hana's phone" : "Gus's phone");
        auto& d = e == &engine() ? driver() : other->driver();
        std::ostringstream out;
        ASSERT_EQ(gametest::runLines(d, "tap name:leaderboardButton\nwait 400\n" + tapBoards() +
                                            "\nwait 100\ntap Time Attack\nwait 100\nexpect Gus\nexpect Hana\n"
                                            "expect 57\nexpect 41\ntap Today\nwait 100\nexpect Gus\nexpect Hana",
                                        out),
                  "");
        // Gus, with the better score, ranks first.
        auto gus = d.findText("Gus"), hana = d.findText("Hana");
        ASSERT_TRUE(gus && hana);
        EXPECT_LT(gus->y, hana->y);
        if (const char* dir = std::getenv("QUILLORA_SHOTS")) {
            EXPECT_EQ(gametest::runLines(d, std::string("shot ") + dir + "/sharedBoard.png", out), "");
        }
        ASSERT_EQ(gametest::runLines(d, "tap Back\ntap Close", out), "");
    }

    server.stop();
    both(300);
    ASSERT_EQ(run(tapBoards()), "");
    EXPECT_EQ(services().alerts().currentTitle(), "Game Network Offline");
    // The shade around the picture closes the popup.
    ASSERT_EQ(run("tap OK\ntap 10 " + std::to_string(engine().height() * 0.15f) + "\nwait 500\ntap name:playButton\nwait 600\nexpect-scene scripts.playMenu"), "")
        << "the menus go on without the network";

    ASSERT_TRUE(server.start());
    both(2500);
    EXPECT_TRUE(mine.isOnline());
    mine.submitScore(ta, 60);
    both(200);
    EXPECT_EQ(theirs.topScores(ta, plat::TimeScope::AllTime).at(0).alias, "Hana");
}

} // namespace
