// The CrossWord run through the driver: the board's one given letter and its fill order, the dealt
// pair either way round, a pair with a word off the list, five sets to complete the run, and the
// clock running out.
#include "challengeFixture.h"
#include "round/wordLists.h"

namespace {

using challengetest::ChallengesTest;

constexpr int kCrossCard = 3;

class CrossWordTest : public ChallengesTest {
protected:
    std::string first() { return gametest::shownTag(driver(), "wordRow", "target"); }
    std::string second() { return gametest::shownTag(driver(), "wordRow", "target2"); }
    // The letters that fill the board with `across` across and `down` down, in fill order.
    static std::string fill(const std::string& across, const std::string& down) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        std::string out;
        for (const auto* w : {&across, &down})
            for (size_t p : {0u, 2u, 3u, 4u}) out += lower((*w)[p]);
        return out;
    }
    // The given cell: the crossing letter, the second of both words.
    std::string given() {
        std::string out;
        const eng::ObjPtr row = driver().findName("wordRow");
        if (!row) {
            ADD_FAILURE() << "no word row on screen";
            return out;
        }
        eng::walk(*row, [&](const eng::DisplayObject& o) {
            if (!o.tag("letter").empty()) out += o.tag("letter");
        }, true);
        return out;
    }
};

TEST_F(CrossWordTest, FiveSetsEitherWayRoundCompleteTheRun) {
    boot(5);
    setGoals({"compCha", "secButton", "complDa"});
    enter(kCrossCard);
    for (int set = 1; set <= 5; ++set) {
        SCOPED_TRACE(set);
        const std::string a = first(), b = second();
        ASSERT_EQ(a.size(), 5u);
        EXPECT_EQ(given(), std::string(1, char(std::toupper(a[1]))));
        EXPECT_EQ(std::toupper(a[1]), std::toupper(b[1])) << "the words cross at their second letter";
        // Odd sets as dealt, even ones the other way round.
        ASSERT_TRUE(set % 2 ? spell(fill(a, b)) : spell(fill(b, a)));
        EXPECT_EQ(text("wordsLine"), "Words: " + std::to_string(set) + "/5");
        if (set < 5) {
            ASSERT_EQ(run("wait 1000"), "");
            EXPECT_NE(first() + second(), a + b) << "a new set at +1000 ms";
            EXPECT_EQ(driver().findName("tile1"), nullptr) << "its tiles come 100 ms after it";
            ASSERT_EQ(run("wait 150"), "");
            EXPECT_NE(driver().findName("tile1"), nullptr);
        }
    }
    ASSERT_EQ(run("wait 1000"), "");
    EXPECT_TRUE(round().hasEnded());
    const auto& words = round().state().allWordsTable;
    ASSERT_EQ(words.size(), 10u) << "two entries a set";
    for (int att : round().state().attemptTable) EXPECT_EQ(att, 1);
    ASSERT_EQ(run("wait 1800\nexpect COMPLETED!\nwait 1500\nexpect +5"), "");
    EXPECT_EQ(goalProgress(1), 1);
    EXPECT_EQ(record("statTable")->num(rec::stats::crosswordCompl, 0), 1);
    EXPECT_EQ(rec::achStatus(*record("achTable"), rec::ach::crossWordCompleted), "UnlockMe");
    ASSERT_EQ(run("wait 3000"), "");
    closeAnyAd();
    ASSERT_EQ(run("tap Okay\nwait 50"), "");
    EXPECT_EQ(storedCoins(), 5);
}

