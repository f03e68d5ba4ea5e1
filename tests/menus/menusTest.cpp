// The menus played through the driver as a new player would: first launch through the tutorial,
// the main menu to every mode and back, settings, statistics, goals, achievements, the review
// prompt and the video prize; plus screenshots of every screen.
#include <SDL_image.h>

#include <array>
#include <filesystem>
#include <sstream>

#include "../support/gameFixture.h"
#include "platform/json.h"
#include "records/dayKey.h"
#include "records/records.h"
#include "scripts/menuKit/goalsPanel.h"
#include "scripts/registry.h"
#include "scripts/statScreen.h"
#include "scripts/tutorial.h"

namespace {

using gametest::GameFixture;

// A missing table gives "null" and one that cannot be written as JSON gives "?", so a comparison
// with an expected string fails with something readable instead of dereferencing null.
std::string json(const plat::TablePtr& t) { return t ? plat::toJson(plat::Value(t)).value_or("?") : "null"; }

// The colour of one pixel of a screenshot, as 8-bit channels.
std::array<int, 3> pixelAt(const std::filesystem::path& file, float x, float y) {
    SDL_Surface* s = IMG_Load(file.c_str());
    // -1 is a value no real channel can have, so in a failed comparison it tells an unreadable
    // picture from a wrong colour.
    if (!s) return {-1, -1, -1};
    // Conversion to one fixed 32-bit layout is what makes the shifts below hold, whatever pixel
    // format the loaded picture had.
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    // The pitch counts bytes per row, so it is divided by 4 to step in whole pixels. With a pitch
    // of 2160, the pixel at x 3, y 10 has index 10 * 2160 / 4 + 3 = 5403. The point must lie
    // inside the picture, and it is read before the surface that owns the pixels is freed.
    const Uint32 p = static_cast<Uint32*>(c->pixels)[int(y) * c->pitch / 4 + int(x)];
    SDL_FreeSurface(c);
    SDL_FreeSurface(s);
    return {int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)};
}

// Tests that need a special seed, clock, device or store assign it first, then save any records
// the app should find, and only then call boot, which starts the app with them. After that they
// drive the screens with run, where an empty string means that every line of the script passed.
class MenusTest : public GameFixture {
protected:
    // The menus, the shell's relay, and stand-ins for the scenes other areas build.
    void boot(bool returningPlayer = true) {
        quill::registerScenes(app());
        for (const char* s : {"scripts.timeAttack", "scripts.threeStrikes", "scripts.dailyPlay",
                              "scripts.challengeRuns.challengesMenu", "scripts.themeStore"})
            standIn(s);
        // A saved statistics record is what tells a returning player from a new one. With it the
        // app opens on the main menu; without it the tutorial comes first. Nine zeros are enough,
        // since only the presence of the record matters here.
        if (returningPlayer) services().store().save("statTable", plat::Value(plat::Table::list({0, 0, 0, 0, 0, 0, 0, 0, 0})));
        app().start();
        // Gives the first scene time to arrive before a test taps anything.
        engine().advance(600);
    }
    std::string logText() {
        EXPECT_EQ(run("log"), "");
        return out();
    }
    std::string alertTitle() { return services().alerts().currentTitle(); }
};

// The three puzzles run in order, each solved by tapping two letters in the order of the blanks.
// The waits follow the tutorial's animations: a tap sent before the tiles have settled is ignored,
// so shortening a wait can fail a later line and not the one that was changed.
TEST_F(MenusTest, FirstLaunchWalksTheTutorialToTheMainMenu) {
    boot(false);
    ASSERT_EQ(run("expect-scene scripts.tutorial\nexpect Finish The"), "");
    // A wrong pair comes home and the hint says so.
    ASSERT_EQ(run("tap image:letterRFlat\ntap image:letterOFlat\nwait 100\nexpect Try again\nwait 2100"), "");
    ASSERT_EQ(run("tap image:letterOFlat\ntap image:letterRFlat\nwait 1200\nexpect Correct!\nwait 3600"), "");
    ASSERT_EQ(run("expect How about now?"), "");
    // The cast is unchecked. It holds because the script above has just confirmed that the
    // tutorial is the scene on show.
    auto* tut = static_cast<quill::Tutorial*>(engine().scenes().find("scripts.tutorial"));
    const auto& bank = tut->playLetters();
    ASSERT_EQ(bank.size(), 10u);
    // The rest of the bank depends on the seed, but these two letters must be dealt every time or
    // the second puzzle could not be solved.
    EXPECT_NE(std::find(bank.begin(), bank.end(), 'O'), bank.end());
    EXPECT_NE(std::find(bank.begin(), bank.end(), 'R'), bank.end());
    ASSERT_EQ(run("wait 1000\ntap image:letterOFlat\ntap image:letterRFlat\nwait 4000\nexpect Let's try something harder!"),
              "");
    ASSERT_EQ(run("wait 1500\ntap image:letterUFlat\ntap image:letterDFlat\nwait 2500\nexpect Correct!"), "");
    ASSERT_EQ(run("wait 5200\nexpect Go To Game\nexpect Restart Tutorial\nexpect Learn More"), "");
    // Opened at launch, not from the settings: no tutorial achievement.
    EXPECT_EQ(rec::achStatus(*record("achTable"), rec::ach::tutorialFromSettings), "incomplete");
    // The record must not appear before the player leaves for the game. Its presence makes the
    // next launch skip the tutorial, so writing it earlier would cost a player who quits halfway
    // the rest of the lesson.
    EXPECT_EQ(record("statTable"), nullptr);
    ASSERT_EQ(run("tap Go To Game\nwait 500\nexpect-scene scripts.mainMenu"), "");
    ASSERT_NE(record("statTable"), nullptr);
}

