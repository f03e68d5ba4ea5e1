// Alerts as a player meets them: a modal card, buttons tapped through the driver, a queue.
#include "servicesFixture.h"

using namespace plattest;

namespace {

struct AlertsTest : ServicesTest {
    // Asks `app` on each call, so it stays right after a test has replaced the instance.
    plat::Alerts& alerts() { return app->services->alerts(); }
};

TEST_F(AlertsTest, TappedButtonGivesItsOneBasedIndex) {
    struct Case {
        const char* tap;
        int index;
    };
    for (const Case c : {Case{"OK", 1}, Case{"No Thanks", 2}, Case{"Later", 3}}) {
        SCOPED_TRACE(c.tap);
        // Indexes start at 1, so 0 means that the callback has not run. "No Thanks" is at position
        // 1 in the list and must give 2.
        int chosen = 0;
        alerts().show("Like Quillora? Write a review!", "Please rate this app to help support future development!",
                      {"OK", "No Thanks", "Later"}, [&](int i) { chosen = i; });
        ASSERT_EQ(app->run("expect Like Quillora? Write a review!\n"
                           "expect Please rate this app to help support future development!"),
                  "");
        ASSERT_EQ(app->run(std::string("tap ") + c.tap), "");
        EXPECT_EQ(chosen, c.index);
        EXPECT_FALSE(alerts().isShowing());
        // The card must have left the screen too, not just the alert's state.
        EXPECT_EQ(app->run("expect-not Later"), "");
    }
    EXPECT_TRUE(contains(app->calls(), "alert Like Quillora? Write a review!"));
}

TEST_F(AlertsTest, CoverSwallowsTapsMeantForTheScene) {
    int sceneTaps = 0;
    auto button = eng::newRect(app->engine->stage(), 270, 100, 200, 80);
    button->onTap([&](const eng::TapEvent&) {
        ++sceneTaps;
        return true;
    });
    alerts().show("Room Error", "Sorry there was an error when trying to create/join a room", {});
    // Taps the very spot where the scene's button sits, now under the alert's cover.
    ASSERT_EQ(app->run("tap 270 100"), "");
    EXPECT_EQ(sceneTaps, 0);
    EXPECT_TRUE(alerts().isShowing());
    // The same tap reaches the button once the alert is gone, which shows that the cover alone
    // held back the first one.
    ASSERT_EQ(app->run("tap OK\ntap 270 100"), ""); // no buttons given: one "OK"
    EXPECT_EQ(sceneTaps, 1);
}

TEST_F(AlertsTest, AlertsQueueAndShowOneAtATime) {
    std::vector<std::string> answered;
    // Both callbacks write to one list, so it records the order of the answers as well as their
    // values.
    alerts().show("First", "", {"Okay"}, [&](int) { answered.push_back("First"); });
    alerts().show("Second", "", {"Yeah!", "No Thanks, I don't like fun"}, [&](int i) {
        answered.push_back("Second " + std::to_string(i));
    });
    EXPECT_EQ(app->run("expect First\nexpect-not Second"), "");
    // Only waiting alerts count: "First" is on screen, which leaves "Second" as the one queued.
    EXPECT_EQ(alerts().queued(), 1u);
    // A newline ends a script step, and the rest of the line is the label, so commas and spaces in
    // it need no quoting.
    ASSERT_EQ(app->run("tap Okay\nexpect Second\ntap No Thanks, I don't like fun"), "");
    EXPECT_EQ(answered, (std::vector<std::string>{"First", "Second 2"}));
    EXPECT_FALSE(alerts().isShowing());
}

TEST_F(AlertsTest, CallbackMayOpenTheNextAlert) {
    int second = 0;
    // The inner `show` is called while the first alert is still handing out its answer. The new
    // alert must survive that and take the next tap: "Open" is the second button, hence 2.
    alerts().show("Make Game", "what kind", {"Make Game", "Join Game"}, [&](int) {
        alerts().show("Invitation Received", "You received an invitation from Sam", {"Ignore", "Open"},
                      [&](int i) { second = i; });
    });
    ASSERT_EQ(app->run("tap Join Game\ntap Open"), "");
    EXPECT_EQ(second, 2);
}

TEST_F(AlertsTest, CancelledAlertNeverCallsBack) {
    int calls = 0;
    const int id = alerts().show("Gone", "", {"OK"}, [&](int) { ++calls; });
    alerts().cancel(id);
    EXPECT_FALSE(alerts().isShowing());
    // With the alert cancelled there is no OK to tap, so the script must report an error and the
    // callback must stay unused.
    EXPECT_NE(app->run("tap OK"), "");
    EXPECT_EQ(calls, 0);
}

TEST_F(AlertsTest, Screenshot) {
    eng::newRect(app->engine->stage(), 270, 480, 540, 960)->fill = eng::rgb255(239, 250, 240);
    eng::newText(app->engine->stage(), {.text = "Quillora", .font = "GeosansLight", .size = 80, .x = 270, .y = 200,
                                        .align = eng::Align::Center})
        ->fill = {0, 0, 0, 1};
    alerts().show("Insufficent Funds!", "You don't have enough coins to purchase this item!", {"Okay", "Get Coins"});
    shot("alert.png");
    // Answers the open alert by its one-based index; otherwise the next one would wait in the
    // queue and miss the picture.
    alerts().choose(1);
    alerts().show("Like Quillora? Write a review!", "Please rate this app to help support future development!",
                  {"OK", "No Thanks", "Later"});
    shot("alert-three.png");
}

TEST_F(AlertsTest, LargeScreenScreenshots) {
    const char* d = std::getenv("QUILLORA_SHOTS");
    // The skip also returns from the test, so `d` is never null below.
    if (!d) GTEST_SKIP() << "set QUILLORA_SHOTS to a folder to get the pictures";
    // The old instance must be gone before the new one is built on the same `dir`. Assigning alone
    // would build the new one first, with both alive for a moment.
    app.reset();
    app = std::make_unique<Instance>(dir, plat::ServicesOptions{}, phone(1080, 1920));
    alerts().show("Thanks For Purchasing!", "Your coins will immediately be added to your inventory.", {"Okay"});
    EXPECT_TRUE(app->engine->screenshot(std::filesystem::path(d) / "alert-1080.png"));
    alerts().choose(1);
    auto& gs = app->services->gameService();
    // Gives the daily board a score before the boards are opened for the picture.
    gs.submitScore(app->services->config().leaderboardId("daily", "google"), 73);
    gs.showLeaderboards();
    EXPECT_TRUE(app->engine->screenshot(std::filesystem::path(d) / "boards-1080.png"));
    app->services->purchases().init({});
    // Index 3 needs at least four product ids in the config.
    app->services->purchases().purchase(app->services->config().productIds()[3]);
    EXPECT_TRUE(app->engine->screenshot(std::filesystem::path(d) / "sheet-1080.png"));
}

} // namespace