// A pair with one word off the list is rejected: both words take the attempt, the tiles come home,
// the set stays; the clock then runs out and fails the run.
TEST_F(CrossWordTest, AHalfWrongPairIsRejectedAndTheClockFailsTheRun) {
    boot(5);
    enter(kCrossCard);
    const std::string a = first(), b = second();
    std::string down = b;
    std::swap(down[2], down[4]);
    if (round().dictionary().contains(qround::toUpperWord(down)) || down == b) std::swap(down[0], down[3]);
    ASSERT_FALSE(round().dictionary().contains(qround::toUpperWord(down))) << down;
    ASSERT_TRUE(spell(fill(a, down)));
    EXPECT_EQ(text("wordsLine"), "Words: 0/5");
    EXPECT_EQ(round().state().attemptTable, (std::vector<int>{1, 1}));
    ASSERT_EQ(run("wait 1600"), "");
    EXPECT_EQ(freeTiles().size(), 10u);
    EXPECT_EQ(first() + second(), a + b) << "the set stays";
    ASSERT_EQ(run("wait 597000"), "");
    EXPECT_FALSE(round().hasEnded());
    ASSERT_EQ(run("wait 1500\nexpect Time: 0:00"), "");
    EXPECT_TRUE(round().hasEnded());
    EXPECT_EQ(driver().findName("tile1"), nullptr) << "a tick end clears the bank at once";
    ASSERT_EQ(run("wait 2200\nexpect FAILED!"), "");
    EXPECT_EQ(record("statTable")->num(rec::stats::crosswordCompl, 0), 0);
}

// A skip deals a new set at once and keeps the old one in the results with its attempts.
TEST_F(CrossWordTest, ASkipDealsANewSetAndKeepsTheOld) {
    boot(5);
    enter(kCrossCard);
    const std::string a = first(), b = second();
    ASSERT_EQ(run("tap name:skipButton"), "");
    EXPECT_EQ(text("helpLine"), "Skip!");
    EXPECT_EQ(freeTiles().size(), 10u);
    const auto& words = round().state().allWordsTable;
    ASSERT_EQ(words.size(), 4u);
    EXPECT_EQ(words[0] + words[1], a + b);
    EXPECT_EQ(words[2] + words[3], first() + second());
}

// On notched phones and ordinary screens alike the info panel keeps clear of the title banner, the
// X and skip controls with their discs and every grid cell, and its two lines stand in it.
TEST_F(CrossWordTest, TheInfoPanelOverlapsNothingOnAnyScreen) {
    auto overlap = [](const eng::Bounds& a, const eng::Bounds& b) {
        return a.xMin < b.xMax && b.xMin < a.xMax && a.yMin < b.yMax && b.yMin < a.yMax;
    };
    auto within = [](eng::Point p, const eng::Bounds& b) { return p.x > b.xMin && p.x < b.xMax && p.y > b.yMin && p.y < b.yMax; };
    for (const char* device : {"iphone-1125x2436", "iphone-828x1792", "android-540x960", "android-320x480",
                               "iphone-640x1136", "iphone-750x1334", "ipad-768x1024", "ipad-2048x2732",
                               "android-1080x2340", "android-1600x2560"}) {
        SCOPED_TRACE(device);
        TearDown();
        deviceName = device;
        boot(5);
        while (services().alerts().isShowing()) ASSERT_EQ(run("tap OK\nwait 50"), "");  // the Game Center greeting
        enter(kCrossCard);
        ASSERT_EQ(run("wait 1000"), "");
        shot(std::string("crossword-") + device);
        const eng::ObjPtr info = driver().findName("infoBanner");
        ASSERT_NE(info, nullptr);
        const eng::Bounds panel = info->screenBounds();
        for (const char* name : {"titleBanner", "xButton", "xBacking", "skipButton", "skipBacking"}) {
            auto o = driver().findName(name);
            ASSERT_NE(o, nullptr) << name;
            EXPECT_FALSE(overlap(panel, o->screenBounds())) << name;
        }
        const auto row = std::dynamic_pointer_cast<eng::Group>(driver().findName("wordRow"));
        ASSERT_TRUE(row && row->numChildren() > 0);
        for (size_t i = 0; i < row->numChildren(); ++i)
            EXPECT_FALSE(overlap(panel, row->child(i)->screenBounds())) << "grid piece " << i;
        for (const char* line : {"clockLine", "wordsLine"}) {
            const eng::ObjPtr o = driver().findName(line);
            ASSERT_NE(o, nullptr) << line;
            EXPECT_TRUE(within(o->screenBounds().centre(), panel)) << line;
        }
    }
}

} // namespace