TEST_F(MenusTest, TutorialLearnMorePagesAndBack) {
    boot(false);
    // Solves all three puzzles without looking at the steps between, which the first launch test
    // covers. The last wait runs past the praise to the closing buttons.
    ASSERT_EQ(run("tap image:letterOFlat\ntap image:letterRFlat\nwait 5000\ntap image:letterOFlat\ntap image:letterRFlat"
                  "\nwait 5600\ntap image:letterUFlat\ntap image:letterDFlat\nwait 7800"),
              "");
    // Each page must take away the controls of the one before it; the expect-not lines would catch
    // pages drawn on top of each other.
    ASSERT_EQ(run("tap Learn More\nwait 1400\nexpect Symbols\nexpect Game Modes\nexpect-not Restart Tutorial"), "");
    ASSERT_EQ(run("tap Symbols\nexpect Night Mode\nexpect-not Game Modes\ntap Back to learn more\nwait 50"), "");
    ASSERT_EQ(run("expect-not Night Mode\ntap Game Modes\nexpect 20 Seconds to spell a word, Correct Answer resets your timer."),
              "");
    ASSERT_EQ(run("tap Back to learn more\nwait 50\ntap Go To Game\nwait 500\nexpect-scene scripts.mainMenu"), "");
}

// The last puzzle: a wrong pair is refused and comes home, taps do nothing until it has, and a
// dictionary word other than UNDER solves it too.
TEST_F(MenusTest, TutorialLastPuzzleRefusesNonWordsAndTakesDictionaryWords) {
    seed = 2;  // a bank that holds the two letters of another _N_ER word
    boot(false);
    ASSERT_EQ(run("tap image:letterOFlat\ntap image:letterRFlat\nwait 5000\ntap image:letterOFlat\ntap image:letterRFlat"
                  "\nwait 5600\nexpect Let's try something harder!"),
              "");
    auto* tut = static_cast<quill::Tutorial*>(engine().scenes().find("scripts.tutorial"));
    const auto bank = tut->lastBank();
    ASSERT_EQ(bank.size(), 10u);
    const float W = float(engine().width()), H = float(engine().height());
    // The bank is two rows of five, with each tile centred in a fifth of the width. At 540x960 the
    // columns stand at x 54, 162, 270, 378 and 486, and the rows at y 704 and 800.
    for (std::size_t i = 0; i < bank.size(); ++i) {
        const int col = int(i % 5) + 1;
        EXPECT_NEAR(bank[i].second->x, col * W / 5 - W / 10, 0.5f) << i;
        EXPECT_NEAR(bank[i].second->y, (i < 5 ? 2.2f : 2.5f) * H / 3, 0.5f) << i;
    }
    // 99 serves twice: as the answer for a letter the bank lacks, and as the default skip, which
    // matches no tile. Callers test for an index below 10 before using it.
    auto tileOf = [&](char letter, std::size_t skip = 99) -> std::size_t {
        for (std::size_t i = 0; i < bank.size(); ++i)
            if (bank[i].first == letter && i != skip) return i;
        return 99;
    };
    // Taps by position and not by picture name, so the tile meant is the one hit even if the bank
    // holds its letter twice. The position is read at the moment of the call and so follows a tile
    // that has moved.
    auto tapTile = [&](std::size_t i) {
        std::ostringstream s;
        s << "tap " << bank[i].second->x << " " << bank[i].second->y;
        return run(s.str());
    };
    // This bank keeps its letters in lower case, unlike playLetters, which is searched for
    // capitals above.
    const std::size_t d = tileOf('d'), u = tileOf('u');
    ASSERT_LT(d, 10u);
    ASSERT_LT(u, 10u);
    // D then U spells DNUER: no word.
    ASSERT_EQ(tapTile(d), "");
    ASSERT_EQ(tapTile(u), "");
    ASSERT_EQ(run("wait 600\nexpect Try again\nexpect-not Correct!"), "");
    const std::size_t other = d == 0 ? 1 : 0;
    const float homeX = bank[other].second->x;
    ASSERT_EQ(tapTile(other), "");  // no blank is open until the tiles are home
    ASSERT_EQ(run("wait 300"), "");
    EXPECT_FLOAT_EQ(bank[other].second->x, homeX);
    ASSERT_EQ(run("wait 800"), "");
    // The same column centre as in the loop above, written from a zero-based column. Tile 7 is in
    // column 7 % 5 = 2, so at a width of 540 it belongs at 2 * 540 / 5 + 54 = 270.
    EXPECT_NEAR(bank[d].second->x, d % 5 * W / 5 + W / 10, 0.5f) << "the refused tiles are home";

    // Any _N_ER word of the word list whose two letters the bank holds.
    std::size_t first = 99, third = 99;
    std::string word;
    // The N and the ER are printed in the puzzle, so only the letters at index 0 and 2 have to
    // come from the bank. The first word with both is taken. Passing the first tile as skip keeps
    // one tile from filling both blanks.
    for (const char* w : {"ANGER", "ANKER", "ENDER", "ENTER", "INFER", "INKER", "INNER", "INTER", "ONCER", "SNEER"}) {
        const std::size_t a = tileOf(char(std::tolower(w[0])));
        const std::size_t b = a < 10 ? tileOf(char(std::tolower(w[2])), a) : 99;
        if (a < 10 && b < 10) {
            first = a;
            third = b;
            word = w;
            break;
        }
    }
    // The result hangs on the seed: if the tutorial comes to draw its random letters differently,
    // this can fail with nothing wrong in the puzzle, and the seed above has to be chosen again.
    ASSERT_FALSE(word.empty()) << "the seeded bank holds the letters of one such word";
    SCOPED_TRACE(word);
    ASSERT_EQ(tapTile(first), "");
    ASSERT_EQ(tapTile(third), "");
    ASSERT_EQ(run("wait 2000\nexpect Correct!"), "");
    EXPECT_EQ(tut->correctCount(), 5);
    // The solved tiles stand in the first and third of five slots across the width, centred at 54
    // and 270 when it is 540.
    EXPECT_NEAR(bank[first].second->x, W / 10, 0.5f);
    EXPECT_NEAR(bank[third].second->x, W / 2, 0.5f);
    ASSERT_EQ(run("wait 5200\nexpect Go To Game"), "");
}

