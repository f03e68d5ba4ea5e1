// The lean screens played through the driver: Quick Play, Fast Forward and One Way Road, each with
// its clock, scoring, results and exits, none of them leaving a record behind.
#include <functional>
#include <map>

#include "roundFixture.h"
#include "round/builtinWords.h"
#include "round/seededRandom.h"
#include "screen.h"

namespace {

using roundtest::RoundGame;

class LeanGame : public RoundGame {
protected:
    std::string text(const std::string& name) {
        auto t = std::dynamic_pointer_cast<eng::Text>(driver().findName(name));
        return t ? t->text() : "<none>";
    }
    // Every record, persisted and live, as JSON by key.
    std::map<std::string, std::string> records() {
        std::map<std::string, std::string> out;
        for (const auto& key : services().store().keys()) {
            out[key + " saved"] = (run("record " + key), this->out());
            auto v = services().store().get(key);
            out[key + " live"] = plat::toJson(v).value_or("?");
        }
        return out;
    }
    // Fills the blanks so that the guess is another valid word, not the target; false when the bank
    // cannot spell one.
    bool guessOtherWord() {
        const std::string t = target();
        return fillBlanksWith([this, t](const std::string& g) { return g != t && isValid(g); });
    }
    // Skips (free in these screens) until the bank can spell another valid word, then spells it.
    // `before` is the state just before the letters went in.
    void skipToOtherWord(qround::RoundState& before, int waitMs = 200) {
        for (int i = 0; i < 80; ++i) {
            before = round().state();
            if (guessOtherWord()) return;
            ASSERT_EQ(run("tap name:skipButton\nwait " + std::to_string(waitMs)), "");
        }
        FAIL() << "no bank in 80 could spell another word";
    }
    // Waits, in steps of 100 ms, until the clock shows `clock`.
    void waitForClock(const std::string& clock) {
        for (int i = 0; i < 800 && text("timerDisplay") != clock; ++i) ASSERT_EQ(run("wait 100"), "");
        ASSERT_EQ(text("timerDisplay"), clock);
    }
};

// The three lean screens side by side: what each shows at the start, where Continue leads, and that
// a whole game through "Play Again" writes no record at all.
struct LeanCase {
    const char* scene;
    const char* clock;
    const char* title;
    const char* continueTo;
};
class LeanScreens : public LeanGame, public ::testing::WithParamInterface<LeanCase> {};

TEST_P(LeanScreens, PlayEndReplayAndLeaveWithoutARecord) {
    const LeanCase c = GetParam();
    open("scripts.mainMenu");
    const auto before = records();
    logLines();
    ASSERT_EQ(run(std::string("goto ") + c.scene + "\nwait 600"), "");
    for (const auto& line : logLines()) EXPECT_EQ(line.rfind("ad load interstitial", 0), std::string::npos) << line;
    EXPECT_EQ(text("timerDisplay"), c.clock);
    solve();
    ASSERT_EQ(run("wait 1200"), "");
    ASSERT_TRUE(guessWrong());
    ASSERT_EQ(run("wait 1200"), "");
    if (std::string(c.scene) == "scripts.challengeRuns.oneWayRoad") {
        ASSERT_EQ(run("tap name:backButton"), "") << "One Way Road ends only at its end circle";
    } else {
        ASSERT_EQ(run("wait 61000"), "");
    }
    ASSERT_TRUE(round().hasEnded());
    EXPECT_EQ(run(std::string("expect ") + c.title + "\nexpect Continue\nexpect Play Again"), "");
    EXPECT_NE(driver().findName("testerBar"), nullptr);
    for (const auto& line : logLines()) {
        EXPECT_TRUE(line.rfind("leaderboard", 0) != 0 || std::string(c.scene) == "scripts.quickPlay") << line;
        EXPECT_EQ(line.rfind("ad show interstitial", 0), std::string::npos) << line;
    }

    // "Play Again" through the relay: a fresh screen, then "Continue" to the menu behind it.
    auto* scene = engine().scenes().find(c.scene);
    ASSERT_EQ(run("tap Play Again\nwait 900"), "");
    EXPECT_EQ(engine().scenes().current(), c.scene);
    EXPECT_EQ(engine().scenes().find(c.scene), scene);
    EXPECT_FALSE(round().hasEnded());
    EXPECT_EQ(text("timerDisplay"), c.clock) << "the replay starts afresh";
    EXPECT_EQ(round().state().numWords, 0);
    ASSERT_EQ(run("tap name:backButton\nwait 100\ntap Continue\nwait 600"), "");
    EXPECT_EQ(engine().scenes().current(), c.continueTo);
    EXPECT_EQ(records(), before) << "a lean screen reads and writes no record";
}

INSTANTIATE_TEST_SUITE_P(Lean, LeanScreens,
                         ::testing::Values(LeanCase{"scripts.quickPlay", "1:00", "Quick Play", "scripts.playMenu"},
                                           LeanCase{"scripts.challengeRuns.tournament10", "0:10", "Fast Forward Challenge",
                                                    "scripts.challengeRuns.challengesMenu"},
                                           LeanCase{"scripts.challengeRuns.oneWayRoad", "0:00", "One Way Road Challenge",
                                                    "scripts.challengeRuns.challengesMenu"}),
                         [](const auto& info) {
                             std::string s = info.param.scene;
                             return s.substr(s.rfind('.') + 1);
                         });

// What a solve is worth by the clock shown when it is made.
int quickPlayWorth(const std::string& clock) {
    if (clock == "1:00") return 0;
    const int t = std::stoi(clock.substr(2));
    return t >= 39 ? 50 : t >= 19 ? 100 : 150;
}

TEST_F(LeanGame, QuickPlayScoresBySecondsLeftAndSubmitsOnce) {
    open("scripts.quickPlay");
    EXPECT_EQ(text("scoreDisplay"), "0");
    EXPECT_EQ(text("wordsLeft"), "0");
    // Solves at the clock's band edges.
    int solved = 0;
    for (const char* clock : {"1:00", "0:59", "0:39", "0:38", "0:19", "0:18", "0:01"}) {
        if (std::string(clock) != "1:00") waitForClock(clock);
        SCOPED_TRACE(clock);
        const double score = round().state().currentScore;
        solve();
        ++solved;
        EXPECT_EQ(round().state().currentScore, score + quickPlayWorth(clock));
        EXPECT_EQ(text("scoreDisplay"), std::to_string(int(score) + quickPlayWorth(clock)));
        EXPECT_EQ(text("wordsLeft"), std::to_string(solved)) << "the count is the words solved";
        if (std::string(clock) == "0:59") {
            // Another word: half a solve, rounded up, and no count.
            qround::RoundState before;
            skipToOtherWord(before, 100);
            EXPECT_EQ(round().state().currentScore, before.currentScore + (quickPlayWorth(text("timerDisplay")) + 1) / 2);
            EXPECT_EQ(text("wordsLeft"), std::to_string(solved));
        }
        if (std::string(clock) == "0:01") break;
        ASSERT_EQ(run("tap name:skipButton"), "");
    }
    logLines();
    ASSERT_EQ(run("wait 2000"), "");
    ASSERT_TRUE(round().hasEnded());
    const auto lines = logLines();
    const auto submitted = std::count_if(lines.begin(), lines.end(), [](auto& l) { return l.rfind("leaderboard", 0) == 0; });
    EXPECT_EQ(submitted, 1);
    EXPECT_TRUE(logged(lines, "leaderboard google.board.quickPlay " + std::to_string(int(round().state().currentScore))));
    EXPECT_EQ(run("expect Quick Play"), "");
}

TEST_F(LeanGame, FastForwardRefillsTheClockAndScoresTheSecondsAtTheNextWord) {
    open("scripts.challengeRuns.tournament10");
    ASSERT_EQ(run("wait 3000"), "");
    EXPECT_EQ(text("timerDisplay"), "0:07");
    solve();
    EXPECT_EQ(text("wordsLeft"), "1");
    EXPECT_EQ(text("scoreDisplay"), "0") << "no points until the next word";
    ASSERT_EQ(run("wait 1000"), "");
    EXPECT_EQ(text("scoreDisplay"), "6") << "the seconds shown when the next word came";
    EXPECT_EQ(text("timerDisplay"), "0:10");
    qround::RoundState before;
    skipToOtherWord(before, 120);
    EXPECT_EQ(round().state().totTime, before.totTime + 5) << "another word adds five seconds";
    EXPECT_EQ(text("timerDisplay"), round().formatTime());
    EXPECT_EQ(text("scoreDisplay"), "6");
    ASSERT_EQ(run("wait 1100"), "");

    // A skip keeps clock and score; the new tiles come 100 ms later.
    const std::string old = target();
    ASSERT_EQ(run("tap name:skipButton"), "");
    EXPECT_NE(target(), old);
    EXPECT_EQ(tileCount(), 0);
    ASSERT_EQ(run("wait 120"), "");
    EXPECT_EQ(tileCount(), 10);
    EXPECT_EQ(text("scoreDisplay"), "6");
    ASSERT_EQ(run("wait 30000"), "");
    EXPECT_TRUE(round().hasEnded());
    EXPECT_EQ(text("timerDisplay"), "0:00");
}

// A skip right after a solve still pays the solve's seconds and refills the clock; and the skips
// that empty the 200 words end the game instead of dealing from nothing.
TEST_F(LeanGame, FastForwardSkipsAfterASolveAndThroughThePool) {
    open("scripts.challengeRuns.tournament10");
    ASSERT_EQ(run("wait 2000"), "");
    ASSERT_EQ(text("timerDisplay"), "0:08");
    solve();
    ASSERT_EQ(run("tap name:skipButton"), "");
    EXPECT_EQ(round().state().currentScore, 8);
    EXPECT_EQ(text("scoreDisplay"), "8");
    EXPECT_EQ(text("timerDisplay"), "0:10");
    ASSERT_EQ(run("wait 150"), "");
    EXPECT_EQ(tileCount(), 10) << "one set of tiles";
    ASSERT_EQ(run("wait 1000"), "");
    EXPECT_EQ(round().state().currentScore, 8) << "no second payment";

    for (int i = 0; i < 205 && !round().hasEnded(); ++i) ASSERT_EQ(run("tap name:skipButton"), "");
    EXPECT_TRUE(round().hasEnded());
    EXPECT_EQ(round().state().allWordsTable.size(), 200u);
    EXPECT_EQ(run("expect Fast Forward Challenge"), "");
}

TEST_F(LeanGame, OneWayRoadDealsTheSameTwentyFiveWordsInOrder) {
    open("scripts.challengeRuns.oneWayRoad");
    qround::SeededGenerator gen(21);
    auto pool = qround::builtinWordPool();
    const auto road = qround::choose25(gen, pool);
    EXPECT_EQ(road.list25.front(), std::string(qround::builtinWords()[104])) << "the 105th word comes first on every day";
    EXPECT_EQ(text("wordsLeft"), "25");
    ASSERT_NE(named("skipButton"), nullptr);
    EXPECT_EQ(named("skipButton")->alpha, 0.f);
    EXPECT_NE(run("tap name:skipButton"), "") << "there is no skip";
    EXPECT_EQ(round().state().allWordsTable.size(), 25u) << "the whole road is on the results from the start";

    for (size_t i = 0; i < road.list25.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(target(), road.list25[i]);
        if (i == 0) {
            // Any other word is a plain miss here.
            ASSERT_TRUE(guessWrong());
            ASSERT_EQ(run("wait 1100"), "");
            EXPECT_EQ(target(), road.list25[0]);
        }
        solve();
        EXPECT_EQ(text("wordsLeft"), std::to_string(24 - i));
        ASSERT_EQ(run("wait 1200"), "");
    }
    EXPECT_TRUE(round().hasEnded());
    EXPECT_EQ(run("expect One Way Road Challenge\nexpect Expand Results"), "");
    EXPECT_NE(driver().findName("resultWord6"), nullptr);
    EXPECT_EQ(driver().findName("resultWord7"), nullptr) << "six rows in the preview";
    ASSERT_EQ(run("tap Expand Results\nwait 100"), "");
    EXPECT_EQ(run("expect Next Page\nexpect-not Previous Page"), "");
    for (const char* row : {"pageWord12", "pageWord13", "pageWord25"}) ASSERT_TRUE(named(row)) << row;
    EXPECT_FLOAT_EQ(named("pageWord12")->alpha, 1.f);
    EXPECT_FLOAT_EQ(named("pageWord13")->alpha, 0.f) << "twelve rows a page";
    ASSERT_EQ(run("tap Next Page\nwait 1100\ntap Next Page\nwait 1100"), "");
    EXPECT_EQ(run("expect-not Next Page\nexpect Previous Page"), "");
    EXPECT_FLOAT_EQ(named("pageWord25")->alpha, 1.f);
    lookShot("owr-pages");
}

// The round's night colours come from the night flag the previous screen left; the settings are
// not read again, and the results keep their day colours.
TEST_F(LeanGame, NightColoursFollowTheFlagNotTheSettings) {
    open("scripts.mainMenu");
    g().isNightMode = true;
    ASSERT_EQ(run("goto scripts.quickPlay\nwait 600"), "");
    auto bg = named<eng::Rect>("background");
    ASSERT_TRUE(bg);
    ASSERT_TRUE(named("timerDisplay"));
    ASSERT_TRUE(tile(0));
    EXPECT_NEAR(bg->fill.r, 29 / 255.f, 1e-3);
    EXPECT_NEAR(bg->fill.g, 30 / 255.f, 1e-3);
    EXPECT_EQ(named<eng::Text>("timerDisplay")->fill.r, 1.f);
    EXPECT_NEAR(tile(0)->fill.r, 75 / 255.f, 1e-3);
    lookShot("quickPlay-night");
    ASSERT_EQ(run("tap name:backButton\nwait 100"), "");
    EXPECT_TRUE(g().isNightMode);
    lookShot("quickPlay-results-night");
}

TEST_F(LeanGame, TheInvitationPauseHoldsTheClock) {
    open("scripts.quickPlay");
    ASSERT_EQ(run("wait 2000"), "");
    g().universalPause = true;
    ASSERT_EQ(run("wait 5000"), "");
    EXPECT_EQ(text("timerDisplay"), "0:58");
    g().universalPause = false;
    ASSERT_EQ(run("wait 1000"), "");
    EXPECT_EQ(text("timerDisplay"), "0:57");
}

// The lean image-set table: first matching row, then strict bands (iPhone-class screens below 960
// keep the large reference, except in the match).
TEST(LeanProfile, RowsAndBands) {
    struct Row {
        double W, H;
        bool android, match;
        const char* suffix;
        const char* folder;
        double w, h;
    };
    const Row rows[] = {
        {480, 800, true, false, "-960", "Android", 540, 960},      {320, 480, true, false, "-960", "Android", 540, 960},
        {320, 480, false, false, "-960", "IOS", 640, 960},         {640, 960, false, false, "-960", "IOS", 640, 960},
        {768, 1024, false, false, "-1024", "IOS", 768, 1024},      {600, 1024, true, false, "-1024", "Android", 600, 1024},
        {640, 1136, false, false, "-1136", "IOS", 640, 1136},      {720, 1280, true, false, "-1920", "Android", 1200, 1920},
        {1080, 1920, true, false, "-1920", "Android", 1200, 1920}, {1536, 2048, false, false, "-2560", "IOS", 2048, 1536},
        {1600, 2560, true, false, "-2560", "Android", 1600, 2560}, {1440, 2560, true, false, "-2560", "Android", 1600, 2560},
        {750, 1334, false, false, "-1920", "IOS", 1200, 1920},     {500, 959, true, false, "-960", "Android", 540, 960},
        {500, 1023, true, false, "-1024", "Android", 600, 1024},   {500, 1919, true, false, "-1920", "Android", 1200, 1920},
        {1300, 2200, true, false, "-2560", "Android", 1600, 2560}, {500, 900, false, false, "-960", "IOS", 1600, 2560},
        {500, 900, false, true, "-960", "IOS", 640, 960},          {500, 1000, false, false, "-1024", "IOS", 768, 1024},
        {500, 1100, false, false, "-1136", "IOS", 640, 1136},      {828, 1792, false, false, "-1920", "IOS", 1080, 1920},
        {1125, 2436, false, false, "-2560", "IOS", 2048, 1536},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(int(r.W)) + "x" + std::to_string(int(r.H)) + (r.android ? " android" : "") + (r.match ? " match" : ""));
        quill::ScreenInput in;
        in.isAndroid = r.android;
        const auto p = quill::leanDeviceProfile(r.W, r.H, in, r.match);
        EXPECT_EQ(p.ImageSuffix, r.suffix);
        EXPECT_EQ(p.swizz, r.folder);
        EXPECT_EQ(p.hizzy, r.w);
        EXPECT_EQ(p.wizzy, r.h);
        EXPECT_FALSE(p.isNotched);
    }
}

