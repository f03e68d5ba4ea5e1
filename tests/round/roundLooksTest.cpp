// How the round screen looks and holds still: the invitation pause, night mode,
// the picture themes, the notched and iPad-class layouts.
#include "roundFixture.h"
#include "golden.h"
#include "round/roundLook.h"
#include "scripts/challengeRuns/challengeRuns.h"
#include "theme.h"

namespace {

using qround::WordRound;
using roundtest::RoundGame;

// The expected night colours are spelled out here instead of being read from the game's own
// tables, so a change there shows up as a failed comparison.
constexpr eng::Color kNightBackground = eng::rgb255(29, 30, 26);
constexpr eng::Color kNightAccent = eng::rgb255(205, 55, 100);
constexpr eng::Color kWhite{1, 1, 1, 1};

// Scales each channel back to 0..255 and rounds it, so a failed comparison prints the numbers used
// with eng::rgb255, such as (205, 55, 100). Alpha is left out, so two fills that differ only in
// alpha print alike.
std::string show(const eng::Color& c) {
    return "(" + std::to_string(int(std::lround(c.r * 255))) + ", " + std::to_string(int(std::lround(c.g * 255))) + ", " +
           std::to_string(int(std::lround(c.b * 255))) + ")";
}

// Position of `o` among its parent's children (drawing order).
size_t drawIndex(const eng::DisplayObject& o) {
    const eng::Group* p = o.parent();
    // The parent is tested in the loop condition, so an object with no parent skips the loop and
    // falls through to the value below.
    for (size_t i = 0; p && i < p->numChildren(); ++i)
        if (p->child(i).get() == &o) return i;
    // Not found gives the largest size_t, which compares as above every real index. Comparisons of
    // two indices therefore mean something only for objects that are in the tree, under the same
    // parent.
    return size_t(-1);
}

// ---------------------------------------------------------------- invitation pause

struct PauseCase {
    const char* scene;
    // True when the screen's timers stop while universalPause is set. The test takes both the
    // clock and the next-word step to follow this one flag.
    bool watchesPause;
};
// GoogleTest finds this overload by argument type and prints the scene name for a failed case
// instead of the raw bytes of the struct.
void PrintTo(const PauseCase& c, std::ostream* os) { *os << c.scene; }

class InvitationPause : public RoundGame, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(InvitationPause, OnlyAWatchingScreenHoldsItsTimers) {
    const PauseCase c = GetParam();
    open(c.scene);
    ASSERT_EQ(run("wait 1000"), "");
    // Read after a second of play, so the value compared later comes from a clock that has already
    // had time to run.
    const int clockBefore = round().state().totTime;
    g().universalPause = true;
    ASSERT_EQ(run("wait 3000"), "");
    if (c.watchesPause) {
        EXPECT_EQ(round().state().totTime, clockBefore) << "the clock stands still while the invitation is up";
    } else {
        // Only a difference is asked for, not a direction, so the check holds for a clock that
        // counts up as well as for one that counts down.
        EXPECT_NE(round().state().totTime, clockBefore) << "this screen ignores the invitation";
    }

    // Taps keep working; the accepted word's next-word step waits for the answer.
    solve();
    // The solved word is counted at once even under the pause; what waits is the deal of the next
    // target.
    EXPECT_EQ(round().state().numWords, 1);
    ASSERT_EQ(run("wait 1500"), "");
    // The 1500 ms outlast the 1000 ms between a solve and the next deal. A screen that watches the
    // pause must still be at iteratorCheck 1, while the others have moved on to 2, so both sides
    // of the comparison are true for the first kind and false for the second.
    EXPECT_EQ(round().state().iteratorCheck == 1, c.watchesPause) << "next word dealt while paused?";
    if (c.watchesPause) {
        EXPECT_EQ(round().state().totTime, clockBefore);
    }