TEST_F(MenusTest, MainMenuLeadsToEveryModeAndBack) {
    boot();
    ASSERT_EQ(run("expect-scene scripts.mainMenu\ntap name:playButton\nwait 100\nexpect-scene scripts.playMenu"), "");
    struct Case {
        const char* control;
        const char* scene;
        const char* lastScreen;
    };
    // The expected lastScreen is not always the screen the tap came from. All five buttons are on
    // the play menu, yet the game modes and the challenges record the main menu, and only the
    // store records the play menu.
    const Case cases[] = {
        {"dailyButton", "scripts.dailyPlay", "mainMenu"},
        {"timeAttackButton", "scripts.timeAttack", "mainMenu"},
        {"threeStrikesButton", "scripts.threeStrikes", "mainMenu"},
        {"challengesButton", "scripts.challengeRuns.challengesMenu", "mainMenu"},
        {"themeStoreButton", "scripts.themeStore", "playMenu"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        ASSERT_EQ(run(std::string("tap name:") + c.control + "\nwait 500\nexpect-scene " + c.scene), "");
        EXPECT_EQ(g().lastScreen, c.lastScreen);
        ASSERT_EQ(run("goto scripts.playMenu\nwait 500\nexpect-scene scripts.playMenu\nexpect Play"), "");
    }
    ASSERT_EQ(run("tap name:backButton\nwait 100\nexpect-scene scripts.mainMenu"), "");
}

// The ad banner sits in the bottom twelfth of the screen and is sized to it, never hanging off the
// bottom edge (it was 4 px too tall at 540x960 and 35 px at 768x1024).
TEST_F(MenusTest, AdBannerFitsItsStripInsideTheScreen) {
    for (const char* device : {"android-540x960", "ipad-768x1024"}) {
        SCOPED_TRACE(device);
        // The device name is changed between the relaunch and the boot, so the menus are laid out
        // at the new size and not at that of the previous pass.
        relaunch();
        deviceName = device;
        boot();
        ASSERT_EQ(run("wait 1000"), "");
        auto banner = driver().findName("adBanner");
        ASSERT_TRUE(banner);
        const float H = float(engine().height());
        const eng::Bounds b = banner->screenBounds();
        EXPECT_LE(b.yMax, H + 0.5f);
        // At a height of 960 the strip starts at 960 - 80 = 880. Checking the top edge as well
        // keeps a banner that is merely too small or placed too high from passing.
        EXPECT_NEAR(b.yMin, H - H / 12, 1.f);
    }
}

// The play menu's mode pictures are sprite sheets; the driver finds them by their sheet's name.
TEST_F(MenusTest, ModeSpriteSheetsAreTappedByName) {
    boot();
    ASSERT_EQ(run("tap name:playButton\nwait 100\nexpect image:timeAttackSprite\nexpect image:3strikesSprite"), "");
    ASSERT_EQ(run("tap image:timeAttackSprite\nwait 500\nexpect-scene scripts.timeAttack"), "");
    ASSERT_EQ(run("goto scripts.playMenu\nwait 500\ntap image:3strikesSprite\nwait 500\nexpect-scene scripts.threeStrikes"), "");
    // Shows that the lookup by picture name can fail; otherwise the expectations above would pass
    // with a driver that accepts any name.
    ASSERT_EQ(run("goto scripts.playMenu\nwait 500\nexpect-not image:noSuchSprite"), "");
}

// Reopened during its 400 ms close fade, the play menu's leaderboard popup keeps its shade: a tap
// outside it closes it and reaches nothing beneath (the Theme Store button lies under the shade).
TEST_F(MenusTest, LeaderboardPopupReopenedDuringItsCloseFadeKeepsItsShade) {
    boot();
    ASSERT_EQ(run("tap name:playButton\nwait 100\nexpect-scene scripts.playMenu"), "");
    const eng::DisplayObject* shade = nullptr;  // hidden until the popup opens
    // Walks the stage directly because the shade has to be found while still hidden. The pointer
    // does not own it, so it may be used only while this play menu stays up, as it does until the
    // last tap of the test.
    eng::walk(engine().stage(), [&](const eng::DisplayObject& o) { if (o.name == "popupShade") shade = &o; }, false);
    ASSERT_TRUE(shade);
    // Early, midway and in the last 10 ms of the fade.
    for (int closeWait : {50, 200, 390}) {
        SCOPED_TRACE(closeWait);
        ASSERT_EQ(run("tap name:leaderboardButton\nwait 400"), "");
        EXPECT_NEAR(shade->alpha, 0.9f, 0.01f);
        // The tap is aimed at the store button, but with the popup open the shade lies over it. It
        // should therefore only start the close fade and leave the scene as it is.
        ASSERT_EQ(run("tap name:themeStoreButton\nwait " + std::to_string(closeWait) + "\nexpect-scene scripts.playMenu"), "");
        // 600 ms is longer than whatever is left of the old fade, at most 350 ms here. If that
        // fade were still running it would have finished by the check below and left the shade
        // invisible.
        ASSERT_EQ(run("tap name:leaderboardButton\nwait 600"), "");
        EXPECT_NEAR(shade->alpha, 0.9f, 0.01f) << "the close fade was not cancelled";
        ASSERT_EQ(run("tap name:themeStoreButton\nwait 600\nexpect-scene scripts.playMenu"), "")
            << "the tap outside reached the button beneath";
        EXPECT_NEAR(shade->alpha, 0.f, 0.01f) << "a tap outside closes it";
    }
    // With the popup closed the very same tap opens the store. This proves that the taps in the
    // loop were aimed at a live button and were held back by the shade alone.
    ASSERT_EQ(run("tap name:themeStoreButton\nwait 500\nexpect-scene scripts.themeStore"), "");
}

// The saved list holds night mode, sound effects and music, in that order. Each tap must change
// its own entry and leave the other two as they were.
TEST_F(MenusTest, SettingsSwitchesArePersistedAndObeyed) {
    boot();
    ASSERT_EQ(run("tap name:settingsButton\nwait 100\nexpect-scene scripts.options"), "");
    // Read only to use up the log so far, so that a later search does not find a sound or music
    // line from an earlier tap.
    logText();
    ASSERT_EQ(run("tap name:nightModeButton"), "");
    EXPECT_EQ(json(record("settingsTable")), "[true,true,true]");
    // UnlockMe means earned but not yet confirmed by the game service;
    // AchievementsTurnCompleteOnlyWhenTheServiceConfirms follows it from there.
    EXPECT_EQ(rec::achStatus(*record("achTable"), rec::ach::nightModeTapped), "UnlockMe");
    logText();
    ASSERT_EQ(run("tap name:soundFxButton"), "");
    EXPECT_EQ(json(record("settingsTable")), "[true,false,true]");
    // The click has to obey the new setting and not the old one: switching off makes no sound,
    // while switching on again, further down, does.
    EXPECT_EQ(logText().find("sound soundFx/Button 5.mp3"), std::string::npos) << "turning sounds off is silent";
    ASSERT_EQ(run("tap name:musicButton"), "");
    EXPECT_EQ(json(record("settingsTable")), "[true,false,false]");
    EXPECT_NE(logText().find("music pause"), std::string::npos);
    ASSERT_EQ(run("tap name:soundFxButton"), "");
    EXPECT_NE(logText().find("sound soundFx/Button 5.mp3"), std::string::npos) << "turning sounds on clicks";
    ASSERT_EQ(run("tap name:backButton\nwait 100\nexpect-scene scripts.mainMenu"), "");
    // The live flags must agree with the saved list once the settings are left, and the main menu
    // must have been built with them, which the veil shows.
    EXPECT_TRUE(g().isNightMode);
    EXPECT_FALSE(g().isMusicOn);
    auto veil = driver().findName("nightVeil");
    ASSERT_NE(veil, nullptr);
    EXPECT_FLOAT_EQ(veil->alpha, 0.4f);
}

TEST_F(MenusTest, TwoLinkTapsInOneVisitEarnTheSocialAchievement) {
    boot();
    // Fetches the record on each call, so every check sees the state after the latest tap.
    auto earned = [&] { return rec::achStatus(*record("achTable"), rec::ach::secondSocialTap) == "UnlockMe"; };
    // One tap on the main menu and one in the settings: two visits, each counting from 0.
    ASSERT_EQ(run("tap name:twitter\ntap name:settingsButton\nwait 100\nexpect-scene scripts.options\ntap name:youtube"),
              "");
    EXPECT_FALSE(earned());
    ASSERT_EQ(run("tap name:games"), "");
    EXPECT_TRUE(earned()) << "the settings' second link";

    // Puts the achievement back by hand. Left at UnlockMe, it would make earned true for the rest
    // of the test, whatever the main menu counted.
    record("achTable")->set(rec::ach::secondSocialTap, "incomplete");
    ASSERT_EQ(run("tap name:backButton\nwait 100\nexpect-scene scripts.mainMenu\ntap name:twitter"), "");
    EXPECT_FALSE(earned()) << "the main menu counts from 0 again";
    ASSERT_EQ(run("tap name:twitter"), "");
    EXPECT_TRUE(earned()) << "the same link twice";
}

TEST_F(MenusTest, ReviewPromptComesAtTheFifthMainMenuBuildOnly) {
    boot();  // build 1
    // Each round leaves the main menu and builds it again. Builds 6 and 7 are there to show that
    // the prompt does not come back after it has been answered.
    for (int build = 2; build <= 7; ++build) {
        ASSERT_EQ(run("tap name:playButton\nwait 100\ntap name:backButton\nwait 100\nexpect-scene scripts.mainMenu"), "");
        if (build == 5) {
            EXPECT_EQ(alertTitle(), "Like Quillora? Write a review!");
            // The alert has to be dismissed, or its title would still be the current one when
            // build 6 is checked.
            ASSERT_EQ(run("tap No Thanks"), "");
        } else {
            EXPECT_NE(alertTitle(), "Like Quillora? Write a review!") << "build " << build;
        }
    }
    auto file = services().tableFile().load("settings.json");
    ASSERT_NE(file, nullptr);
    // One build from boot and six from the loop. The count goes on after the prompt, so the prompt
    // depends on its being exactly 5.
    EXPECT_EQ(file->numField("timesRun"), 7);
}

TEST_F(MenusTest, AchievementsTurnCompleteOnlyWhenTheServiceConfirms) {
    struct Case {
        const char* store;
        bool refuse;
        const char* after;
    };
    // Only a confirmed report on the first store moves the status on. A refusal leaves it at
    // UnlockMe, and so does the google store even when nothing is refused.
    for (const Case c : {Case{"apple", false, "Complete"}, Case{"apple", true, "UnlockMe"}, Case{"google", false, "UnlockMe"}}) {
        SCOPED_TRACE(std::string(c.store) + (c.refuse ? " refused" : ""));
        // Ends the previous case by hand so that each starts with fresh services. The store, the
        // saved achievements and the refusal must all be in place before boot, because the report
        // goes out during it.
        TearDown();
        targetStore = c.store;
        services().store().save("achTable", plat::Value(plat::Table::list({"UnlockMe", "incomplete"})));
        services().gameService().settings().failAchievements = c.refuse;
        boot();
        EXPECT_NE(logText().find("achievement "), std::string::npos) << "reported at the menu visit";
        // Time for the service to answer; the log line above shows only that the report was sent.
        engine().advance(500);
        // Entries count from 1, so this is the UnlockMe saved above.
        EXPECT_EQ(rec::achStatus(*record("achTable"), 1), c.after);
    }
}

TEST_F(MenusTest, RewardedVideoRecordsTodaysPaddedKeyAndPaysOnce) {
    startTime = "2024-03-05T10:00:00";
    boot();
    // Counts calls to the two hooks. A listener added again by the second menu build would bring
    // both to 2.
    int spins = 0, greyed = 0;
    g().mfunc = [&] { ++spins; };
    g().gFunc = [&] { ++greyed; };
    // A second main-menu build must not add a second listener.
    ASSERT_EQ(run("tap name:playButton\nwait 100\ntap name:backButton\nwait 100"), "");
    auto& ads = services().ads();
    ads.load("rewardedVideo");
    engine().advance(400);
    ads.show("rewardedVideo");
    // Lets the video run to its end and a little beyond, since the prize is paid for a finished
    // video.
    engine().advance(ads.settings().videoMs + 500);
    EXPECT_EQ(spins, 1);
    EXPECT_EQ(greyed, 1);
    // The key is year, day, month, with the last two padded to two digits: 5 March 2024 gives
    // 2024, 05, 03. Without the padding it would be 202453.
    EXPECT_EQ(services().store().get("rewardGot").asString(), "20240503");
}

TEST_F(MenusTest, GoalsPanelShowsTodaysGoalsAndProgress) {
    boot();
    auto goals = record("goalSaveTable");
    ASSERT_NE(goals, nullptr);
    const int kind1 = quill::menus::goalKindIndex(goals->str(rec::goals::kindEntry(1)));
    // The index of a known goal kind is above 0, so this catches a saved kind that the panel has
    // no sentence for.
    ASSERT_GT(kind1, 0);
    // Sets progress equal to the target, which makes the goal met whichever kind was drawn. It
    // must happen before the panel is opened, as the colour is checked on the panel that opens
    // next.
    goals->set(rec::goals::progressEntry(1), goals->num(rec::goals::targetEntry(1)));
    ASSERT_EQ(run("tap name:goalsButton\nwait 400\nexpect Daily Goals"), "");
    auto sentence = std::dynamic_pointer_cast<eng::Text>(driver().findName("goal1"));
    ASSERT_NE(sentence, nullptr);
    EXPECT_NEAR(sentence->fill.r, 0.73f, 0.01f) << "a met goal is grey";
    ASSERT_EQ(run("tap name:goal1"), "");
    EXPECT_EQ(alertTitle(), "Current Progress: Goal 1");
    // The alert is answered first, and the panel beneath it is closed after that.
    ASSERT_EQ(run("tap Okay\ntap name:closeGoals\nexpect-not Daily Goals"), "");
}

// The arguments are kind, target and letter. A sentence takes only what it has room for: kind 9
// drops the 5, and kind 12 drops the Z.
TEST(GoalSentence, FillsTargetAndLetter) {
    EXPECT_EQ(quill::menus::goalSentence(1, 10, "Q"), "Find 10 words that start with Q");
    EXPECT_EQ(quill::menus::goalSentence(2, 3, "E"), "Find 3 words that contain the letter E");
    EXPECT_EQ(quill::menus::goalSentence(9, 5, ""), "Beat your Time Attack High Score");
    EXPECT_EQ(quill::menus::goalSentence(12, 2, "Z"), "Find 2 secret button(s)");
}

TEST(StatRows, NumberFormsAndAverages) {
    EXPECT_EQ(quill::formatTime(0), "0:00");
    // Takes seconds and drops the fraction. Minutes do not roll over into hours, as the next line
    // shows.
    EXPECT_EQ(quill::formatTime(65.3), "1:05");
    EXPECT_EQ(quill::formatTime(3600), "60:00");
    // Entries are numbered from 1 as in the saved record, while row counts from 0 in the list that
    // statRows returns.
    struct Case {
        std::vector<std::pair<std::size_t, double>> entries;
        std::size_t row;
        std::string text;
    };
    // Averages are total over plays: 250 / 20 = 12.5, and 240 / 20 prints as 12 with no decimals.
    // Without a total, entry 5 stands in. Daily times are in milliseconds, so 600000 / 4 = 150000
    // is 2:30; dividing by all 8 plays would give 1:15. In the two older records plain division
    // gives 1:00 both times, but the row shows the time in entry 4 instead, 2:00 and 1:40. The
    // streak row shows the 9 of entry 22 over the 3 of entry 7.
    const std::vector<Case> cases = {
        {{{11, 250}, {14, 20}}, 8, "Time Attack: 12.5"},
        {{{11, 240}, {14, 20}}, 8, "Time Attack: 12"},
        {{{5, 44}}, 8, "Time Attack: 44"},
        {{{4, 65300}}, 3, "Daily Play 1:05"},
        {{{10, 600000}, {13, 4}}, 7, "Daily Play: 2:30"},
        // Replays do not drag the average down once the summed plays are counted.
        {{{10, 600000}, {13, 8}, {rec::stats::dailySummedPlays, 4}}, 7, "Daily Play: 2:30"},
        // A record from before the summed-plays entry: one complete 2:00 play and one abandoned.
        {{{4, 120000}, {10, 120000}, {13, 2}}, 7, "Daily Play: 2:00"},
        {{{4, 100000}, {10, 300000}, {13, 5}}, 7, "Daily Play: 1:40"},
        {{{22, 9}, {7, 3}}, 6, "Dailys In A Row: 9"},
    };
    for (const auto& c : cases) {
        // A new table for every case, so the entries a case does not list are absent, not zero.
        plat::Table t;
        for (auto [i, v] : c.entries) t.set(i, v);
        EXPECT_EQ(quill::statRows(t).at(c.row).text, c.text);
    }
    plat::Table done;
    done.set(18, 1);
    done.set(20, 1);
    auto rows = quill::statRows(done);
    // Ten rows are there in any case, and each finished challenge adds one after them, in entry
    // order. Entry 19 is not set and leaves no gap: CrossWord is row 10 and Enigma row 11.
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows[10].banner, "Challenges Compl.");
    EXPECT_EQ(rows[10].text, "CrossWord");
    EXPECT_EQ(rows[11].text, "Enigma");
}