// The lean tiles on every device: no backing circle behind any letter; the picture scaled as the
// lean profile says where that leaves the letters clear of each other (the tablets, whose reference
// is 2048 wide), smaller where it would not; and the end and skip circles in the same proportion to
// the tiles everywhere.
struct LeanDevice {
    const char* device;
    bool followsProfile;
};
void PrintTo(const LeanDevice& d, std::ostream* os) { *os << d.device; }
class LeanTiles : public LeanGame, public ::testing::WithParamInterface<LeanDevice> {};

TEST_P(LeanTiles, NoBackingAndInProportionOnEveryProfile) {
    deviceName = GetParam().device;
    open("scripts.quickPlay");
    const auto& screen = app().screen();
    const float W = float(screen.geometry.screenWidth), H = float(screen.geometry.screenHeight);

    std::vector<std::string> circles;
    eng::walk(engine().stage(), [&](const eng::DisplayObject& o) { if (o.kind() == eng::Kind::Circle) circles.push_back(o.name); }, false);
    EXPECT_EQ(circles, (std::vector<std::string>{"backButton", "skipButton"})) << "no circle behind a letter";

    ASSERT_TRUE(tile(0));
    const float edge = tile(0)->width() * tile(0)->xScale;
    const float profileEdge = tile(0)->width() * float(screen.ratios.scale);
    if (GetParam().followsProfile) {
        EXPECT_NEAR(edge, profileEdge, 0.5f) << "the profile's scaleMe";
    } else {
        EXPECT_LT(edge, profileEdge) << "the profile's size would make the letters run together";
    }
    // Clear of each other: the word row's places and the bank's two rows.
    const auto row = driver().findName("wordRow");
    ASSERT_TRUE(row);
    std::vector<float> xs;
    for (const auto& c : std::static_pointer_cast<eng::Group>(row)->children())
        if (c->kind() == eng::Kind::Image) xs.push_back(c->x);
    ASSERT_EQ(xs.size(), 5u);
    EXPECT_LT(edge, xs[1] - xs[0]);
    EXPECT_LT(edge, tile(5)->y - tile(0)->y);
    EXPECT_GT(tile(0)->x - edge / 2, 0.f);
    EXPECT_LT(tile(4)->x + edge / 2, W);
    EXPECT_LT(tile(9)->y + edge / 2, H);
    for (size_t i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(tile(i)->width() * tile(i)->xScale, edge);

    // The circles as big beside the letters as on the phone: the end circle a tile across, the skip four fifths.
    auto end = named<eng::Circle>("backButton"), skip = named<eng::Circle>("skipButton");
    ASSERT_TRUE(end && skip);
    EXPECT_NEAR(2 * end->radius() / edge, 1.f, 0.02f);
    EXPECT_NEAR(2 * skip->radius() / edge, 0.8f, 0.02f);
    lookShot(std::string("leanTiles-") + GetParam().device);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, LeanTiles,
    ::testing::Values(LeanDevice{"android-540x960", false}, LeanDevice{"android-480x800", false},
                      LeanDevice{"android-480x854", false}, LeanDevice{"android-320x480", false},
                      LeanDevice{"iphone-320x480", false}, LeanDevice{"iphone-640x960", false},
                      LeanDevice{"ipad-768x1024", false}, LeanDevice{"android-600x1024", false},
                      LeanDevice{"iphone-640x1136", false}, LeanDevice{"android-720x1280", false},
                      LeanDevice{"android-1080x1920", false}, LeanDevice{"android-1200x1920", false},
                      LeanDevice{"ipad-1536x2048", true}, LeanDevice{"android-1440x2560", false},
                      LeanDevice{"android-1600x2560", false}, LeanDevice{"iphone-750x1334", false},
                      LeanDevice{"iphone-828x1792", false}, LeanDevice{"iphone-1125x2436", true},
                      LeanDevice{"iphone-1242x2208", true}, LeanDevice{"ipad-2048x2732", true},
                      LeanDevice{"android-1080x2340", false}, LeanDevice{"kindle-1200x1920", false}),
    [](const auto& info) {
        std::string n = info.param.device;
        for (auto& c : n)
            if (c == '-') c = '_';
        return n;
    });

// Every lean screen by day and night, for a look by eye (QUILLORA_SHOTS).
TEST_F(LeanGame, Screenshots) {
    open("scripts.mainMenu");
    for (bool night : {false, true}) {
        for (const char* scene : {"scripts.quickPlay", "scripts.challengeRuns.tournament10", "scripts.challengeRuns.oneWayRoad"}) {
            g().isNightMode = night;
            ASSERT_EQ(run(std::string("goto ") + scene + "\nwait 2600"), "");
            std::string name = scene;
            name = name.substr(name.rfind('.') + 1) + (night ? "-night" : "-day");
            lookShot(name);
            ASSERT_EQ(run("tap name:backButton\nwait 100"), "");
            lookShot(name + "-results");
        }
    }
}

} // namespace