    g().universalPause = false;
    // 1200 ms are enough for the whole deal, 1000 ms to the new target and 100 ms more to its
    // tiles, so the ten tiles can be counted right after.
    ASSERT_EQ(run("wait 1200"), "");
    EXPECT_GT(round().state().iteratorCheck, 1) << "the held step runs once the invitation is answered";
    EXPECT_EQ(tileCount(), 10);
    const int resumed = round().state().totTime;
    ASSERT_EQ(run("wait 2000"), "");
    EXPECT_NE(round().state().totTime, resumed) << "the clock runs again";
}

// The name generator cuts the eight characters of "scripts.", because GoogleTest accepts only
// letters, digits and underscores in a case name: "scripts.timeAttack" becomes "timeAttack".
INSTANTIATE_TEST_SUITE_P(Modes, InvitationPause,
                         ::testing::Values(PauseCase{"scripts.threeStrikes", true}, PauseCase{"scripts.timeAttack", false},
                                           PauseCase{"scripts.dailyPlay", false}),
                         [](const auto& info) { return std::string(info.param.scene).substr(8); });

TEST_F(RoundGame, PausedRejectionReturnsTheTilesOnlyAfterTheAnswer) {
    open("scripts.threeStrikes");
    g().universalPause = true;
    ASSERT_EQ(run("wait 100"), "");
    ASSERT_TRUE(guessWrong());
    ASSERT_EQ(run("wait 2500"), "");
    EXPECT_LT(freeTiles().size(), 10u) << "the placed tiles wait in the blanks";
    // The two strings differ while the wrong guess stands in the blanks and agree again once its
    // tiles have gone back, so the pair tells whether the return step has run.
    EXPECT_NE(round().state().word.guessBuffer, round().state().word.tempNewString);
    g().universalPause = false;
    ASSERT_EQ(run("wait 1700"), "");
    EXPECT_EQ(freeTiles().size(), 10u);
    EXPECT_EQ(round().state().word.guessBuffer, round().state().word.tempNewString);
    // The X ends a paused game and clears the shared flag.
    g().universalPause = true;
    // One script may hold several commands, one to a line. The short wait lets the screen run
    // under the pause before the X is tapped.
    ASSERT_EQ(run("wait 100\ntap name:xButton"), "");
    EXPECT_FALSE(g().universalPause);
    EXPECT_TRUE(round().hasEnded());
}

// ---------------------------------------------------------------- night mode

class NightRound : public RoundGame {
protected:
    void openAtNight(const std::string& scene) {
        // The setting is stored before the scene opens, so the very first build is already a night
        // build; the assertion below confirms that the flag was taken over.
        seedEntry(rec::keys::settingsTable, rec::settings::nightMode, true);
        open(scene);
        ASSERT_TRUE(g().isNightMode);
    }
    // The night look: dark background, white info lines, grey help, accent tiles, veil over them.
    void expectNightLook(const std::string& when) {
        // A fatal assertion in a helper leaves only the helper, so callers wrap this one in
        // ASSERT_NO_FATAL_FAILURE to stop the test too. The objects named here are used below
        // without a null check and therefore have to exist first.
        ASSERT_TRUE(exist({"background", "helpLine", "xButton", "skipButton", "titleBanner", "bankBanner", "nightVeil"})) << when;
        EXPECT_EQ(named<eng::Rect>("background")->fill, kNightBackground) << when;
        for (auto& t : {named<eng::Text>("clockLine"), named<eng::Text>("wordsLine"), named<eng::Text>("scoreLine")}) {
            // The three info lines are not in the list above because a mode may lack one of them;
            // a missing line is passed over, a present one must be white.
            if (t) {
                EXPECT_EQ(t->fill, kWhite) << when << " " << t->text();
            }
        }
        EXPECT_EQ(named<eng::Text>("helpLine")->fill, (eng::Color{0.69f, 0.69f, 0.69f, 1})) << when;
        // The casts give the braced list a single element type, as images and rectangles could not
        // share one otherwise.
        for (auto* o : {static_cast<eng::DisplayObject*>(named<eng::Image>("xButton").get()), static_cast<eng::DisplayObject*>(named<eng::Image>("skipButton").get()),
                        static_cast<eng::DisplayObject*>(named<eng::Rect>("titleBanner").get()), static_cast<eng::DisplayObject*>(named<eng::Rect>("bankBanner").get())})
            EXPECT_EQ(o->fill, kNightAccent) << when << " " << show(o->fill);
        EXPECT_FLOAT_EQ(named<eng::Rect>("nightVeil")->alpha, 0.4f) << when;
        for (size_t i = 0; i < 10; ++i) {
            ASSERT_TRUE(tile(i)) << when;
            EXPECT_EQ(tile(i)->fill, kNightAccent) << when << " tile " << i + 1 << " " << show(tile(i)->fill);
            // Children are drawn in index order, so a higher index lies on top: with a tile at 20
            // and the veil at 30, the veil covers the tile.
            EXPECT_GT(drawIndex(*named<eng::Rect>("nightVeil")), drawIndex(*tile(i))) << when << ": the veil lies over tile " << i + 1;
        }
    }
};

TEST_F(NightRound, TimeAttackStaysDarkAcrossWordsSkipsAndTaps) {
    openAtNight("scripts.timeAttack");
    ASSERT_NO_FATAL_FAILURE(expectNightLook("at the build"));
    ASSERT_TRUE(exist({"bannerTitle"}));
    EXPECT_EQ(named<eng::Text>("bannerTitle")->fill, eng::rgb255(239, 250, 240)) << "the title keeps its colour";

    // A tapped tile flies to the blank but stays under the veil.
    tapLetters(missing().substr(0, 1));
    EXPECT_GT(drawIndex(*named<eng::Rect>("nightVeil")), drawIndex(*tile(0)));
    // The first letter is already placed, so the remaining ones complete the word and start the
    // wait for the next target.
    tapLetters(missing().substr(1));
    // The next word's tiles appear 1100 ms after the solve and are repainted within 100 ms.
    ASSERT_EQ(run("wait 1210"), "");
    // Without this guard the look could be checked on the old word's tiles and pass without any
    // repaint having happened.
    ASSERT_GT(round().state().iteratorCheck, 1);
    ASSERT_NO_FATAL_FAILURE(expectNightLook("after a solved word"));
    ASSERT_EQ(run("tap name:skipButton"), "");
    // Unlike after a solve, no wait is requested here: the new tiles have to stand there in night
    // colours as soon as the tap is done.
    ASSERT_NO_FATAL_FAILURE(expectNightLook("after a skip"));
}

TEST_F(NightRound, ThreeStrikesHeartsTurnBlackAlsoWhenTheyBreak) {
    openAtNight("scripts.threeStrikes");
    ASSERT_NO_FATAL_FAILURE(expectNightLook("at the build"));
    for (auto& h : hearts()) EXPECT_EQ(h->fill, (eng::Color{0, 0, 0, 1}));
    ASSERT_TRUE(guessWrong());
    // The 1600 ms give the wrong guess time to clear from the blanks before the skip is tapped.
    ASSERT_EQ(run("wait 1600\ntap name:skipButton"), "");
    EXPECT_EQ(round().state().numLives, 3);
    for (auto& h : hearts()) EXPECT_EQ(h->fill, (eng::Color{0, 0, 0, 1})) << h->name;
    ASSERT_NO_FATAL_FAILURE(expectNightLook("after a broken heart"));
}

// The build lays the veil before the cross-promotion banner goes in: at the first word the banner
// and its label lie above the veil; the veil covers them from the next word on, as it covers all.
class NightBanner : public NightRound, public ::testing::WithParamInterface<const char*> {};

TEST_P(NightBanner, LiesAboveTheVeilAtTheFirstWord) {
    openAtNight(GetParam());
    auto veil = named<eng::Rect>("nightVeil");
    auto banner = named<eng::Rect>("inHouseAd");
    ASSERT_TRUE(veil && banner);
    // Drawing indices can be compared only among siblings, so the shared parent is settled before
    // the two positions are.
    ASSERT_EQ(banner->parent(), veil->parent());
    EXPECT_GT(drawIndex(*banner), drawIndex(*veil));
    // The label has no name to look up and is found as the sibling right after the banner: with
    // the banner at index k it must be child k + 1. The cast gives null if something other than a
    // text stands there.
    auto label = std::dynamic_pointer_cast<eng::Text>(veil->parent()->child(drawIndex(*banner) + 1));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "Ad") << "the label follows the banner";
    lookShot(std::string("night-first-word-") + std::string(GetParam()).substr(8));