TEST_F(MenusTest, StatisticsAfterPlayedGamesAndBackToTheOpener) {
    boot();
    // Saved before the statistics open, which is when they are read. Counting from 1, entry 4 is
    // 65300 ms, shown as 1:05.
    services().store().save("statTable", plat::Value(plat::Table::list({2, 20, 1, 65300, 44, 3, 1, 0, 0, 0, 250, 3, 0, 20, 1})));
    const float W = float(engine().width()), H = float(engine().height());
    std::ostringstream tapStats;
    // The statistics band of the popup is tapped by position: at 540x960 that is x 270, y about
    // 611. Moving the band in the layout means changing this point too.
    tapStats << "tap " << W / 2 << " " << 7 * H / 11;
    ASSERT_EQ(run("tap name:playButton\nwait 100\ntap name:leaderboardButton\nwait 400\n" + tapStats.str() +
                  "\nwait 600\nexpect-scene scripts.statScreen\nwait 3700"),
              "");
    ASSERT_EQ(run("expect Daily Play: 2\nexpect Time Attack: 20\nexpect Daily Play 1:05"), "");
    ASSERT_EQ(run("tap name:backButton\nwait 600\nexpect-scene scripts.playMenu"), "");
    EXPECT_EQ(g().lastScreen, "statScreen");
}

