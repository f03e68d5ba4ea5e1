// The challenges menu, the Combo rule draw and the challenge ending, played through the driver:
// paying for a card and entering its run, short of coins, the rule draw's one way out, a run that
// fails and one that completes, the menu's other ways out; plus screenshots day and night.
#include <sstream>

#include "challengeFixture.h"

namespace {

using challengetest::ChallengesTest;
using challengetest::kHell;
using challengetest::kMenu;

// Each card's price, rules and run: a balance equal to the price enters and leaves 0 saved; one
// coin short shows the alert and takes nothing.
TEST_F(ChallengesTest, EachCardSellsItsRunAtItsPrice) {
    struct Case { int card; const char* title; int price; const char* scene; const char* rules; };
    const Case cases[] = {
        {1, "Obscure", 5, "scripts.challengeRuns.obscure", "5 Minutes, 10 words. First Letter has to start with K,J,Q,X or Z"},
        {2, "Sandbox", 5, "scripts.challengeRuns.freestyle", "Spell any word you can, 5 blanks, press skip to get new letters"},
        {3, "Cross", 5, "scripts.challengeRuns.crossWord", "Spell 2 words at once with only the second letter given, 5 sets, 10 minutes."},
        {4, "Hell", 10, kHell, "15 seconds to spell a word, -5s if wrong, -3s for skips."},
        {5, "Enigma", 10, "scripts.challengeRuns.enigma", "1 Letter given,no skips,10 words,10 minutes."},
    };
    boot(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        setCoins(c.price - 1);
        const std::string open = "goto " + std::string(kMenu) + "\nwait 100\ntap name:card" + std::to_string(c.card) + "\nwait 50";
        ASSERT_EQ(run(open + "\nexpect " + c.title + "\nexpect " + c.rules + "\nexpect Play: " + std::to_string(c.price) + " coins"),
                  "");
        ASSERT_EQ(run("expect " + std::to_string(c.price - 1) + "\ntap name:playButton\nwait 50"), "");
        EXPECT_EQ(alertTitle(), "Insufficent Funds!");
        EXPECT_EQ(storedCoins(), c.price - 1);
        ASSERT_EQ(run("tap Okay\nwait 50\nexpect-scene " + std::string(kMenu)), "");
        EXPECT_TRUE(menu().overlayOpen()) << "Okay leaves the overlay open";
        ASSERT_EQ(run("tap name:overlayX\nwait 50"), "");
        EXPECT_FALSE(menu().overlayOpen());

        setCoins(c.price);
        ASSERT_EQ(run(open + "\ntap name:playButton\nwait 200\nexpect-scene " + c.scene), "");
        EXPECT_EQ(storedCoins(), 0);
    }
}

TEST_F(ChallengesTest, GetCoinsSendsThePlayerToTheStoresCoinPacks) {
    boot(4);
    ASSERT_EQ(run("tap name:card1\nwait 50\ntap name:playButton\nwait 50"), "");
    ASSERT_EQ(alertTitle(), "Insufficent Funds!");
    ASSERT_EQ(run("expect You don't have enough coins to purchase this item!\ntap Get Coins\nwait 600"), "");
    EXPECT_EQ(engine().scenes().current(), "scripts.themeStore");
    EXPECT_EQ(run("expect COINS"), "") << "the store opens on its coin packs";
    EXPECT_EQ(storedCoins(), 4);
    // Back, with the coin packs closed, leads to the challenges menu again.
    ASSERT_EQ(run("tap name:closeCoins\ntap name:backButton\nwait 600"), "");
    EXPECT_EQ(engine().scenes().current(), kMenu);
}

// Hell bought with 12 coins, then left to run out: "FAILED!", no reward, nothing recorded.
TEST_F(ChallengesTest, AFailedRunShowsFailedPaysNothingAndRecordsNothing) {
    boot(12);
    ASSERT_EQ(run("tap name:card4\nwait 50\ntap name:playButton\nwait 200"), "");
    ASSERT_EQ(run(std::string("expect-scene ") + kHell + "\nexpect Time: 0:15"), "");
    EXPECT_EQ(storedCoins(), 2);
    EXPECT_EQ(g().currentScreen, "hellmode");

    ASSERT_EQ(run("wait 15000\nwait 1700\nexpect CHALLENGE\nexpect-not FAILED!\nwait 600\nexpect FAILED!"), "");
    auto result = std::static_pointer_cast<eng::Text>(driver().findName("challengeResult"));
    EXPECT_EQ(result->fill, quill::challenges::kFailedRed);
    // Nothing answers under the curtain.
    ASSERT_EQ(run("tap name:xButton\ntap name:skipButton\nwait 1500"), "");
    ASSERT_EQ(run("expect Hell\nexpect Return to Challenges\nexpect-not Expand Results\nexpect-not Play Again\nexpect +0"), "");
    ASSERT_EQ(run("wait 1500\ntap Okay\nwait 50"), "");
    EXPECT_EQ(storedCoins(), 2);
    // The only way out stands alone in the middle, raised while "Expand Results" is hidden.
    const eng::Text* exit = nullptr;
    eng::walk(engine().stage(), [&](const eng::DisplayObject& o) {
        if (auto* t = dynamic_cast<const eng::Text*>(&o); t && t->text() == "Return to Challenges") exit = t;
    }, true);
    ASSERT_NE(exit, nullptr);
    const float W = float(engine().width()), H = float(engine().height());
    EXPECT_NEAR(exit->x, W / 2, 1);
    EXPECT_NEAR(exit->y, 9.5f * H / 11 - H / 50, 1);
    auto stats = record("statTable");
    EXPECT_EQ(stats->num(rec::stats::hellCompl, 0), 0);
    EXPECT_EQ(rec::achStatus(*record("achTable"), rec::ach::hellCompleted), "incomplete");

    ASSERT_EQ(run("tap Return to Challenges\nwait 600"), "");
    EXPECT_EQ(engine().scenes().current(), kMenu);
}

// Ten words solved and the X before the tick: "COMPLETED!", the "compCha" goal before the flag,
// the achievement, and the entry price paid back through the banner.
TEST_F(ChallengesTest, ACompletedRunRecordsItselfAndPaysBackItsPrice) {
    boot(10);
    setGoals({"compCha", "secButton", "complDa"});
    ASSERT_EQ(run("tap name:card4\nwait 50\ntap name:playButton\nwait 200"), "");
    ASSERT_EQ(storedCoins(), 0);
    for (int w = 1; w <= 10; ++w) {
        SCOPED_TRACE(w);
        solve();
        if (w < 10) {
            ASSERT_EQ(run("wait 1150"), "");
        }
    }
    ASSERT_EQ(run("expect Words: 10/10\ntap name:xButton\nwait 2200\nexpect COMPLETED!"), "");
    auto result = std::static_pointer_cast<eng::Text>(driver().findName("challengeResult"));
    EXPECT_EQ(result->fill, quill::challenges::kCompletedGold);
    EXPECT_EQ(goalProgress(1), 1) << "the first completion meets the compCha goal";
    EXPECT_EQ(record("statTable")->num(rec::stats::hellCompl, 0), 1);
    EXPECT_EQ(rec::achStatus(*record("achTable"), rec::ach::hellCompleted), "UnlockMe");

    ASSERT_EQ(run("wait 1500\nexpect Return to Challenges\nexpect Expand Results\nexpect +10"), "");
    ASSERT_EQ(run("wait 2500\nexpect-not +10\nexpect 10\ntap Okay\nwait 50"), "");
    EXPECT_EQ(storedCoins(), 10);
    // The pager opens over the results and the exit comes back after it closes.
    ASSERT_EQ(run("tap Expand Results\nwait 50\nexpect Shrink Results\ntap Shrink Results\nwait 700"), "");
    EXPECT_EQ(rec::achStatus(*record("achTable"), rec::ach::expandResults), "UnlockMe");
    ASSERT_EQ(run("tap Return to Challenges\nwait 600"), "");
    EXPECT_EQ(engine().scenes().current(), kMenu);

    // A second completion: the flag stays, the achievement is earned again, the goal not counted twice.
    app().records().read(rec::keys::achTable)->set(rec::ach::hellCompleted, "Complete");
    ASSERT_EQ(run("tap name:card4\nwait 50\ntap name:playButton\nwait 200"), "");
    for (int w = 1; w <= 10; ++w) {
        solve();
        if (w < 10) {
            ASSERT_EQ(run("wait 1150"), "");
        }
    }
    ASSERT_EQ(run("tap name:xButton\nwait 2200\nexpect COMPLETED!"), "");
    EXPECT_EQ(rec::achStatus(*record("achTable"), rec::ach::hellCompleted), "UnlockMe");
    EXPECT_EQ(record("statTable")->num(rec::stats::hellCompl, 0), 1);
    EXPECT_EQ(goalProgress(1), 1);
}

// A Hell run completed by the X, stopped between any two of the file's statements up to its results:
// the file holds the completion (flag and achievement) and its 10 coins together, or none of them.
TEST_F(ChallengesTest, ACompletedRunStoppedBeforeItsResultsKeepsItsRewardWithItsCompletion) {
    for (int stopAt = 1;; ++stopAt) {
        SCOPED_TRACE("stopped before statement " + std::to_string(stopAt));
        const ChildEnd end = playStoppedAt(
            stopAt,
            [this] {
                // Each try is a first launch: no settings file counting the launches before it.
                for (const auto& e : std::filesystem::directory_iterator(dataDir())) std::filesystem::remove_all(e.path());
                boot(10);
                ASSERT_EQ(run("tap name:card4\nwait 50\ntap name:playButton\nwait 200"), "");
                for (int w = 1; w <= 10; ++w) {
                    solve();
                    if (w < 10) {
                        ASSERT_EQ(run("wait 1150"), "");
                    }
                }
            },
            [this] { ASSERT_EQ(run("tap name:xButton\nwait 4000\nexpect +10"), ""); });
        ASSERT_NE(end, ChildEnd::Failed) << "the run did not play to its results";

        plat::KeyValueStore stored(dataDir() / "records.db");
        auto stats = stored.table(rec::keys::statTable);
        auto achs = stored.table(rec::keys::achTable);
        auto themes = stored.table(rec::keys::themeTable);
        ASSERT_TRUE(stats && achs && themes);
        const bool completed = stats->num(rec::stats::hellCompl, 0) == 1;
        EXPECT_EQ(rec::achStatus(*achs, rec::ach::hellCompleted) == "UnlockMe", completed);
        EXPECT_EQ(themes->num(rec::theme::coins, -1), completed ? 10 : 0);
        if (end == ChildEnd::Finished) {
            EXPECT_TRUE(completed);
            break;
        }
        if (HasFailure()) break;
        ASSERT_LT(stopAt, 60);
    }
}

// The draw takes its 10 coins first, swallows every tap until it has revealed the rules, and its
// "Tap to Continue" enters the Combo run once however often it is tapped.
class ComboDraw : public ChallengesTest {
protected:
    void comboDraw(bool standInCombo);
};

void ComboDraw::comboDraw(bool standInCombo) {
    {
        boot(15);
        gametest::StandInScene* combo = nullptr;
        // A stand-in over the real run counts its loads.
        if (standInCombo) combo = standIn(quill::scene::kCombo);
        ASSERT_EQ(run("tap name:card6\nwait 50\nexpect Combo\ntap name:playButton\nwait 50"), "");
        EXPECT_EQ(storedCoins(), 5) << "paid before the draw starts";
        EXPECT_TRUE(g().myDecided.empty());
        const auto steps = menu().comboDraw().steps();
        for (int s : steps) {
            EXPECT_GE(s, 6);
            EXPECT_LE(s, 15);
        }
        EXPECT_GE(g().wordComplete, 10);
        EXPECT_LE(g().wordComplete, 25);
        const double reveal = 150.0 * (steps[0] + steps[1] + steps[2]) + 1500;
        // Taps before "Tap to Continue" do nothing, the Play and X beneath included.
        ASSERT_EQ(run("expect Handicap\nexpect Removed\nexpect Time\ntap name:playButton\ntap name:overlayX\ntap 10 10"), "");
        ASSERT_EQ(run("wait " + std::to_string(int(reveal) + 100) + "\nexpect-not Tap to Continue\ntap 10 10\nwait 50"), "");
        EXPECT_EQ(engine().scenes().current(), kMenu);
        EXPECT_EQ(storedCoins(), 5);
        ASSERT_EQ(run("wait 450\nexpect Tap to Continue"), "");
        ASSERT_EQ(g().myDecided.size(), 3u);
        for (int r = 1; r <= 3; ++r) {
            const int chosen = quill::challenges::stopBox(steps[size_t(r - 1)]);
            EXPECT_EQ(g().myDecided[size_t(r - 1)], chosen);
            ASSERT_EQ(run("expect " + quill::challenges::comboCaption(r, chosen)), "");
        }
        ASSERT_EQ(run("tap Tap to Continue\ntap Tap to Continue\nwait 100\ntap 10 10\nwait 600"), "");
        EXPECT_EQ(engine().scenes().current(), quill::scene::kCombo);
        if (combo) {
            EXPECT_EQ(combo->loads, 1);
        } else {
            EXPECT_EQ(text("wordsLine"), "Words: " + std::to_string(g().wordComplete)) << "the run plays the drawn rules";
        }
    }
}

TEST_F(ComboDraw, ComboRuleDrawRevealsItsRulesAndContinuesOnce) { comboDraw(true); }
TEST_F(ComboDraw, ComboRuleDrawEntersTheComboRunWithItsRules) { comboDraw(false); }

// The menu loses the screen of a paid draw, entered again while the draw runs (its timers then fall
// due on the rebuilt menu) or left and entered later: the draw plays again over the menu with the
// rules it drew, and the 10 coins buy one Combo run.
TEST_F(ComboDraw, ADrawThatLosesItsScreenPlaysAgainWithItsRules) {
    struct Case { double afterPlayMs; const char* lose; };
    const Case cases[] = {
        {300, "goto scripts.challengeRuns.challengesMenu fade\nwait 500"},
        {1500, "goto scripts.challengeRuns.challengesMenu fade\nwait 500"},
        {1500, "goto scripts.playMenu fade\nwait 600\ntap name:challengesButton\nwait 100"},
    };
    boot(10.0 * std::size(cases));
    auto* combo = standIn(quill::scene::kCombo);
    double coins = storedCoins();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.afterPlayMs)) + " ms, " + c.lose);
        ASSERT_EQ(run("goto " + std::string(kMenu) + "\nwait 100\ntap name:card6\nwait 50\ntap name:playButton\nwait " +
                      std::to_string(int(c.afterPlayMs))),
                  "");
        const auto steps = menu().comboDraw().steps();
        const int words = g().wordComplete;
        ASSERT_EQ(run(c.lose), "");
        EXPECT_EQ(engine().scenes().current(), kMenu);
        ASSERT_EQ(run("expect Handicap\nexpect Removed"), "") << "the draw is back over the menu";
        const double reveal = 150.0 * (steps[0] + steps[1] + steps[2]) + 1500;
        ASSERT_EQ(run("wait " + std::to_string(int(reveal) + 600) + "\nexpect Tap to Continue"), "");
        EXPECT_EQ(menu().comboDraw().steps(), steps);
        EXPECT_EQ(g().wordComplete, words);
        ASSERT_EQ(g().myDecided.size(), 3u);
        for (int r = 1; r <= 3; ++r) EXPECT_EQ(g().myDecided[size_t(r - 1)], quill::challenges::stopBox(steps[size_t(r - 1)]));
        coins -= 10;
        EXPECT_EQ(storedCoins(), coins) << "paid once";

        const int loads = combo->loads;
        ASSERT_EQ(run("tap Tap to Continue\nwait 600"), "");
        EXPECT_EQ(engine().scenes().current(), quill::scene::kCombo);
        EXPECT_EQ(combo->loads, loads + 1);
        ASSERT_EQ(run("goto " + std::string(kMenu) + "\nwait 100\nexpect-not Handicap"), "") << "nothing owed once played";
    }
}