    solve();
    // 1000 ms to the deal, 100 ms to the tiles and up to 100 ms to their repaint make 1200 ms; the
    // last 10 ms are margin.
    ASSERT_EQ(run("wait 1210"), "");
    ASSERT_GT(round().state().iteratorCheck, 1);
    EXPECT_GT(drawIndex(*veil), drawIndex(*banner)) << "the next word's night pass lays the veil over everything";
}

INSTANTIATE_TEST_SUITE_P(Modes, NightBanner, ::testing::Values("scripts.timeAttack", "scripts.threeStrikes", "scripts.dailyPlay"),
                         [](const auto& info) { return std::string(info.param).substr(8); });

// After a solve the next target is dealt 1000 ms later with its row at once; its ten tiles come
// 100 ms after the deal, in the colours the first word's tiles wore at night. Until then a tap where
// the tiles will stand places nothing.
class NextWordTiles : public NightRound, public ::testing::WithParamInterface<const char*> {};

TEST_P(NextWordTiles, ComeAHundredMillisecondsAfterTheDeal) {
    openAtNight(GetParam());
    ASSERT_NE(tile(0), nullptr);
    std::vector<eng::Color> firstFills;
    // The colours are copied now because the solve replaces these tiles with the next word's.
    for (size_t i = 0; i < 10; ++i) firstFills.push_back(tile(i)->fill);
    solve();
    ASSERT_EQ(round().state().numWords, 1);
    ASSERT_EQ(run("wait 1000"), "");
    // Exactly 2, not merely more than 1: one solve has to deal one target and no more.
    ASSERT_EQ(round().state().iteratorCheck, 2) << "dealt at +1000 ms";
    EXPECT_EQ(tileCount(), 0) << "no tiles yet at +1000 ms";
    ASSERT_EQ(run("wait 50"), "");
    for (int n = 1; n <= 3; ++n) {
        // bankPlace gives the spot where a tile belongs whether or not one is there, so the taps
        // can aim at tiles still to come. It counts from 1, while tile() counts from 0.
        const eng::Point at = round().bankPlace(n);
        ASSERT_EQ(run("tap " + std::to_string(int(at.x)) + " " + std::to_string(int(at.y))), "");
    }
    EXPECT_EQ(tileCount(), 0) << "no tiles yet at +1050 ms";
    // A value-initialised array holds five empty strings, so this requires each of the five letter
    // slots to be still unfilled.
    EXPECT_EQ(round().state().word.letterChoice, (std::array<std::string, 5>{})) << "taps before the tiles place nothing";
    EXPECT_EQ(round().state().numWords, 1);
    // The waits add up to 1000 + 50 + 70 = 1120 ms after the solve, just past the moment the tiles
    // are due.
    ASSERT_EQ(run("wait 70"), "");
    ASSERT_EQ(freeTiles().size(), 10u) << "the ten tiles at +1100 ms";
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(tile(i)->fill, firstFills[i]) << "tile " << i + 1 << " " << show(tile(i)->fill);
}

