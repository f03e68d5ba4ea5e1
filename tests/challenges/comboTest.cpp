// The Combo run through the driver, its rules fixed by the test before entry (as the rule draw
// would leave them): each handicap, blank count and clock rule as the player meets it, a completed
// run's reward and records, an X at once, a run skipped past its last target, and a word list too
// short for the pre-draw.
#include <optional>

#include "challengeFixture.h"
#include "scripts/challengeRuns/challengeRuns.h"

namespace {

using challengetest::ChallengesTest;
using challengetest::kMenu;
using quill::challenges::ComboRun;

constexpr char kCombo[] = "scripts.challengeRuns.combination";

class ComboTest : public ChallengesTest {
protected:
    // Enters the run with these rules, as "Tap to Continue" does after the draw.
    void enterCombo(int handicap, int blanks, int clock, int words = 10) {
        g().myDecided = {handicap, blanks, clock};
        g().wordComplete = words;
        ASSERT_EQ(run(std::string("goto ") + kCombo + "\nwait 100\nexpect-scene " + kCombo), "");
    }
    const quill::challenges::ComboRules& rules() { return static_cast<ComboRun*>(engine().scenes().find(kCombo))->rules(); }
    std::string clockText(int seconds) {
        return "Time: " + std::to_string(seconds / 60) + ":" + (seconds % 60 < 10 ? "0" : "") + std::to_string(seconds % 60);
    }
    bool shown(const std::string& name) {
        auto o = driver().findName(name);
        return o && o->isShown();
    }
};

// What a miss and a skip cost under each handicap, and what the player sees of it.
TEST_F(ComboTest, EachHandicapPricesAMissAndASkip) {
    struct Case {
        int handicap;
        bool hearts, skip;
        std::string missSuffix, skipText;
        int missCost, skipCost;
    };
    const Case cases[] = {
        {1, true, true, "", "Skip!", 0, 0},
        {2, false, false, "", "", 0, 0},
        {3, false, true, " -5s", "Skip! -2 Seconds", 5, 2},
    };
    boot(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handicap);
        enterCombo(c.handicap, 1, 1);
        EXPECT_EQ(text("wordsLine"), "Words: 10");
        EXPECT_EQ(shown("heart1") && shown("heart3"), c.hearts);
        EXPECT_EQ(shown("skipButton"), c.skip);
        EXPECT_EQ(shown("skipBacking"), c.skip);
        run("log");
        out();
        int clock = round().state().totTime;
        guessWrong();
        EXPECT_EQ(round().state().totTime, clock - c.missCost);
        const std::string help = text("helpLine");
        EXPECT_EQ(help.substr(help.size() - c.missSuffix.size()), c.missSuffix);
        if (c.missSuffix.empty()) {
            EXPECT_EQ(help.find("-5s"), std::string::npos);
        }
        ASSERT_EQ(run("log"), "");
        EXPECT_EQ(out().find("sound soundFx/Wrong 5.mp3"), std::string::npos) << "a miss is silent";
        EXPECT_EQ(shown("brokenHeart1"), c.hearts);
        ASSERT_EQ(run("wait 1600"), "");

        clock = round().state().totTime;
        const std::string before = target();
        if (c.skip) {
            ASSERT_EQ(run("tap name:skipButton"), "");
            EXPECT_NE(target(), before);
            EXPECT_EQ(text("helpLine"), c.skipText);
            EXPECT_EQ(round().state().totTime, clock - c.skipCost);
            EXPECT_EQ(shown("brokenHeart2"), c.hearts);
        } else {
            EXPECT_NE(run("tap name:skipButton"), "") << "no skip control to tap";
            EXPECT_EQ(target(), before);
            EXPECT_EQ(round().state().numSkips, 0);
        }
        ASSERT_EQ(run("tap name:xButton\nwait 6000"), "");
        closeAnyAd();
        ASSERT_EQ(run("tap Okay\nwait 50\ntap Return to Challenges\nwait 600"), "");
    }
}