TEST(ComboRuleDraw, StepsDecideTheBox) {
    // Step n lights box ((n - 1) mod 3) + 1; 3/10, 3/10 and 4/10 over 6..15 steps.
    std::map<int, int> boxes;
    for (int s = 6; s <= 15; ++s) ++boxes[quill::challenges::stopBox(s)];
    EXPECT_EQ(boxes, (std::map<int, int>{{1, 3}, {2, 3}, {3, 4}}));
    EXPECT_EQ(quill::challenges::stopBox(7), 1);
    EXPECT_EQ(quill::challenges::stopBox(6), 3);
    EXPECT_EQ(quill::challenges::comboCaption(2, 3), "Blanks");
    EXPECT_EQ(quill::challenges::comboCaption(3, 3), "Time Addition");
}

// Back, statistics and their way back, the secret title bar.
TEST_F(ChallengesTest, TheMenusOtherWaysOut) {
    boot(100);
    setGoals({"secButton", "compCha", "complDa"});
    ASSERT_EQ(run("tap name:titleBar"), "");
    auto card = driver().findName("card1");
    ASSERT_TRUE(card);
    EXPECT_EQ(card->xScale, -1.f) << "mirrored at once";
    EXPECT_EQ(goalProgress(1), 1);
    ASSERT_EQ(run("tap name:titleBar\nwait 300"), "");
    EXPECT_EQ(card->xScale, 1.f) << "quick taps leave the cards as they were";
    // Entered again before the mirror comes back: the new cards stand as built.
    ASSERT_EQ(run("tap name:titleBar\ngoto " + std::string(kMenu) + " fade\nwait 600"), "");
    EXPECT_EQ(driver().findName("card1")->xScale, 1.f);

    const float W = float(engine().width()), H = float(engine().height());
    std::ostringstream tapStats;
    tapStats << "tap " << W / 2 << " " << 7 * H / 11;
    ASSERT_EQ(run("tap name:leaderboardButton\nwait 400\n" + tapStats.str() + "\nwait 600\nexpect-scene scripts.statScreen"), "");
    EXPECT_EQ(g().lastScreen, "challengeRuns.challengesMenu");
    ASSERT_EQ(run("wait 3700\ntap name:backButton\nwait 600"), "");
    EXPECT_EQ(engine().scenes().current(), kMenu);
    ASSERT_EQ(run("tap name:backButton\nwait 100"), "");
    EXPECT_EQ(engine().scenes().current(), "scripts.playMenu");
    // The play menu's Challenges button leads here.
    ASSERT_EQ(run("wait 600\ntap name:challengesButton\nwait 100"), "");
    EXPECT_EQ(engine().scenes().current(), kMenu);
}