INSTANTIATE_TEST_SUITE_P(Screens, NextWordTiles,
                         ::testing::Values("scripts.timeAttack", "scripts.threeStrikes", "scripts.dailyPlay",
                                           "scripts.challengeRuns.destruction", "scripts.challengeRuns.obscure",
                                           "scripts.challengeRuns.enigma", "scripts.challengeRuns.combination",
                                           "scripts.quickPlay", "scripts.challengeRuns.tournament10",
                                           "scripts.challengeRuns.oneWayRoad"),
                         [](const auto& info) {
                             std::string n = std::string(info.param).substr(8);
                             // Scenes in a subfolder keep a dot after the prefix is cut, and a
                             // case name may not contain one: "challengeRuns.enigma" becomes
                             // "challengeRuns_enigma".
                             std::replace(n.begin(), n.end(), '.', '_');
                             return n;
                         });

// ---------------------------------------------------------------- picture themes

struct ThemeCase {
    int theme;
    const char* picture;
    eng::Color backing;     // the X and skip circles
    eng::Color background;  // the picture's tint once the theme colours are applied
};
void PrintTo(const ThemeCase& c, std::ostream* os) { *os << "theme " << c.theme; }

class PictureTheme : public RoundGame, public ::testing::WithParamInterface<ThemeCase> {};