// Hearts: the fifth accepted word mends the heart broken last, counting across a miss and a skip.
TEST_F(ComboTest, TheFifthSolveMendsAHeartWhateverCameBetween) {
    boot(0);
    enterCombo(1, 1, 1);
    solve();
    ASSERT_EQ(run("wait 1200"), "");
    solve();
    ASSERT_EQ(run("wait 1200"), "");
    guessWrong();
    ASSERT_EQ(run("wait 1600"), "");
    solve();
    ASSERT_EQ(run("wait 1200"), "");
    solve();
    ASSERT_EQ(run("wait 1200\ntap name:skipButton"), "");
    EXPECT_TRUE(shown("brokenHeart1") && shown("brokenHeart2"));
    solve();
    EXPECT_EQ(text("helpLine"), "New Life!");
    EXPECT_TRUE(shown("heart2")) << "the heart broken last is whole again";
    EXPECT_TRUE(shown("brokenHeart1"));
}

// Every deal has the drawn number of blanks; four never leave the fourth letter shown.
TEST_F(ComboTest, EveryWordHasTheDrawnBlanks) {
    boot(0);
    for (int b = 1; b <= 3; ++b) {
        SCOPED_TRACE(b);
        enterCombo(3, b, 1);
        for (int k = 0; k < 12; ++k) {
            const std::string p = pattern();
            EXPECT_EQ(std::count(p.begin(), p.end(), '_'), b + 1) << p;
            if (b == 3) {
                EXPECT_EQ(p[3], '_') << p;
            }
            ASSERT_EQ(run("tap name:skipButton"), "");
        }
        ASSERT_EQ(run("tap name:xButton\nwait 6000"), "");
        ASSERT_EQ(run("tap Okay\nwait 50\ntap Return to Challenges\nwait 600"), "");
    }
}

// Fixed Time keeps its clock, Time Reset goes back to its start, Time Addition adds the same
// drawn seconds at every accepted word; each shows at the next tick.
TEST_F(ComboTest, EachClockRuleAtAnAcceptedWord) {
    boot(0);
    for (int rule = 1; rule <= 3; ++rule) {
        SCOPED_TRACE(rule);
        enterCombo(3, 1, rule);
        const auto r = rules();
        const int start = rule == 1 ? r.numSeconds : r.timeReset;
        EXPECT_EQ(text("clockLine"), clockText(start));
        if (rule == 1) {
            EXPECT_TRUE(std::find(quill::challenges::kComboSeconds.begin(), quill::challenges::kComboSeconds.end(), start) !=
                        quill::challenges::kComboSeconds.end());
        }
        ASSERT_EQ(run("wait 3000"), "");
        int clock = start - 3;
        for (int w = 1; w <= 2; ++w) {
            solve();
            const int want = rule == 1 ? clock : rule == 2 ? start : clock + r.incrementTime;
            EXPECT_EQ(round().state().totTime, want);
            EXPECT_EQ(text("clockLine"), clockText(clock)) << "the line waits for the tick";
            ASSERT_EQ(run("wait 1000"), "");
            EXPECT_EQ(text("clockLine"), clockText(want - 1));
            ASSERT_EQ(run("wait 1000"), "");
            clock = want - 2;
        }
        ASSERT_EQ(run("tap name:xButton\nwait 6000"), "");
        ASSERT_EQ(run("tap Okay\nwait 50\ntap Return to Challenges\nwait 600"), "");
    }
}

// Ten words solved: completed at the next tick, 10 coins once whatever the taps, flag and achievement.
TEST_F(ComboTest, ACompletedRunPaysTenOnceAndRecordsItself) {
    boot(0);
    enterCombo(2, 1, 1);
    for (int w = 1; w <= 10; ++w) {
        SCOPED_TRACE(w);
        solve();
        EXPECT_EQ(text("wordsLine"), "Words: " + std::to_string(10 - w));
        if (w < 10) {
            ASSERT_EQ(run("wait 1150"), "");
        }
    }
    ASSERT_EQ(run("wait 1000"), "");
    EXPECT_TRUE(round().hasEnded());
    ASSERT_EQ(run("tap name:xButton\ntap name:xButton\nwait 1800\nexpect COMPLETED!\nwait 1500\nexpect +10"), "");
    EXPECT_EQ(record("statTable")->num(rec::stats::comboCompl, 0), 1);
    EXPECT_EQ(rec::achStatus(*record("achTable"), rec::ach::comboCompleted), "UnlockMe");
    EXPECT_FALSE(services().ads().isFullScreenShown()) << "no interstitial after Combo";
    ASSERT_EQ(run("wait 3000\ntap Okay\nwait 50"), "");
    EXPECT_EQ(storedCoins(), 10);
}