// On Game Center builds the popup's leaderboards zone opens the Daily Play board: here on all time,
// where yesterday's time stands; in the play menu on today, where it does not.
TEST_F(ChallengesTest, OnGameCenterTheDailyBoardOpensOnAllTimeHere) {
    targetStore = "apple";
    startTime = "2024-05-02T09:00:00";
    services().gameService().submitScore(services().config().leaderboardId("daily", "apple"), 61234, {});
    engine().advance(100);
    relaunch();
    startTime = "2024-05-03T09:00:00";
    boot(0);
    while (services().alerts().isShowing()) ASSERT_EQ(run("tap OK\nwait 50"), "");  // the Game Center greeting
    std::ostringstream boards;
    boards << "tap " << engine().width() / 4.f << " " << 4.8f * float(engine().height()) / 11;
    ASSERT_EQ(run("wait 2500\ntap name:leaderboardButton\nwait 400\n" + boards.str() + "\nwait 100"), "");
    ASSERT_TRUE(services().gameService().isScreenShown());
    EXPECT_EQ(run("expect Daily Play\nexpect 61234"), "");
    shot("challengesDailyBoard");
    const std::string shade = "tap 10 " + std::to_string(0.15f * float(engine().height()));
    ASSERT_EQ(run("tap Close\n" + shade + "\nwait 500\ntap name:backButton\nwait 700\nexpect-scene scripts.playMenu"), "");
    ASSERT_EQ(run("tap name:leaderboardButton\nwait 400\n" + boards.str() + "\nwait 100"), "");
    ASSERT_TRUE(services().gameService().isScreenShown());
    EXPECT_EQ(run("expect No scores yet\nexpect-not 61234"), "") << "the play menu asks for today";
}