TEST_P(PictureTheme, BackgroundKeepsItsPictureAndTheCirclesTakeTheBacking) {
    const ThemeCase c = GetParam();
    seedEntry(rec::keys::themeTable, rec::theme::active, c.theme);
    open("scripts.timeAttack");
    ASSERT_TRUE(g().isThemed);
    ASSERT_TRUE(exist({"background", "xBacking", "skipBacking", "nightVeil"}));
    EXPECT_EQ(named<eng::Rect>("background")->fillImage, std::string("images/") + c.picture + ".png");
    EXPECT_EQ(named<eng::Rect>("background")->fill, c.background) << show(named<eng::Rect>("background")->fill);
    EXPECT_EQ(named<eng::Circle>("xBacking")->fill, c.backing) << show(named<eng::Circle>("xBacking")->fill);
    EXPECT_EQ(named<eng::Circle>("skipBacking")->fill, c.backing) << show(named<eng::Circle>("skipBacking")->fill);
    // By day the veil is still built, only fully transparent, so its alpha is tested and not its
    // absence.
    EXPECT_FLOAT_EQ(named<eng::Rect>("nightVeil")->alpha, 0.f);

    // The next word's tiles take the theme's colour, and the repaint leaves the picture alone.
    solve();
    ASSERT_EQ(run("wait 1210"), "");
    ASSERT_GT(round().state().iteratorCheck, 1);
    // Read from the theme table, so the tiles are held to whatever the row says, while the circles
    // and the background are held to the literal colours of the case.
    const eng::Color main = quill::themeRow(c.theme).main;
    // A separate pass first makes sure that all ten tiles exist, as the next loop dereferences
    // them.
    for (size_t i = 0; i < 10; ++i) ASSERT_TRUE(tile(i)) << "tile " << i + 1;
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(tile(i)->fill, main) << "tile " << i + 1 << " " << show(tile(i)->fill);
    EXPECT_EQ(named<eng::Rect>("background")->fillImage, std::string("images/") + c.picture + ".png");
    EXPECT_EQ(named<eng::Rect>("background")->fill, c.background);
}

// Theme 8 is the one case whose picture is tinted, with the same colour as its circles; the others
// leave the fill white.
INSTANTIATE_TEST_SUITE_P(
    Themes, PictureTheme,
    ::testing::Values(ThemeCase{8, "spaceBackground", eng::rgb255(216, 191, 216), eng::rgb255(216, 191, 216)},
                      ThemeCase{13, "halBackground", eng::rgb255(64, 64, 65), kWhite},
                      ThemeCase{14, "thanksBackground", eng::rgb255(178, 162, 138), kWhite},
                      ThemeCase{15, "christBackground", eng::rgb255(59, 85, 97), kWhite},
                      ThemeCase{16, "valBackground", eng::rgb255(121, 71, 136), kWhite},
                      ThemeCase{17, "patrickBackground", eng::rgb255(179, 163, 139), kWhite},
                      ThemeCase{18, "easterBackground", eng::rgb255(93, 186, 184), kWhite}),
    [](const auto& info) { return "theme" + std::to_string(info.param.theme); });

// ---------------------------------------------------------------- notched and iPad-class screens

struct DeviceCase {
    const char* device;
    bool notched;
    bool iPadClass;
};
void PrintTo(const DeviceCase& c, std::ostream* os) { *os << c.device; }

class RoundOnDevice : public RoundGame, public ::testing::WithParamInterface<DeviceCase> {
protected:
    // Sets only the device name; each test body then opens the round, which is laid out for that
    // device.
    void SetUp() override { deviceName = GetParam().device; }
};

