// The local ad network: start-up once, loads, the banner, the interstitial's countdown and the
// rewarded video's pay-out.
#include "servicesFixture.h"

using namespace plattest;

namespace {

// Tests read results from `events`, which keeps what the listener was given in order of arrival,
// so a check on an event comes after the `advance` that lets it arrive.
struct AdsTest : ServicesTest {
    std::vector<plat::AdEvent> events;
    plat::Ads& ads() { return app->services->ads(); }
    void start() {
        ads().init("app", [this](const plat::AdEvent& e) { events.push_back(e); });
        app->advance(20);
    }
    // An empty `type` matches events of every type, as `count("reward")` needs. Each comparison
    // adds 0 or 1 to `n`.
    int count(const std::string& phase, const std::string& type = "") {
        int n = 0;
        for (auto& e : events) n += e.phase == phase && (type.empty() || e.type == type);
        return n;
    }
    // An ASSERT that fails in here leaves only this helper, so the calling test still runs on and
    // may report further failures.
    void loaded(const std::string& type) {
        ads().load(type);
        // One full load time plus 20 ms, taken from the settings so that a changed `loadMs` needs
        // no edit here.
        app->advance(ads().settings().loadMs + 20);
        ASSERT_TRUE(ads().isLoaded(type));
    }
};

TEST_F(AdsTest, StartsOnceWithTheFirstListener) {
    start();
    int other = 0;
    // The second listener must be ignored: the load below still reports to the first, and `other`
    // stays 0.
    ads().init("app", [&](const plat::AdEvent&) { ++other; });
    loaded("interstitial");
    EXPECT_EQ(count("init"), 1);
    EXPECT_EQ(count("loaded", "interstitial"), 1);
    EXPECT_EQ(other, 0);
}

TEST_F(AdsTest, RewardedVideoPaysOnlyWhenWatchedToTheEnd) {
    start();
    for (bool watch : {true, false}) {
        SCOPED_TRACE(watch ? "watched" : "closed early");
        // Without this the second round would also count the first round's reward and close.
        events.clear();
        loaded("rewardedVideo");
        ads().show("rewardedVideo");
        EXPECT_TRUE(ads().isFullScreenShown());
        // Either 200 ms past the end of the video or only half way through it; the close button is
        // tapped in both cases.
        if (watch) app->advance(ads().settings().videoMs + 200);
        else app->advance(ads().settings().videoMs / 2);
        // `run` gives back an empty string when each step of the script worked.
        ASSERT_EQ(app->run("tap Close\nwait 50"), "");
        EXPECT_FALSE(ads().isFullScreenShown());
        EXPECT_EQ(count("reward"), watch ? 1 : 0);
        EXPECT_EQ(count("closed", "rewardedVideo"), 1);
        // Nothing more arrives later.
        app->advance(ads().settings().videoMs * 2);
        EXPECT_EQ(count("reward"), watch ? 1 : 0);
        EXPECT_FALSE(ads().isLoaded("rewardedVideo")); // a shown video must be loaded again
    }
}

TEST_F(AdsTest, InterstitialClosesOnlyAfterItsCountdown) {
    start();
    loaded("interstitial");
    ads().show("interstitial");
    // The ad is already up here, but its Close button must not exist before the countdown ends.
    EXPECT_EQ(app->run("expect Advertisement\nexpect-not Close"), "");
    app->advance(ads().settings().interstitialCloseMs + 150);
    ASSERT_EQ(app->run("tap Close\nwait 20\nexpect-not Advertisement"), "");
    EXPECT_EQ(count("closed", "interstitial"), 1);
    auto calls = app->calls();
    EXPECT_TRUE(contains(calls, "ad load interstitial"));
    EXPECT_TRUE(contains(calls, "ad show interstitial"));
}

TEST_F(AdsTest, FullScreenAdSurvivesASceneChange) {
    start();
    loaded("rewardedVideo");
    ads().show("rewardedVideo");
    // The overlay and its timers belong to no scene: clearing the stage leaves them running.
    app->engine->stage().clear();
    app->advance(ads().settings().videoMs + 200);
    EXPECT_EQ(count("reward"), 1);
}

TEST_F(AdsTest, ShowingWhatIsNotLoadedFails) {
    start();
    // The failure comes as an event and nothing opens.
    ads().show("interstitial");
    app->advance(20);
    EXPECT_FALSE(ads().isFullScreenShown());
    EXPECT_EQ(count("failed", "interstitial"), 1);
    // From here loads end in "failed", so the banner never gets a height.
    ads().settings().failLoads = true;
    ads().load("banner");
    app->advance(ads().settings().loadMs + 20);
    EXPECT_EQ(count("failed", "banner"), 1);
    EXPECT_EQ(ads().height(), 0);
}

TEST_F(AdsTest, BannerShowsAtItsPlaceAndHides) {
    start();
    loaded("banner");
    // The height is known once the banner is loaded, before it is shown, so a caller can work out
    // `y` from it.
    const float h = ads().height();
    EXPECT_GT(h, 0);
    // `y` is the banner's top edge, counted downwards. With h = 50 it is 960 - 50 - 80 = 830, and
    // the bottom edge lands on 880, which is the 960 - 80 checked below.
    ads().show("banner", {.position = "bottom", .y = 960 - h - 80});
    EXPECT_TRUE(ads().isBannerShown());
    auto strip = app->driver->findName("adBanner");
    ASSERT_TRUE(strip);
    EXPECT_NEAR(strip->screenBounds().yMax, 960 - 80, 1);
    ads().hide();
    EXPECT_FALSE(ads().isBannerShown());
}

TEST_F(AdsTest, Screenshots) {
    start();
    loaded("banner");
    ads().show("banner");
    loaded("interstitial");
    ads().show("interstitial");
    app->advance(1000);
    shot("interstitial.png");
    // The second picture is taken 4000 ms after the ad opened, the first at 1000 ms.
    app->advance(3000);
    shot("interstitial-closable.png");
    // Closes the interstitial directly, without a tap, to make room for the rewarded video.
    ads().closeFullScreen();
    loaded("rewardedVideo");
    ads().show("rewardedVideo");
    app->advance(2000);
    shot("rewarded-video.png");
}

} // namespace