// The default avatar is a silhouette on its circle: between its light disc and its edge it shows the
// circle's own colour, the theme's by day and the night accent (under the veil) by night.
TEST_F(MenusTest, DefaultAvatarShowsItsCircleByDayAndByNight) {
    struct Case {
        const char* screen;
        const char* route;
        const char* avatar;
        bool night;
    };
    const Case cases[] = {
        {"statistics", "goto scripts.statScreen\nwait 4000", "statAvatar", false},
        {"statistics", "goto scripts.statScreen\nwait 4000", "statAvatar", true},
        {"goals panel", "goto scripts.mainMenu\nwait 600\ntap name:goalsButton\nwait 1000", "goalsAvatar", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + (c.night ? " by night" : " by day"));
        // Each case needs its own start, because the night setting must be saved before the app
        // boots.
        TearDown();
        services().store().save("settingsTable", plat::Value(plat::Table::list({c.night, true, true})));
        boot();
        const auto shot = dataDir() / "avatar.png";  // the test's own: suites may run side by side
        ASSERT_EQ(run(std::string(c.route) + "\nshot " + shot.string()), "");
        auto avatar = driver().findName(c.avatar);
        ASSERT_NE(avatar, nullptr);
        const eng::Bounds box = avatar->screenBounds();
        // The point lies straight above the centre, at 0.45 of the height where the edge is at
        // 0.5. On a box 100 high that is 45 up and 5 inside the rim, clear of the light disc in
        // the middle. Screen coordinates are used as pixel positions in the shot.
        const auto at = pixelAt(shot, box.centre().x, box.centre().y - 0.45f * box.height());
        const eng::Color circle = c.night ? quill::kNightAccent : quill::kDefaultMain;
        // The veil darkens each channel by its own alpha. With an alpha of 0.4, a channel of 0.5
        // becomes 0.5 * 0.6 * 255 = 76.5; by day the factor is 1.
        const float shade = c.night ? 1 - quill::kNightVeilAlpha : 1;
        const float want[3] = {circle.r * shade * 255, circle.g * shade * 255, circle.b * shade * 255};
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(at[i], want[i], 3) << "channel " << i;
    }
}