TEST_P(RoundOnDevice, TopOfTheScreenShiftsOnlyOnANotch) {
    const DeviceCase c = GetParam();
    open("scripts.threeStrikes");
    WordRound& r = round();
    const auto& geo = r.layout().geometry;
    const float H = float(geo.screenHeight), top = float(geo.screenTop);
    // Confirms that the device name led to the expected profile, so that a wrong position below
    // points to the layout and not to the detection.
    ASSERT_EQ(r.layout().profile.isNotched, c.notched);
    ASSERT_TRUE(exist({"xButton", "skipButton", "xBacking", "skipBacking", "titleBanner", "bannerTitle", "infoBanner",
                       "clockLine", "wordsLine", "helpLine", "bankBanner", "tile1"}));
    // Each group moves down by its own share of the height: for H = 1800 a notch shifts the title
    // by 100, the info lines by about 51 and the help line by 36. Without a notch the expected
    // shift is zero throughout.
    const float titleShift = c.notched ? H / 18 : 0, infoShift = c.notched ? H / 35 : 0, helpShift = c.notched ? H / 50 : 0;

    for (auto* o : {static_cast<eng::DisplayObject*>(named<eng::Image>("xButton").get()), static_cast<eng::DisplayObject*>(named<eng::Image>("skipButton").get()),
                    static_cast<eng::DisplayObject*>(named<eng::Circle>("xBacking").get()), static_cast<eng::DisplayObject*>(named<eng::Circle>("skipBacking").get()),
                    static_cast<eng::DisplayObject*>(named<eng::Rect>("titleBanner").get()), static_cast<eng::DisplayObject*>(named<eng::Text>("bannerTitle").get())})
        EXPECT_NEAR(o->y, top + H / 22 + titleShift, 0.5f) << o->name;
    // For top = 0 and H = 2200 this is 2.75 * 2200 / 11 = 550. The clock line stands one line
    // height above it and the words line right on it.
    const float infoY = top + 2.75f * H / 11;
    EXPECT_NEAR(named<eng::Rect>("infoBanner")->y, infoY + infoShift, 0.5f);
    const float lineH = named<eng::Text>("clockLine")->height();
    EXPECT_NEAR(named<eng::Text>("clockLine")->y, infoY - lineH + infoShift, 0.5f);
    EXPECT_NEAR(named<eng::Text>("wordsLine")->y, infoY + infoShift, 0.5f);
    for (auto& h : hearts()) EXPECT_GT(h->y, named<eng::Text>("wordsLine")->y) << "the hearts stay under the words line";
    const float bankY = top + 6.75f * H / 11;
    // Halfway between two edges, plus half the text's own height. With top = 0 and H = 2200 the
    // sum is 550 - 225 + 1350 + 50 = 1725, its half 862.5. The info lines' shift is not part of
    // it; a notch adds only helpShift.
    const float helpY = (infoY - 2.25f * H / 22 + bankY + H / 44) / 2 + named<eng::Text>("helpLine")->height() / 2;
    EXPECT_NEAR(named<eng::Text>("helpLine")->y, helpY + helpShift, 0.5f);
    // The word row, the bank and the tiles never move.
    EXPECT_NEAR(named<eng::Rect>("bankBanner")->y, bankY, 0.5f);
    // No shift is added here or for the bank, even on a notched device.
    EXPECT_NEAR(tile(0)->y, top + 2.2f * H / 3, 0.5f);
    lookShot(std::string("threeStrikes-") + c.device);
}