// The menu, every overlay, the draw, a run, its ending and its results, day and night.
class ChallengeShots : public ChallengesTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ChallengeShots, EveryScreen) {
    const bool night = GetParam();
    const std::string mode = night ? "-night" : "-day";
    boot(30, night);
    ASSERT_EQ(run("wait 300"), "");
    shot("menuIntro" + mode);
    ASSERT_EQ(run("wait 2500"), "");
    shot("menu" + mode);
    auto veil = driver().findName("nightVeil");
    if (night) {
        EXPECT_TRUE(veil && veil->isShown());
    }
    for (int k = 1; k <= 6; ++k) {
        ASSERT_EQ(run("tap name:card" + std::to_string(k) + "\nwait 50"), "");
        shot("overlay" + std::to_string(k) + mode);
        ASSERT_EQ(run("tap name:overlayX\nwait 50"), "");
    }
    ASSERT_EQ(run("tap name:card6\nwait 50\ntap name:playButton\nwait 1200"), "");
    shot("comboSpin" + mode);
    ASSERT_EQ(run("wait 8200"), "");
    shot("comboReveal" + mode);
    ASSERT_EQ(run(std::string("tap Tap to Continue\nwait 600\ngoto ") + kMenu + "\nwait 3000\ntap name:card4\nwait 50\ntap name:playButton\nwait 300"), "");
    shot("hell" + mode);
    ASSERT_EQ(run("tap name:xButton\nwait 800"), "");
    shot("curtain" + mode);
    ASSERT_EQ(run("wait 1500"), "");
    shot("ending" + mode);
    ASSERT_EQ(run("wait 1400"), "");
    shot("resultsBanner" + mode);
    ASSERT_EQ(run("wait 1500\ntap Okay\nwait 50"), "");
    shot("results" + mode);
}

INSTANTIATE_TEST_SUITE_P(DayAndNight, ChallengeShots, ::testing::Bool());

} // namespace