// The results' coin count runs up beside the coin: as it gains digits and when it swells at its
// end, it stays clear of the coin, whatever the balance it starts from.
class CoinCount : public ComboTest, public ::testing::WithParamInterface<double> {};

TEST_P(CoinCount, GrowsClearOfTheCoin) {
    boot(GetParam());
    enterCombo(2, 1, 1);
    for (int w = 1; w <= 10; ++w) {
        solve();
        if (w < 10) {
            ASSERT_EQ(run("wait 1150"), "");
        }
    }
    ASSERT_EQ(run("wait 1000\ntap name:xButton\ntap name:xButton\nwait 1800\nexpect COMPLETED!\nwait 1500"), "");
    auto clear = [&](const char* when) {
        const eng::ObjPtr count = driver().findName("coinBalance");
        ASSERT_NE(count, nullptr) << when;
        std::optional<eng::Bounds> coin;
        eng::walk(engine().stage(), [&](const eng::DisplayObject& o) {
            if (o.kind() == eng::Kind::Image && static_cast<const eng::Image&>(o).path().find("coin") != std::string::npos)
                coin = o.screenBounds();
        }, true);
        ASSERT_TRUE(coin) << when;
        EXPECT_GT(count->screenBounds().xMin, coin->xMax) << when;
    };
    clear("as it starts");
    ASSERT_EQ(run("wait 2500"), "");
    shot("coinCount" + std::to_string(int(GetParam())));
    clear("after its swell");
}
INSTANTIATE_TEST_SUITE_P(Balances, CoinCount, ::testing::Values(0.0, 95.0, 1234.0),
                         [](const auto& info) { return "From" + std::to_string(int(info.param)); });

// X at once: failed, nothing paid or recorded, and every pre-drawn target in the results.
TEST_F(ComboTest, AnXAtOnceFailsWithEveryTargetListed) {
    boot(0);
    enterCombo(3, 2, 1, 12);
    const auto list = round().state().list25;
    ASSERT_EQ(list.size(), 60u);
    ASSERT_EQ(run("tap name:xButton\nwait 2200\nexpect FAILED!\nwait 1500\nexpect +0\nwait 1500\ntap Okay\nwait 50"), "");
    EXPECT_EQ(round().state().allWordsTable, list);
    std::string first = list[0];
    first[0] = char(first[0] - 'a' + 'A');
    ASSERT_EQ(run("expect " + first + "\ntap Expand Results\nwait 50"), "");
    for (int page = 2; page <= 5; ++page) ASSERT_EQ(run("tap Next Page\nwait 1100"), "") << page;
    std::string last = list.back();
    last[0] = char(last[0] - 'a' + 'A');
    ASSERT_EQ(run("expect " + last + "\nexpect-not Next Page"), "");
    EXPECT_EQ(storedCoins(), 0);
    EXPECT_EQ(record("statTable")->num(rec::stats::comboCompl, 0), 0);
}

// Skipped past the last pre-drawn target: nothing is left to deal and the run ends the normal way.
TEST_F(ComboTest, SkippingPastTheLastTargetEndsTheRun) {
    boot(0);
    enterCombo(3, 1, 1, 2);
    for (int k = 1; k < 10; ++k) ASSERT_EQ(run("tap name:skipButton"), "");
    EXPECT_FALSE(round().hasEnded());
    ASSERT_EQ(run("tap name:skipButton\nwait 2200\nexpect FAILED!"), "");
    EXPECT_EQ(round().state().numSkips, 10);
}

// A word list shorter than the pre-draw: the 10 coins come back and the player is at the menu.
TEST_F(ComboTest, AListTooShortForThePreDrawRefunds) {
    std::vector<std::string> words;
    for (char a = 'a'; a < 'a' + 30; ++a) words.push_back(std::string(1, char('a' + (a - 'a') % 26)) + "pple");
    useWords({{"gameDictionary.txt", words}});
    boot(10);
    ASSERT_EQ(run("tap name:card6\nwait 50\ntap name:playButton\nwait 9000\ntap Tap to Continue\nwait 700"), "");
    EXPECT_EQ(engine().scenes().current(), kMenu);
    EXPECT_EQ(alertTitle(), "Not Enough Words");
    EXPECT_EQ(storedCoins(), 10);
}

} // namespace