TEST_P(RoundOnDevice, InfoLinesAndResultRowsShrinkOnAnIPad) {
    const DeviceCase c = GetParam();
    open("scripts.timeAttack");
    const float W = float(round().layout().geometry.screenWidth);
    // At a width of 1200 this gives a font size of 80 on an iPad-class screen and 100 elsewhere.
    const float expected = c.iPadClass ? W / 15 : W / 12;
    ASSERT_TRUE(exist({"clockLine", "wordsLine", "scoreLine"}));
    for (auto& t : {named<eng::Text>("clockLine"), named<eng::Text>("wordsLine"), named<eng::Text>("scoreLine")}) EXPECT_FLOAT_EQ(t->fontSize(), expected) << t->text();

    for (int i = 0; i < 9; ++i) ASSERT_EQ(run("tap name:skipButton"), "");  // ten targets dealt
    ASSERT_EQ(round().state().allWordsTable.size(), 10u);
    ASSERT_EQ(run("tap name:xButton\nwait 2500\ntap Okay"), "");
    // Finding row number preview and not the one after it pins the length of the short list. The
    // ten targets are chosen to fall between the two page sizes, 9 and 12.
    const int preview = c.iPadClass ? 5 : 6, perPage = c.iPadClass ? 9 : 12;
    EXPECT_TRUE(driver().findName("resultWord" + std::to_string(preview)));
    EXPECT_FALSE(driver().findName("resultWord" + std::to_string(preview + 1)));
    ASSERT_EQ(run("tap Expand Results\nwait 100"), "");
    std::map<std::string, float> rowAlpha;  // hidden rows too
    // rfind with start position 0 can match only at the front, so this is a test for the prefix
    // "pageWord".
    eng::walk(engine().stage(), [&](const eng::DisplayObject& o) { if (o.name.rfind("pageWord", 0) == 0) rowAlpha[o.name] = o.alpha; }, false);
    ASSERT_EQ(rowAlpha.size(), 10u);
    // Rows of later pages exist but have alpha 0. With nine to a page row 10 is hidden; with
    // twelve all ten rows show.
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(rowAlpha["pageWord" + std::to_string(i)] > 0, i <= perPage) << "row " << i << " on page 1?";
    // Ten rows need a second page only at nine to a page, so the button must appear on the iPad
    // and be missing on the phones.
    EXPECT_EQ(run(c.iPadClass ? "expect Next Page" : "expect-not Next Page"), "");
}

INSTANTIATE_TEST_SUITE_P(Devices, RoundOnDevice,
                         ::testing::Values(DeviceCase{"android-1080x1920", false, false}, DeviceCase{"iphone-1125x2436", true, false},
                                           DeviceCase{"iphone-828x1792", true, false}, DeviceCase{"ipad-768x1024", false, true}),
                         [](const auto& info) {
                             std::string n = info.param.device;
                             for (auto& ch : n)
                                 if (ch == '-') ch = '_';
                             return n;
                         });

// Daily Play keeps the phone-sized info lines on an iPad model of another size; the other modes do not.
TEST_F(RoundGame, DailyInfoLinesFollowThePixelSizeNotTheModel) {
    deviceName = "android-1080x1920";
    // The flag is set through the function handed to open, while the device keeps its phone pixel
    // size, so model and size disagree on purpose.
    open("scripts.dailyPlay", [this] { g().oniPad = true; });
    const float W = float(round().layout().geometry.screenWidth);
    ASSERT_TRUE(exist({"clockLine", "wordsLine", "bannerTitle"}));
    EXPECT_FLOAT_EQ(named<eng::Text>("clockLine")->fontSize(), W / 12);
    EXPECT_FLOAT_EQ(named<eng::Text>("wordsLine")->fontSize(), W / 12);
    EXPECT_EQ(named<eng::Text>("bannerTitle")->fill, kWhite) << "the Daily banner title is white";
    // The same session moves on with the flag still set. Time Attack goes by the flag and shrinks
    // its lines: for W = 1080 from 90 to 72.
    ASSERT_EQ(run("goto scripts.timeAttack fade\nwait 600"), "");
    ASSERT_TRUE(exist({"clockLine"}));
    EXPECT_FLOAT_EQ(named<eng::Text>("clockLine")->fontSize(), W / 15);
}