// Every screen in day and night mode at two sizes, for a person to look at.
class MenuShots : public MenusTest, public ::testing::WithParamInterface<std::tuple<std::string, bool>> {};

// The assertions check that each route can still be walked, not how the screens look. The screens
// share one run, so a failed step ends it and the later pictures are not taken.
TEST_P(MenuShots, EveryScreen) {
    const auto& [device, night] = GetParam();
    deviceName = device;
    services().store().save("settingsTable", plat::Value(plat::Table::list({night, true, true})));
    boot();
    // Device and mode go into every picture's name, so the four runs do not overwrite each other.
    const std::string suffix = device + (night ? "-night" : "-day");
    auto shot = [&](const std::string& name) { lookShot(name + "-" + suffix); };
    engine().advance(1000);
    shot("mainMenu");
    ASSERT_EQ(run("tap name:goalsButton\nwait 500"), "");
    shot("goalsPanel");
    ASSERT_EQ(run("tap name:closeGoals\ntap name:leaderboardButton\nwait 500"), "");
    shot("leaderPopUp");
    ASSERT_EQ(run("goto scripts.playMenu\nwait 1000"), "");
    shot("playMenu");
    ASSERT_EQ(run("goto scripts.options\nwait 500"), "");
    shot("options");
    ASSERT_EQ(run("goto scripts.statScreen\nwait 4000"), "");
    shot("statScreen");
    // Every row filled, then dragged to the end of the list.
    services().store().save("statTable", plat::Value(plat::Table::list({12, 40, 9, 65300, 44, 13, 3, 1, 2, 600000, 880, 90, 12,
                                                                         40, 9, 1, 1, 1, 1, 1, 1, 5})));
    // Goes by way of the play menu so that the statistics screen is built again and picks up the
    // record just saved.
    ASSERT_EQ(run("goto scripts.playMenu\nwait 600\ngoto scripts.statScreen\nwait 4000"), "");
    const float W = float(engine().width()), H = float(engine().height());
    // Each drag covers 0.75 of the height, from 816 up to 96 on a 960 screen, and then waits for
    // the list to settle. Four of them move up to three screen heights; more rows could need more
    // drags.
    for (int i = 0; i < 4; ++i) {
        std::ostringstream drag;
        drag << "touch began " << W / 2 << " " << 0.85f * H << "\ntouch moved " << W / 2 << " " << 0.5f * H
             << "\ntouch moved " << W / 2 << " " << 0.1f * H << "\ntouch ended " << W / 2 << " " << 0.1f * H
             << "\nwait 800";
        ASSERT_EQ(run(drag.str()), "");
    }
    shot("statScreenEnd");
    // A Daily Play finished today: the play menu without its daily marker.
    services().store().save(rec::keys::savedRandomSeed, plat::Value(rec::dayKey(2024, 5, 3)));
    ASSERT_EQ(run("goto scripts.playMenu\nwait 1000"), "");
    shot("playMenuDailyDone");
    // Through the settings, as a player comes to it: that way hides the promotion banner.
    ASSERT_EQ(run("goto scripts.options\nwait 500\ntap name:tutorialButton\nwait 1000\nexpect-scene scripts.tutorial"), "");
    shot("tutorial");
    ASSERT_EQ(run("tap image:letterOFlat\ntap image:letterRFlat\nwait 1200"), "");
    shot("tutorialCorrect");
    ASSERT_EQ(run("wait 3800"), "");
    shot("tutorial2");
    ASSERT_EQ(run("tap image:letterOFlat\ntap image:letterRFlat\nwait 5600"), "");
    shot("tutorial3");
    // U and D fill the first and third blanks and make UNDER. Both are tapped by picture name,
    // which works with any seed only because the puzzle's own answer is always in the bank.
    ASSERT_EQ(run("tap image:letterUFlat\ntap image:letterDFlat\nwait 2500"), "");
    shot("tutorial3Correct");
    ASSERT_EQ(run("wait 5300"), "");
    shot("tutorialFinale");
    ASSERT_EQ(run("tap Learn More\nwait 1400"), "");
    shot("learnMore");
    ASSERT_EQ(run("tap Symbols\nwait 600"), "");
    shot("learnSymbols");
    ASSERT_EQ(run("tap Back to learn more\nwait 600\ntap Game Modes\nwait 600"), "");
    shot("learnModes");
}

// Two sizes, each by day and by night, make four runs.
INSTANTIATE_TEST_SUITE_P(Sizes, MenuShots,
                         ::testing::Combine(::testing::Values("android-540x960", "android-1080x1920"),
                                            ::testing::Bool()));

} // namespace