// A board of a screen's own wears the look's letters as the row does: under the lean look the
// CrossWord board's given letter and open cells are the lean pictures at the lean scale, with no
// backing circles.
TEST_F(RoundGame, ABoardUnderTheLeanLookWearsTheLeanLetters) {
    qround::ModeSettings m = quill::challenges::crossWordSettings();
    // Only the look is exchanged; the board and the rules stay those of the real CrossWord
    // settings.
    m.look = [] { return qround::leanLook(); };
    // Registered under a name of its own, so the shipped CrossWord scene is left as it is. The
    // settings are moved into the scene, and m is not used afterwards.
    engine().scenes().add("test.leanCross", std::make_unique<qround::RoundScene>(app(), std::move(m)));
    open("test.leanCross");
    const auto row = named<eng::Group>("wordRow");
    ASSERT_TRUE(row);
    const auto lean = qround::leanLook();
    const quill::ScreenLayout& s = round().layout();
    int given = 0, blanks = 0;
    for (size_t i = 0; i < row->numChildren(); ++i) {
        const auto cell = std::dynamic_pointer_cast<eng::Image>(row->child(i));
        // A backing circle is not an eng::Image, so the cast yields null for it and the test stops
        // at that piece.
        ASSERT_TRUE(cell) << "piece " << i << " is no picture (a backing circle?)";
        // An open cell carries an empty letter tag, and that alone decides whether the outline or
        // the letter's tile picture is expected.
        const std::string letter = cell->tag("letter");
        if (letter.empty()) ++blanks;
        else ++given;
        EXPECT_EQ(cell->path(), letter.empty() ? lean->outlinePicture(s) : lean->tilePicture(s, letter[0])) << i;
        EXPECT_FLOAT_EQ(cell->xScale, lean->tileScale(s)) << i;
    }
    // One given letter and eight open cells make nine pieces, so a missing or extra cell changes
    // one of the two counts.
    EXPECT_EQ(given, 1);
    EXPECT_EQ(blanks, 8);
}

} // namespace

// ---------------------------------------------------------------- goldens

namespace roundtest {
namespace {

// The round as it ships, against committed pictures: the day look, the night look and the results,
// CrossWord's board with its info panel beside it, and a lean screen. A changed palette row, night
// colour or layout fails here even where no other test looks.
struct GoldenCase {
    // Names the fresh shot, the committed picture and, without its hyphens, the test case, so it
    // must be unique and match the file in the golden folder.
    const char* name;
    const char* scene;
    bool night;
    bool results;
    friend void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }
};
class RoundGolden : public RoundGame, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(RoundGolden, MatchesTheCommittedPicture) {
    const GoldenCase& c = GetParam();
    // Stored before the scene opens, since the night look is already part of the first build.
    if (c.night) seedEntry(rec::keys::settingsTable, rec::settings::nightMode, true);
    open(c.scene);
    if (c.results) {
        // Ends the round with the X and confirms with Okay; the last second lets the results come
        // to rest, so the picture is not taken in the middle of a change.
        ASSERT_EQ(run("tap name:xButton\nwait 2500\ntap Okay\nwait 1000"), "");
    }
    const auto shot = dataDir() / (std::string(c.name) + ".png");  // the test's own: suites may run side by side
    ASSERT_EQ(run("shot " + shot.string()), "");
    EXPECT_TRUE(gametest::matchesGolden(shot, std::filesystem::path(QUILLORA_ROUND_GOLDEN_DIR) / (std::string(c.name) + ".png")));
}
INSTANTIATE_TEST_SUITE_P(Screens, RoundGolden,
                         ::testing::Values(GoldenCase{"timeAttack-day", "scripts.timeAttack", false, false},
                                           GoldenCase{"timeAttack-night", "scripts.timeAttack", true, false},
                                           GoldenCase{"timeAttack-results", "scripts.timeAttack", false, true},
                                           GoldenCase{"crossWord-day", "scripts.challengeRuns.crossWord", false, false},
                                           GoldenCase{"quickPlay-day", "scripts.quickPlay", false, false}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             // Hyphens are dropped here, not replaced: "timeAttack-day" becomes
                             // "timeAttackday". Two names that differ only in hyphens would
                             // collide.
                             n.erase(std::remove(n.begin(), n.end(), '-'), n.end());
                             return n;
                         });

} // namespace
} // namespace roundtest
