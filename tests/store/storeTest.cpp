// The theme store played through the driver: every way in and its way back, buying and activating
// themes and avatars, the pager, the COINS overlay with the purchase sheet, purchases that come back
// late or twice, and the daily video prize; plus screenshots of every tab, page and overlay.
#include <sqlite3.h>

#include <filesystem>
#include <sstream>


#include "../support/gameFixture.h"
#include "platform/json.h"
#include "platform/purchases.h"
#include "platform/tableFile.h"
#include "records/dayKey.h"
#include "records/records.h"
#include "scripts/registry.h"
#include "scripts/store/catalogue.h"
#include "scripts/store/purchaseDesk.h"
#include "scripts/themeStore.h"
#include "theme.h"

namespace {

using gametest::GameFixture;

// A missing table gives "null" and a table that can't be written as JSON gives "?", so a
// comparison with the expected text fails with a readable value instead of a crash.
std::string json(const plat::TablePtr& t) { return t ? plat::toJson(plat::Value(t)).value_or("?") : "null"; }

// The driver helpers here return an error text, and an empty string means success. That is why
// tests compare run, swipe and toThemePage with "". Times passed to wait and advance are in
// milliseconds.
class StoreTest : public GameFixture {
protected:
    // Brings a fresh or relaunched game to its first screen. Called again after relaunch(), it
    // keeps what the last session saved, because the statistics table is only seeded when none is
    // stored.
    void boot() {
        quill::registerScenes(app());
        standIn("scripts.challengeRuns.challengesMenu");
        if (!services().store().has("statTable"))
            services().store().save("statTable", plat::Value(plat::Table::list({0, 0, 0, 0, 0, 0, 0, 0, 0})));
        app().start();
        engine().advance(600);
        // Game Center's sign-in greeting on Apple builds.
        while (services().alerts().isShowing()) {
            // Alerts are answered one at a time, with 50 ms after each so that a following one can
            // appear before the loop looks again. An alert left showing would be the one that
            // alertTitle() reads later.
            services().alerts().choose(1);
            engine().advance(50);
        }
    }
    // Swipes the Themes tab to the page of theme n.
    std::string toThemePage(int n) {
        // Six themes to a page, rounded up: theme 6 gives 11 / 6 = 1, theme 7 gives 12 / 6 = 2,
        // theme 18 gives 23 / 6 = 3.
        const int page = (n + 5) / 6;
        std::string err;
        // The loop counts the swipes needed from the page at the start and does not ask for the
        // page again. It stops at the first driver error, which is then returned. A drag of 300 is
        // well past the distance that turns a page, and a negative one goes forward.
        for (int i = store().currentPage(); i < page && err.empty(); ++i) err = swipe(-300);
        for (int i = store().currentPage(); i > page && err.empty(); --i) err = swipe(300);
        return err;
    }
    // Main menu -> play menu -> "Theme Store".
    void toStore() {
        // An ASSERT in a helper leaves the helper, not the test that called it. After a failure
        // here the test goes on in the wrong scene, so the first failure reported is the one to
        // read.
        ASSERT_EQ(run("tap name:playButton\nwait 100\ntap name:themeStoreButton\nwait 200\nexpect-scene scripts.themeStore"),
                  "");
    }
    // The cast is unchecked and the result is dereferenced at once, so the store scene must exist
    // when this is called. Tests call it after toStore() or a goto.
    quill::ThemeStore& store() { return *static_cast<quill::ThemeStore*>(engine().scenes().find("scripts.themeStore")); }
    int coins() { return static_cast<int>(record("themeTable")->num(rec::theme::coins)); }
    // The stored balance, as the next launch would read it.
    void setCoins(int n) {
        // The live table is changed as well as the file: coins() and the store work on the live
        // one, while a relaunch reads the saved one.
        record("themeTable")->set(rec::theme::coins, n);
        services().store().saveKeys({"themeTable"});
    }
    // Reading the log also empties it. Tests therefore call this once and drop the result just
    // before the step they watch, so that the next call holds that step's lines alone.
    std::string logText() {
        EXPECT_EQ(run("log"), "");
        return out();
    }
    std::string alertTitle() { return services().alerts().currentTitle(); }
    std::string text(const std::string& name) {
        auto t = std::dynamic_pointer_cast<eng::Text>(driver().findName(name));
        return t ? t->text() : "<none>";
    }
    // A missing object is reported here by name, and the default colour lets the test carry on
    // instead of dereferencing null.
    eng::Color fillOf(const std::string& name) {
        auto o = driver().findName(name);
        EXPECT_NE(o, nullptr) << name;
        return o ? o->fill : eng::Color{};
    }
    // One drag from the middle of the screen at 55% of its height. With dx = -200 the finger moves
    // to x - 100 and lifts at x - 200. The 500 ms afterwards let the page slide finish, so pageX()
    // can be read straight away.
    std::string swipe(float dx) {
        const float y = engine().height() * 0.55f, x = engine().width() / 2.f;
        std::ostringstream s;
        s << "touch began " << x << " " << y << "\ntouch moved " << x + dx / 2 << " " << y << "\ntouch ended " << x + dx
          << " " << y << "\nwait 500";
        return run(s.str());
    }
    // The x of the sliding group: 0 on page 1, minus one screen width on page 2. Without a group
    // it is -1, which lies outside the 0.5 tolerance the tests allow around 0.
    float pageX() { return driver().findName("pageGroup") ? driver().findName("pageGroup")->x : -1.f; }
};

// ---- ways in and out ----

TEST_F(StoreTest, EveryWayInOpensTheStoreAndBackLeadsWhereTheRowSays) {
    boot();
    struct Case {
        const char* name;
        const char* route;   // driver lines from the main menu into the store
        int tab;             // 0 Themes, 1 Avatars
        bool coinsOpen;
        const char* backTo;
        const char* before;  // lines to run before Back (closing the COINS overlay)
    };
    const Case cases[] = {
        {"play menu", "tap name:playButton\nwait 100\ntap name:themeStoreButton", 0, false, "scripts.playMenu", ""},
        {"settings", "tap name:settingsButton\nwait 100\ntap name:themes", 0, false, "scripts.options", ""},
        {"main menu avatar", "tap name:goalsButton\nwait 500\ntap name:goalsAvatar\ntap Yeah!", 1, false,
         "scripts.mainMenu", ""},
        {"statistics avatar",
         "tap name:playButton\nwait 100\ntap name:leaderboardButton\nwait 400\ntap 100 650\nwait 4000\ntap name:statAvatar\ntap Yeah!",
         1, false, "scripts.statScreen", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each route starts from a newly entered main menu, so it doesn't depend on where the
        // previous case's Back ended.
        ASSERT_EQ(run("goto scripts.mainMenu\nwait 300\nexpect-scene scripts.mainMenu"), "");
        // The return target is cleared so that Back can only follow what this route sets, not what
        // the previous case left behind.
        g().lastPage.clear();
        ASSERT_EQ(run(std::string(c.route) + "\nwait 300\nexpect-scene scripts.themeStore"), "");
        EXPECT_EQ(store().selectedTab(), c.tab);
        EXPECT_EQ(store().isCoinsOpen(), c.coinsOpen);
        // The store must use up the flag on entry. If it stayed set, the next plain visit would
        // open on the Avatars tab too.
        EXPECT_FALSE(g().changeAvi);
        ASSERT_EQ(run("tap name:backButton\nwait 300\nexpect-scene " + std::string(c.backTo)), "");
        // Going back from the store marks its achievement as ready to unlock.
        EXPECT_EQ(rec::achStatus(*record("achTable"), rec::ach::backFromStore), "UnlockMe");
    }

    // The challenges menu's "Get Coins": the COINS overlay over the Themes tab; Back leads back there.
    ASSERT_EQ(run("goto scripts.challengeRuns.challengesMenu\nwait 300"), "");
    quill::openCoinShop(app());
    ASSERT_EQ(run("wait 500\nexpect-scene scripts.themeStore\nexpect COINS"), "");
    EXPECT_TRUE(store().isCoinsOpen());
    // Like changeAvi, this request holds for one visit and must be cleared once the overlay is
    // open.
    EXPECT_FALSE(g().openStore);
    ASSERT_EQ(run("tap name:closeCoins\ntap name:backButton\nwait 300\nexpect-scene scripts.challengeRuns.challengesMenu"),
              "");
    EXPECT_EQ(g().lastScreen, "themeStore");

    // Both flags at once: the Avatars tab under the COINS overlay.
    g().changeAvi = true;
    // Set by hand, as no route above raises both flags. The tab and the overlay are chosen
    // independently, so neither flag may hide the other.
    g().openStore = true;
    ASSERT_EQ(run("goto scripts.themeStore\nwait 300\nexpect COINS"), "");
    EXPECT_EQ(store().selectedTab(), 1);
    EXPECT_FALSE(g().changeAvi || g().openStore);
    // No return target at all: the play menu.
    g().lastPage.clear();
    // The store is still open from the step before, so the route leaves it first and then enters
    // it again with no return target set.
    ASSERT_EQ(run("goto scripts.playMenu\nwait 300\ngoto scripts.themeStore\nwait 300\ntap name:backButton\nwait 300"
                  "\nexpect-scene scripts.playMenu"),
              "");
}

// ---- themes ----

TEST_F(StoreTest, BoughtThemeActivatesRecoloursEveryScreenAndSurvivesARelaunch) {
    boot();
    // A new player's table has eleven entries: 100 coins, active theme 0 (none) and nine ownership
    // flags.
    const std::string newPlayer = json(record("themeTable"));
    EXPECT_EQ(newPlayer, "[100,0,false,false,false,false,false,false,false,false,false]");
    toStore();
    // Coins, active theme and one flag for each of the 18 themes make 2 + 18 = 20 entries, up from
    // eleven.
    EXPECT_EQ(record("themeTable")->length(), 20u) << "the Themes tab writes every owned flag";
    // The price equals the new player's whole balance of 100, the edge at which buying must still
    // be allowed.
    ASSERT_EQ(run("tap name:theme:Peachy\nexpect Cost: 100\nexpect Song: Spring Theme\nexpect Buy Theme"), "");
    // Drops the log so far, so that the music check after the purchase sees the purchase alone.
    logText();
    ASSERT_EQ(run("tap name:themeAction\nexpect Activate"), "");
    EXPECT_EQ(coins(), 0) << "a balance equal to the price buys it";
    EXPECT_EQ(text("themePageCoins"), "0");
    EXPECT_TRUE(record("themeTable")->flag(rec::theme::ownedEntry(1)));
    EXPECT_EQ(record("themeTable")->num(rec::theme::active), 0) << "buying does not activate";
    EXPECT_EQ(logText().find("music add"), std::string::npos);

    // The same button does the next thing on each tap: the first bought the theme, this one
    // activates it, and a third would deactivate it.
    ASSERT_EQ(run("tap name:themeAction\nexpect DeActivate"), "");
    const std::string log = logText();
    // The three lines are searched as one piece, so the old loop must be stopped and destroyed
    // before the new one is added, with nothing logged in between.
    EXPECT_NE(log.find("music stop\nmusic destroy\nmusic add themes/Underwater-Gameplay-Loop.mp3"), std::string::npos) << log;
    EXPECT_NE(log.find("music play"), std::string::npos);
    EXPECT_EQ(rec::achStatus(*record("achTable"), rec::ach::themeActivated), "UnlockMe");
    EXPECT_EQ(fillOf("wordBanner"), quill::themeRow(1).main) << "the store takes the colours at once";
    ASSERT_EQ(run("tap name:closeThemePage"), "");
    EXPECT_EQ(fillOf("pageDot1"), quill::kWhite) << "the dots turn white once a theme is active";
    EXPECT_TRUE(g().isThemed);

    ASSERT_EQ(run("tap name:backButton\nwait 300\nexpect-scene scripts.playMenu"), "");
    // The play menu was entered before the theme was active. Its colours now show that a scene
    // takes the theme when it is entered again.
    EXPECT_EQ(fillOf("background"), quill::themeRow(1).background);
    EXPECT_EQ(fillOf("playBanner"), quill::themeRow(1).main);

    relaunch();
    boot();
    // The log since the relaunch has the theme's loop being added, so the launch itself reads the
    // active theme from the saved table.
    EXPECT_NE(logText().find("music add themes/Underwater-Gameplay-Loop.mp3"), std::string::npos);
    ASSERT_EQ(run("tap name:playButton\nwait 300"), "");
    EXPECT_EQ(fillOf("playBanner"), quill::themeRow(1).main);
    EXPECT_EQ(coins(), 0);
    ASSERT_EQ(run("tap name:themeStoreButton\nwait 300\ntap name:theme:Peachy\nexpect DeActivate"), "");
    EXPECT_EQ(fillOf("pageDot1"), quill::kWhite);
}

TEST_F(StoreTest, ActivationRestartsTheLoopOnlyWhenItChanges) {
    // Theme 0 means none is active, so {0, 1} goes from the default music to a theme's loop.
    // Themes 1 and 2, and likewise 16 and 17, share a loop, and the change must not interrupt it.
    struct Case {
        int active, next;
        const char* loop;  // "" when the playing loop goes on
    };
    const Case cases[] = {
        {1, 2, ""},
        {16, 17, ""},
        {4, 1, "themes/Underwater-Gameplay-Loop.mp3"},
        {0, 1, "themes/Underwater-Gameplay-Loop.mp3"},
        {7, 8, "themes/Space-Gameplay-Loop.mp3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.active) + " -> " + std::to_string(c.next));
        // Called by hand to give each case a fresh game. The framework calls it once more after
        // the test, and the first call comes before any boot, so TearDown must stand both repeated
        // calls and a game that never started.
        TearDown();
        // Entry 1 is the balance and entry 2 the active theme. The 18 ownership flags set next let
        // one tap activate a theme without buying it.
        auto themes = plat::Table::list({500, c.active});
        for (int n = 1; n <= 18; ++n) themes->set(rec::theme::ownedEntry(n), true);
        // Saved before boot(), so the game starts with this theme active and its loop already
        // playing.
        services().store().save("themeTable", plat::Value(themes));
        boot();
        toStore();
        const char* name = quill::store::themeItem(c.next).name;
        ASSERT_EQ(toThemePage(c.next), "");
        ASSERT_EQ(run(std::string("tap name:theme:") + name + "\nexpect Activate"), "");
        // The launch has logged its own music lines. They must go, or the cases that expect no
        // music line at all would fail.
        logText();
        ASSERT_EQ(run("tap name:themeAction"), "");
        const std::string log = logText();
        // An empty loop name means that no line with "music" may appear: not even a stop, since
        // that would break off the shared loop.
        if (*c.loop) EXPECT_NE(log.find(std::string("music add ") + c.loop), std::string::npos) << log;
        else EXPECT_EQ(log.find("music"), std::string::npos) << log;
        EXPECT_EQ(record("themeTable")->num(rec::theme::active), c.next);
    }
    // Deactivating goes back to the default loop, and activating again starts the theme's afresh.
    ASSERT_EQ(run("tap name:themeAction\nexpect Activate"), "");
    // The last case left theme 8 active and its page open, so the tap just made deactivated it and
    // the game's own loop comes back.
    EXPECT_NE(logText().find("music add music/Jewels Everywhere.mp3"), std::string::npos);
    EXPECT_EQ(record("themeTable")->num(rec::theme::active), 0);
    ASSERT_EQ(run("tap name:themeAction"), "");
    EXPECT_NE(logText().find("music add themes/Space-Gameplay-Loop.mp3"), std::string::npos);
}

TEST_F(StoreTest, ThemeBackgroundPictureFollowsTheActiveTheme) {
    boot();
    auto themes = plat::Table::list({500, 0});
    for (int n = 1; n <= 18; ++n) themes->set(rec::theme::ownedEntry(n), true);
    *record("themeTable") = *themes;
    toStore();
    // The object is fetched once and kept through all the cases, so the picture has to change on
    // the same background, not on a newly built one.
    auto background = std::dynamic_pointer_cast<eng::Rect>(driver().findName("background"));
    ASSERT_NE(background, nullptr);
    struct Case {
        int n;
        const char* picture;
    };
    // The order matters. Theme 10 has no picture and follows theme 14, which has one, so its case
    // shows that the old picture is cleared and not merely left alone.
    for (const Case c : {Case{8, "images/spaceBackground.png"}, Case{14, "images/thanksBackground.png"},
                         Case{10, ""}, Case{18, "images/easterBackground.png"}}) {
        const std::string name = quill::store::themeItem(c.n).name;
        SCOPED_TRACE(name);
        ASSERT_EQ(toThemePage(c.n), "");
        ASSERT_EQ(run("tap name:theme:" + name + "\ntap name:themeAction\nexpect DeActivate\ntap name:closeThemePage"),
                  "");
        EXPECT_EQ(background->fillImage, c.picture);
    }
    // Easter is the theme the last case left active, and its page of buttons is still showing, so
    // this one tap on the action button turns it off.
    ASSERT_EQ(run("tap name:theme:Easter\ntap name:themeAction\ntap name:closeThemePage"), "");
    EXPECT_EQ(background->fillImage, "") << "deactivated";
    EXPECT_FALSE(g().isThemed);
}

TEST_F(StoreTest, TooFewCoinsShowTheAlertAndGetCoinsOpensTheShopAboveThePage) {
    boot();
    // One coin short of the price of 150, the nearest balance that must be refused.
    setCoins(149);
    toStore();
    ASSERT_EQ(run("tap Themes"), "");
    // Beach is on the second page, so the pager has to move before its button can be tapped.
    ASSERT_EQ(swipe(-200), "");
    ASSERT_EQ(run("tap name:theme:Beach\nexpect Cost: 150\ntap name:themeAction"), "");
    EXPECT_EQ(alertTitle(), "Insufficent Funds!");
    EXPECT_EQ(coins(), 149);
    // Okay leaves the theme page as it was, without the overlay. The second try takes the alert's
    // other button, which opens the overlay while the theme page stays underneath.
    ASSERT_EQ(run("tap Okay\nexpect Buy Theme\nexpect-not COINS\ntap name:themeAction\ntap Get Coins\nexpect COINS"), "");
    EXPECT_TRUE(store().isCoinsOpen());
    // A coin pack through the sheet; the page's count shows it before the thanks.
    ASSERT_EQ(run("tap 350\nwait 50\ntap Buy\nwait 50"), "");
    EXPECT_EQ(alertTitle(), "Thanks For Purchasing!");
    // 149 coins and the pack of 350 make 499. The count on the page and the one in the banner must
    // both follow.
    EXPECT_EQ(coins(), 499);
    EXPECT_EQ(text("themePageCoins"), "499");
    EXPECT_EQ(text("coinText"), "499");
    // Closing the overlay returns to the same theme page, where the purchase now goes through: 499
    // - 150 = 349.
    ASSERT_EQ(run("tap Okay\ntap name:closeCoins\nexpect Buy Theme\ntap name:themeAction\nexpect Activate"), "");
    EXPECT_EQ(coins(), 349);
    relaunch();
    // The game is not booted after the relaunch, so this reads what the purchase itself wrote. No
    // later save on leaving the store could account for it.
    EXPECT_EQ(static_cast<int>(services().store().table("themeTable")->num(1)), 349) << "saved at the tap";
}

TEST_F(StoreTest, ActivatingWithMusicOffPreparesTheLoopSilently) {
    // The first flag is night mode. Here the third is off as well, unlike in the night tests, and
    // that is what silences the music.
    services().store().save("settingsTable", plat::Value(plat::Table::list({false, true, false})));
    boot();
    toStore();
    logText();
    // The first tap on the action button spends the 100 starting coins, the second activates the
    // theme.
    ASSERT_EQ(run("tap name:theme:Peachy\ntap name:themeAction\ntap name:themeAction\nexpect DeActivate"), "");
    const std::string log = logText();
    // The loop is still loaded, so it is there if music is switched on later, but it must not be
    // started.
    EXPECT_NE(log.find("music add themes/Underwater-Gameplay-Loop.mp3"), std::string::npos) << log;
    EXPECT_EQ(log.find("music play"), std::string::npos) << log;
}

TEST_F(StoreTest, NightVeilLiesOverTheTabsPagesAndTheCoinsOverlay) {
    services().store().save("settingsTable", plat::Value(plat::Table::list({true, true, true})));
    boot();
    toStore();
    auto veil = driver().findName("nightVeil");
    ASSERT_NE(veil, nullptr);
    EXPECT_FLOAT_EQ(veil->alpha, 0.4f);
    // The last child is drawn over its siblings. The list is read afresh on each call, because
    // each page or overlay adds children that would land above the veil if it were not moved back
    // to the end.
    auto onTop = [&] {
        const auto& kids = veil->parent()->children();
        return !kids.empty() && kids.back() == veil;
    };
    EXPECT_TRUE(onTop());
    EXPECT_EQ(fillOf("background"), quill::kNightBackground);
    EXPECT_EQ(fillOf("themesTab"), quill::kNightAccent);
    ASSERT_EQ(run("tap name:theme:Fury"), "");
    EXPECT_TRUE(onTop());
    EXPECT_EQ(fillOf("themeAction"), quill::kNightAccent);
    // Each overlay is closed before the next one opens, so every check covers the veil over one
    // newly opened page.
    ASSERT_EQ(run("tap name:closeThemePage\ntap Avatars\ntap name:pack:Pets"), "");
    EXPECT_TRUE(onTop());
    ASSERT_EQ(run("tap name:closePackPage\ntap name:coinText"), "");
    EXPECT_TRUE(onTop());
    auto row = driver().findName("coinRow1");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->stroke, quill::kNightAccent);
}

// By night the dark dots would vanish on the night background: they take the light dots of a themed store.
TEST_F(StoreTest, PageDotsStayLightByNight) {
    services().store().save("settingsTable", plat::Value(plat::Table::list({true, true, true})));
    boot();
    toStore();
    const eng::Color halfWhite{1, 1, 1, 0.5f};
    EXPECT_EQ(fillOf("pageDot1"), quill::kWhite);
    EXPECT_EQ(fillOf("pageDot2"), halfWhite);
    // A page turn has to swap both dots: the new one gets full white and the one left behind goes
    // back to half.
    ASSERT_EQ(swipe(-200), "");
    EXPECT_EQ(fillOf("pageDot2"), quill::kWhite);
    EXPECT_EQ(fillOf("pageDot1"), halfWhite);
}

// ---- the pager ----

TEST_F(StoreTest, SwipesMoveOnePageOnlyPastAHundredPixels) {
    boot();
    toStore();
    const float W = float(engine().width());
    // The drag is in pixels, negative towards the next page. Exactly 100 either way stays put, 200
    // backwards has no page to go to, and -101 is the first that turns. Just the last case moves,
    // so they all start from page 1.
    struct Case {
        float drag;
        int page;
    };
    // From page 1, one swipe each, back to page 1 between cases.
    for (const Case c : {Case{-9, 1}, Case{-10, 1}, Case{10, 1}, Case{-100, 1}, Case{100, 1}, Case{200, 1}, Case{-101, 2}}) {
        SCOPED_TRACE(c.drag);
        ASSERT_EQ(swipe(c.drag), "");
        EXPECT_EQ(store().currentPage(), c.page);
        // The group sits one screen width further left for each page: 0 for page 1, -W for page 2.
        EXPECT_NEAR(pageX(), -(c.page - 1) * W, 0.5f);
    }
    // The daytime colours with no active theme: black for the current page and grey for the
    // others.
    EXPECT_EQ(fillOf("pageDot2"), quill::kBlack);
    EXPECT_EQ(fillOf("pageDot1"), (eng::Color{0.73f, 0.73f, 0.73f, 1}));
    ASSERT_EQ(swipe(-300), "");
    EXPECT_EQ(store().currentPage(), 3);
    ASSERT_EQ(swipe(-300), "");
    EXPECT_EQ(store().currentPage(), 3) << "no page after the last";
    ASSERT_EQ(swipe(101), "");
    EXPECT_EQ(store().currentPage(), 2);
    EXPECT_NEAR(pageX(), -W, 0.5f);
    // Two quick swipes: the group ends on the position of the new page.
    ASSERT_EQ(run("touch began 400 500\ntouch ended 100 500\nwait 100\ntouch began 100 500\ntouch ended 400 500\nwait 600"), "");
    // From page 2 the first drag goes to page 3 and the second comes back, starting 100 ms later
    // instead of after the usual 500. The target must come from the page number; counted from
    // wherever the group was at that moment, it would end off the page.
    EXPECT_EQ(store().currentPage(), 2);
    EXPECT_NEAR(pageX(), -W, 0.5f);
    // Leaving the tab on page 2 and coming back starts on page 1; the clamp pulls the group home.
    ASSERT_EQ(run("tap Avatars\nwait 50"), "");
    // The Avatars tab has a single page, so a group left at -W would show an empty screen.
    EXPECT_NEAR(pageX(), 0, 0.5f);
    ASSERT_EQ(run("tap Themes\nwait 50"), "");
    EXPECT_EQ(store().currentPage(), 1);
    EXPECT_EQ(store().numPage(), 3);
    // A pack opened in the same frame as the switch from page 3 shows its first member.
    ASSERT_EQ(swipe(-300) + swipe(-300), "");
    ASSERT_EQ(run("tap Avatars\ntap name:pack:People\nexpect 1/8"), "");
    auto first = driver().findName("member:boy1");
    ASSERT_NE(first, nullptr);
    // A member's x is relative to the group, so its place on screen is the sum of both. Were the
    // group still at page 3, the sum would miss the middle of the screen by two widths.
    EXPECT_NEAR(first->x + pageX(), W / 2, 0.5f);
}

// ---- avatars ----

TEST_F(StoreTest, BoughtAvatarShowsInTheCoinBannerAndTheStatistics) {
    boot();
    setCoins(74);
    toStore();
    // 74 coins against a price of 75, one short, must be refused and leave the balance alone.
    ASSERT_EQ(run("tap Avatars\ntap name:pack:People\nexpect Cost: 75\nexpect 1/8\nexpect Buy Pack\ntap name:packAction"), "");
    EXPECT_EQ(alertTitle(), "Insufficent Funds!");
    ASSERT_EQ(run("tap Okay"), "");
    EXPECT_EQ(coins(), 74);
    ASSERT_EQ(run("tap name:closePackPage"), "");
    setCoins(75);
    // The balance now equals the price, and the tap buys the whole pack, so each of its members
    // can be activated without paying again.
    ASSERT_EQ(run("tap name:pack:People\ntap name:packAction\nexpect Activate"), "");
    EXPECT_EQ(coins(), 0);
    EXPECT_TRUE(rec::packOwned(*record("avatarTable"), 1));
    EXPECT_EQ(record("avatarTable")->str(1), "default") << "buying chooses no member";
    ASSERT_EQ(swipe(-200), "");
    // The button belongs to the member in view: the second one is activated here, and the pages on
    // either side must not follow it.
    ASSERT_EQ(run("expect 2/8\nexpect Activate\ntap name:packAction\nexpect DeActivate"), "");
    EXPECT_EQ(record("avatarTable")->str(1), "girl1");
    ASSERT_EQ(swipe(-200), "");
    // The neighbour still offers Activate, and going back finds the chosen member still active.
    ASSERT_EQ(run("expect 3/8\nexpect Activate"), "");
    ASSERT_EQ(swipe(200), "");
    ASSERT_EQ(run("expect DeActivate"), "");
    // Closing on page 2 brings the group home.
    ASSERT_EQ(run("tap name:closePackPage\nwait 50"), "");
    EXPECT_NEAR(pageX(), 0, 0.5f);
    // The pack's eight pages must not stay behind as the tab's page count, or the tab could be
    // swiped into empty pages.
    EXPECT_EQ(store().numPage(), 1);

    // Another pack's member replaces it.
    setCoins(80);
    // The first tap buys the pack and the second activates the member in view, its first. There is
    // one active avatar, so the name stored before is overwritten.
    ASSERT_EQ(run("tap name:pack:Wild Animals\nexpect Wild\ntap name:packAction\ntap name:packAction\nexpect DeActivate"), "");
    EXPECT_EQ(record("avatarTable")->str(1), "bear");
    // Both the first member and girl1 on the second page must offer Activate again, since the
    // active avatar now belongs to another pack.
    ASSERT_EQ(run("tap name:closePackPage\ntap name:pack:People\nexpect Activate"), "");
    ASSERT_EQ(swipe(-200), "");
    ASSERT_EQ(run("expect Activate\ntap name:closePackPage"), "");

    // The next game's coin banner shows it.
    ASSERT_EQ(run("tap name:backButton\nwait 300\ntap name:timeAttackButton\nwait 600\nexpect-scene scripts.timeAttack"
                  "\nwait 22000\nexpect Okay"),
              "");
    // The game runs for 22 seconds, until its closing panel with Okay is up, before the picture is
    // looked for.
    EXPECT_NE(driver().findImage("bear"), nullptr);
    ASSERT_EQ(run("goto scripts.statScreen\nwait 4000"), "");
    EXPECT_NE(driver().findImage("bear"), nullptr);
}

// ---- coin packs ----

TEST_F(StoreTest, CoinPacksCreditOnceThroughTheSheetAndACancelChangesNothing) {
    struct Case {
        const char* store;
        // Whether a finished purchase must also be consumed. Here that is so for Google alone,
        // while a finish is expected in all three cases.
        bool consumes;
    };
    for (const Case c : {Case{"google", true}, Case{"apple", false}, Case{"amazon", false}}) {
        SCOPED_TRACE(c.store);
        TearDown();
        // Chosen after the teardown and before boot(), so that the new game is set up for this
        // store.
        targetStore = c.store;
        boot();
        toStore();
        ASSERT_EQ(run("tap name:coinText\nexpect COINS\ntap 750\nwait 50\nexpect Confirm Your In-App Purchase"), "");
        // The tap opens just the confirmation sheet. Coins may come only from the answer to it.
        EXPECT_EQ(coins(), 100) << "nothing at the tap";
        logText();
        ASSERT_EQ(run("tap Buy\nwait 50"), "");
        // 100 starting coins and the pack of 750.
        EXPECT_EQ(coins(), 850);
        EXPECT_EQ(text("coinText"), "850");
        EXPECT_EQ(alertTitle(), "Thanks For Purchasing!");
        const std::string log = logText();
        EXPECT_EQ(log.find("consume ") != std::string::npos, c.consumes) << log;
        EXPECT_NE(log.find("finish tx="), std::string::npos);
        // The sheet is opened again and cancelled. The player gets a message, but the balance
        // stays at 850.
        ASSERT_EQ(run("tap Okay\ntap 100\nwait 50\ntap Cancel\nwait 50"), "");
        EXPECT_EQ(coins(), 850);
        EXPECT_EQ(alertTitle(), "Purchase Cancelled");
        ASSERT_EQ(run("tap Okay"), "");
        // From here on, confirming the sheet ends in a failure, the third outcome besides success
        // and cancel. It must pay nothing either.
        services().purchases().setFailPurchases(true);
        ASSERT_EQ(run("tap 2000\nwait 50\ntap Buy\nwait 50"), "");
        EXPECT_EQ(alertTitle(), "Purchase Failed!");
        EXPECT_EQ(coins(), 850);
        ASSERT_EQ(run("tap Okay"), "");
        // A restore hands a consumable back; it pays nothing a second time.
        services().purchases().restore();
        engine().advance(50);
        EXPECT_EQ(coins(), 850);
        EXPECT_NE(alertTitle(), "Thanks For Purchasing!");
        relaunch();
        EXPECT_EQ(static_cast<int>(services().store().table("themeTable")->num(1)), 850);
    }
}

TEST_F(StoreTest, AppleDeviceWithPurchasesOffGetsTheDisabledAlert) {
    targetStore = "apple";
    boot();
    // Set before the store is entered, and the refusal must come before any sheet is opened.
    services().purchases().setCanMakePurchases(false);
    toStore();
    logText();
    ASSERT_EQ(run("tap name:coinButton\ntap 100"), "");
    EXPECT_EQ(alertTitle(), "In App Purchasing Disabled!");
    EXPECT_FALSE(services().purchases().isSheetShown());
    EXPECT_EQ(logText().find("purchase sheet"), std::string::npos);
}

TEST_F(StoreTest, PurchaseThatCompletesAfterTheStoreWasLeftIsCreditedOnce) {
    boot();
    toStore();
    ASSERT_EQ(run("tap name:wordBanner\ntap 350\nwait 50\ngoto scripts.playMenu\nwait 300\nexpect-scene scripts.playMenu"), "");
    // The sheet outlives the store scene. The credit and the thanks must not depend on that scene,
    // as the play menu is current when the answer comes.
    ASSERT_EQ(run("tap Buy\nwait 50"), "");
    EXPECT_EQ(coins(), 450);
    EXPECT_EQ(alertTitle(), "Thanks For Purchasing!");
    ASSERT_EQ(run("tap Okay\nexpect-scene scripts.playMenu"), "");

    // Paid for, then the app dies before the store heard of it: credited once at the next launch.
    ASSERT_EQ(run("goto scripts.themeStore\nwait 300\ntap name:coinText\ntap 100\nwait 50"), "");
    // Confirmed directly and followed by the relaunch with no time advanced in between, so the
    // purchase is paid for but its result never reaches the game.
    services().purchases().buy();
    relaunch();
    boot();
    // Starting the game alone pays nothing yet. Entering the store is what collects unfinished
    // purchases, and then 450 + 100 = 550.
    EXPECT_EQ(coins(), 450);
    toStore();
    engine().advance(100);
    EXPECT_EQ(coins(), 550);
    relaunch();
    boot();
    toStore();
    engine().advance(100);
    EXPECT_EQ(coins(), 550) << "finished: not delivered again";
}

TEST_F(StoreTest, TransactionDeliveredAgainAfterItsCreditPaysNothing) {
    // The ledger of the store stand-in still holds an unfinished purchase whose credit was saved.
    boot();
    plat::Table ledger;
    // The next number is past the 7 already used, so a new purchase could not take the same id.
    ledger.setField("nextTx", 8);
    auto owned = plat::Table::make();
    auto entry = plat::Table::make();
    entry->setField("tx", "tx-7");
    entry->setField("product", services().config().productIds()[0]);
    entry->setField("finished", false);
    owned->append(entry);
    ledger.setField("owned", owned);
    ASSERT_TRUE(services().tableFile().save("purchases.json", ledger));
    // The game's own list says tx-7 has been credited, while the store's file says it is
    // unfinished. This is the state left when the game stops after saving the credit and before
    // finishing the transaction.
    services().store().save(quill::store::kCreditedKey, plat::Value(plat::Table::list({"tx-7"})));
    // Both files are written first and the game restarted afterwards, so it meets them as a new
    // session would.
    relaunch();
    boot();
    logText();
    toStore();
    engine().advance(100);
    EXPECT_EQ(coins(), 100);
    EXPECT_NE(alertTitle(), "Thanks For Purchasing!");
    // Though it pays nothing, the transaction still has to be finished, or it would be delivered
    // at each start. The log gives the number without the "tx-" of the id.
    EXPECT_NE(logText().find("finish tx=7"), std::string::npos);
}

// A credit the records refuse (another writer holds the file while it is saved) is neither kept
// nor finished: the pack comes back at the next start and pays then, once.
TEST_F(StoreTest, ACreditTheRecordsRefuseComesBackAtTheNextStartAndPaysOnce) {
    boot();
    toStore();
    // A purchase that works comes first: it shows the normal path and leaves 200 coins, a balance
    // that differs from a new player's.
    ASSERT_EQ(run("tap name:coinText\ntap 100\nwait 50\ntap Buy\nwait 50\ntap Okay"), "");
    ASSERT_EQ(coins(), 200);
    // The sheet is opened before the file is locked, so the lock meets the credit and nothing
    // earlier.
    ASSERT_EQ(run("tap 750\nwait 50"), "");
    logText();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dataDir() / "records.db").c_str(), &other), SQLITE_OK);
    // Takes SQLite's write lock at once, without writing anything. Until the rollback, the game's
    // own connection can't save.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(run("tap Buy\nwait 50"), "");
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // The live balance has to go back as well as the file. The player is told of a failure, so
    // neither the table nor the banner may show 950.
    EXPECT_EQ(coins(), 200);
    EXPECT_EQ(text("coinText"), "200");
    EXPECT_EQ(alertTitle(), "Purchase Failed!");
    const std::string log = logText();
    // Finishing or consuming would tell the store that the coins were delivered, and the pack
    // could not come back.
    EXPECT_EQ(log.find("finish tx="), std::string::npos) << log;
    EXPECT_EQ(log.find("consume "), std::string::npos) << log;
    // A later save of the balance keeps nothing of the refused credit.
    ASSERT_EQ(run("tap Okay"), "");
    // The lock is gone, so this save succeeds. If the refused 750 were still in the live table, it
    // would be written now and paid a second time at the next start.
    services().store().saveKeys({"themeTable"});

    relaunch();
    boot();
    EXPECT_EQ(coins(), 200);
    toStore();
    engine().advance(100);
    // 200 + 750 = 950: the pack is delivered again on entering the store, and now its credit can
    // be saved.
    EXPECT_EQ(coins(), 950);
    EXPECT_EQ(alertTitle(), "Thanks For Purchasing!");
    relaunch();
    boot();
    toStore();
    engine().advance(100);
    EXPECT_EQ(coins(), 950) << "finished once credited";
}

// One damaged position leaves the ledger of credited purchases at its last writable one; a pack
// bought then still credits, and its coins are there at the next launch.
TEST_F(StoreTest, ALedgerAtItsBoundStillTakesTheNextCredit) {
    auto ledger = plat::Table::list({"tx-900"});
    // Two ids with a wide gap between them. The second sits at the last position that can be
    // stored, so adding one after it would make a list that can't be saved.
    ledger->set(plat::maxJsonPosition, "tx-901");
    services().store().save(quill::store::kCreditedKey, plat::Value(ledger));
    boot();
    toStore();
    ASSERT_EQ(run("tap name:coinText\ntap 750\nwait 50\ntap Buy\nwait 50"), "");
    EXPECT_EQ(alertTitle(), "Thanks For Purchasing!");
    relaunch();
    EXPECT_EQ(coins(), 850);
    std::vector<std::string> ids;
    for (const auto& [i, v] : record(quill::store::kCreditedKey)->entries()) ids.push_back(v.asString());
    // The values are compared in order, whatever their positions: both old ids are kept and the
    // new one comes last. Dropping an old id could let its purchase be paid twice.
    EXPECT_EQ(ids, (std::vector<std::string>{"tx-900", "tx-901", "tx-1"}));
}

// A ledger that reached the stored lists' limit with no gap (tx-1 to tx-10000) refused every save
// of a credit, so the pack it owed came back unpaid at every start. It is paid at the next start,
// once; the ledger keeps only its newest ids, and the next pack bought credits too.
TEST_F(StoreTest, AFullLedgerPaysThePackItOwesAndKeepsOnlyTheNewestIds) {
    auto full = plat::Table::make();
    for (int n = 1; n <= static_cast<int>(plat::maxJsonPosition); ++n) full->append("tx-" + std::to_string(n));
    ASSERT_TRUE(services().store().save(quill::store::kCreditedKey, plat::Value(full)));
    // The store still owes tx-10001, bought and never finished.
    const std::string product = services().config().productIds()[0];
    // The pack's size is looked up from the product, so the sums below hold whichever pack is
    // first in the configuration.
    const int pack = services().config().coinsFor(product);
    plat::Table owed;
    owed.setField("nextTx", 10002);
    auto owned = plat::Table::make();
    auto entry = plat::Table::make();
    entry->setField("tx", "tx-10001");
    entry->setField("product", product);
    entry->setField("finished", false);
    owned->append(entry);
    owed.setField("owned", owned);
    ASSERT_TRUE(services().tableFile().save("purchases.json", owed));
    relaunch();
    // Reads the ledger through the current session's records. It is called after a relaunch, so it
    // sees what was saved.
    auto kept = [&] {
        std::vector<std::string> ids;
        for (const auto& [i, v] : record(quill::store::kCreditedKey)->entries()) ids.push_back(v.asString());
        return ids;
    };
    // The ids from last - kept + 1 up to last. If 3 were kept, last = 10001 would give tx-9999,
    // tx-10000 and tx-10001.
    const auto newest = [](int last) {
        std::vector<std::string> ids;
        for (int n = last - static_cast<int>(quill::store::kCreditedKept) + 1; n <= last; ++n) ids.push_back("tx-" + std::to_string(n));
        return ids;
    };

    boot();
    logText();
    toStore();
    engine().advance(100);
    EXPECT_EQ(alertTitle(), "Thanks For Purchasing!");
    EXPECT_NE(logText().find("finish tx=10001"), std::string::npos);
    relaunch();
    EXPECT_EQ(coins(), 100 + pack);
    // Trimming takes ids from the front. The one just credited must be among those kept, as it is
    // what stops a repeated delivery from paying.
    EXPECT_EQ(kept(), newest(10001));

    boot();
    toStore();
    engine().advance(100);
    EXPECT_EQ(coins(), 100 + pack) << "finished: paid once";
    // The store's next number is 10002, so this purchase moves the kept ids on by one.
    ASSERT_EQ(run("tap name:coinText\ntap 750\nwait 50\ntap Buy\nwait 50"), "");
    EXPECT_EQ(alertTitle(), "Thanks For Purchasing!");
    relaunch();
    EXPECT_EQ(coins(), 100 + pack + 750);
    EXPECT_EQ(kept(), newest(10002));
}

// ---- the video prize ----

class VideoPrizeTest : public StoreTest {
protected:
    // Opens the COINS overlay and plays the free row's video to its reward.
    void watchVideo() {
        ASSERT_EQ(run("tap name:coinText\nexpect FREE\ntap Video Reward\nexpect Loading.\nexpect Please Wait"), "");
        // The video's own length plus 600 ms for it to load and for the reward to arrive.
        engine().advance(services().ads().settings().videoMs + 600);
        // The spin is owed as soon as the reward arrives, before the video is closed. The tap on
        // Close then uncovers it.
        ASSERT_TRUE(store().isSpinOpen());
        ASSERT_EQ(run("tap Close\nwait 50\nexpect SPIN!"), "");
    }
    // Spins, and returns the prize: credited and saved the moment the spin stops, before "CLOSE".
    int spinToStop() {
        const int before = coins();
        // The second tap lands on the button while it spins and must do nothing, neither start
        // another spin nor pay.
        EXPECT_EQ(run("tap SPIN!\nwait 100\nexpect Spinning!\ntap Spinning!"), "");
        // Steps of 100 ms, up to four seconds, end at the first change of the balance. This
        // catches the moment of payment to within one step. If nothing is paid, the function
        // returns 0.
        for (int t = 0; t < 40 && coins() == before; ++t) engine().advance(100);
        EXPECT_EQ(run("expect Spinning!\nexpect-not CLOSE"), "");
        // The file already has the prize while the button still says Spinning!, so a kill at this
        // point loses nothing.
        EXPECT_EQ(static_cast<int>(services().store().table("themeTable")->num(1)), coins());
        EXPECT_EQ(run("wait 400\nexpect CLOSE"), "");
        return coins() - before;
    }
};

TEST_F(VideoPrizeTest, PrizeIsPaidOnceADayAndSurvivesAKillBeforeClose) {
    startTime = "2024-03-05T10:00:00";
    boot();
    toStore();
    watchVideo();
    // The key is year, day, month, each padded: 5 March 2024 gives 2024 05 03.
    EXPECT_EQ(services().store().get("rewardGot").asString(), "20240503");
    const int prize = spinToStop();
    EXPECT_TRUE(prize == 10 || prize == 15 || prize == 25) << prize;
    // The lit row is the one paid.
    int lit = 0;
    for (int r = 1; r <= 3; ++r)
        if (gametest::shownTag(driver(), "prizeLayer" + std::to_string(r), "lit") == "1") lit = r;
    // Stops here if no row is lit, because lit - 1 would otherwise become a huge unsigned index.
    ASSERT_GT(lit, 0);
    EXPECT_EQ(quill::store::prizeRows()[std::size_t(lit - 1)].coins, prize);

    relaunch();  // killed before "CLOSE"
    boot();
    EXPECT_EQ(coins(), 100 + prize);
    toStore();
    // The clock starts at the same date again after the relaunch, so the saved day still matches
    // and the row stays used.
    ASSERT_EQ(run("tap name:coinText\nexpect Check Again Tomorrow!\nexpect Redeemed\ntap Redeemed"), "");
    EXPECT_EQ(alertTitle(), "Already Redeemed!");
    EXPECT_FALSE(store().isSpinOpen());
}

// The video's reward owes a spin and marks the day's video used. Stopped between any two of the
// file's statements, a relaunch finds both or neither: never a spin owed with the video still free.
TEST_F(VideoPrizeTest, RewardKilledBetweenItsWritesOwesOnePrizeOrNone) {
    // Each round stops one statement later than the last, so all the points between two writes are
    // tried in turn. The loop ends with the first round that runs to completion.
    for (int stopAt = 1;; ++stopAt) {
        SCOPED_TRACE("stopped before statement " + std::to_string(stopAt));
        // The first function brings the game to the waiting video, and the second plays the
        // reward, which is the part to be cut off.
        const ChildEnd end = playStoppedAt(
            stopAt,
            [this] {
                boot();
                toStore();
                ASSERT_EQ(run("tap name:coinText\nexpect FREE\ntap Video Reward"), "");
            },
            [this] { engine().advance(services().ads().settings().videoMs + 600); });
        ASSERT_NE(end, ChildEnd::Failed) << "the store did not play the video";
        // The file is opened directly, without the game, which might repair or complete the state
        // on starting.
        plat::KeyValueStore stored(dataDir() / "records.db");
        const bool owed = stored.has(quill::store::kPendingSpinKey);
        const bool dayUsed = !stored.get("rewardGot").asString().empty();
        EXPECT_EQ(owed, dayUsed);
        if (end == ChildEnd::Finished) {
            EXPECT_TRUE(owed && dayUsed) << "an uninterrupted reward owes its spin";
            break;
        }
        // An upper bound, so that a reward that never completes ends the test instead of looping
        // forever.
        ASSERT_LT(stopAt, 200);
    }
}

TEST_F(VideoPrizeTest, SpinPaidForButNeverSpunComesBackAtTheNextVisit) {
    boot();
    toStore();
    watchVideo();
    relaunch();  // killed before "SPIN!"
    boot();
    EXPECT_EQ(coins(), 100);
    toStore();
    // The saved debt opens the spin on entering the store, with no tap on the video row and no
    // second video.
    ASSERT_TRUE(store().isSpinOpen());
    const int prize = spinToStop();
    EXPECT_TRUE(prize == 10 || prize == 15 || prize == 25) << prize;
    // A further visit must not find the debt again: it has to be cleared together with the
    // payment.
    ASSERT_EQ(run("tap CLOSE\ntap name:backButton\nwait 300\ngoto scripts.themeStore\nwait 300"), "");
    EXPECT_FALSE(store().isSpinOpen()) << "paid once";
    EXPECT_EQ(coins(), 100 + prize);
}

TEST_F(VideoPrizeTest, CloseShowsTheBalanceAndGreysTheRow) {
    boot();
    toStore();
    watchVideo();
    // The spin takes the place of the overlay's rows, so the video can't be started again while a
    // prize is pending.
    ASSERT_EQ(run("expect-not Video Reward"), "");
    const int prize = spinToStop();
    ASSERT_EQ(run("tap CLOSE\nwait 50\nexpect ???\nexpect Video Reward\nexpect Redeemed"), "");
    EXPECT_FALSE(store().isSpinOpen());
    EXPECT_EQ(coins(), 100 + prize) << "CLOSE pays nothing more";
    ASSERT_EQ(run("tap name:closeCoins"), "");
    // The banner under the overlay must show the new balance too, though the prize was paid while
    // it was covered.
    EXPECT_EQ(text("coinText"), std::to_string(100 + prize));
    ASSERT_EQ(run("tap name:coinText\nexpect Check Again Tomorrow!"), "");
}

TEST_F(VideoPrizeTest, OneVisitAcrossMidnightPaysOnce) {
    startTime = "2024-03-05T23:59:00";
    boot();
    toStore();
    // 61 seconds after 23:59:00 is 00:00:01 on the next day, with the store still open from the
    // day before.
    engine().advance(61000);  // now the 6th
    watchVideo();
    // The day is taken when the reward arrives, not when the store was entered: 6 March gives 2024
    // 06 03.
    EXPECT_EQ(services().store().get("rewardGot").asString(), "20240603");
    spinToStop();
    ASSERT_EQ(run("tap CLOSE\ntap Video Reward"), "");
    EXPECT_EQ(alertTitle(), "Already Redeemed!");
}

TEST_F(VideoPrizeTest, OpeningTheShopStoresAnEmptyPrizeDayWhenThereIsNone) {
    boot();
    // An empty value in place of a day. Opening the overlay must turn it into an empty string,
    // which counts as no prize yet.
    services().store().save("rewardGot", plat::Value());
    toStore();
    ASSERT_EQ(run("tap name:coinText\nexpect FREE"), "");
    EXPECT_TRUE(services().store().get("rewardGot").isString());
    EXPECT_EQ(services().store().get("rewardGot").asString(), "");
}

TEST_F(VideoPrizeTest, DatesThatShareAnUnpaddedKeyAreDifferentDays) {
    // 11 January and 1 November wrote the same old key; a prize on one leaves the other free.
    startTime = "2024-11-01T10:00:00";
    boot();
    // Padded, 11 January gives 20241101 and 1 November gives 20240111. Without padding both came
    // out as 2024111, and the second date would have found its prize already taken.
    services().store().save("rewardGot", plat::Value(rec::dayKey(2024, 1, 11)));
    toStore();
    ASSERT_EQ(run("tap name:coinText\nexpect FREE\nexpect-not Redeemed"), "");
    services().store().save("rewardGot", plat::Value(rec::legacyDayKey(2024, 11, 1)));
    // The overlay is closed and opened again so that it reads the stored day anew. The old key for
    // today has seven digits, the new one eight, so they can't be equal.
    ASSERT_EQ(run("tap name:closeCoins\ntap name:coinText\nexpect FREE"), "") << "an old unpadded key never matches";
}

TEST_F(VideoPrizeTest, BackWhileWaitingForAVideoShowsNoVideoLater) {
    boot();
    // Set before the store is entered, so that no video can be ready by the time the row is
    // tapped.
    services().ads().settings().failLoads = true;
    toStore();
    // The dots step every 100 ms from one to three and start again with one, which shows that the
    // row is still waiting.
    ASSERT_EQ(run("tap name:coinText\ntap Video Reward\nwait 100\nexpect Loading..\nwait 100\nexpect Loading...\nwait 100"
                  "\nexpect Loading."),
              "");
    ASSERT_EQ(run("tap name:closeCoins\ntap name:backButton\nwait 300\nexpect-scene scripts.playMenu"), "");
    services().ads().settings().failLoads = false;
    services().ads().load("rewardedVideo");
    // A video can load now, and there are two seconds for it to appear. A wait that outlived the
    // store would put it over the play menu.
    engine().advance(2000);
    EXPECT_FALSE(services().ads().isFullScreenShown());
}

// ---- screenshots ----

class StoreShots : public StoreTest, public ::testing::WithParamInterface<std::tuple<std::string, bool>> {};

// Plays one long visit for each screen size, by day and by night. The pictures follow one another
// without a restart, so each step relies on the state left by the one before.
TEST_P(StoreShots, EveryTabPageAndOverlay) {
    const auto& [device, night] = GetParam();
    // The device and the settings have to be in place before boot(), which lays out the first
    // screen.
    deviceName = device;
    services().store().save("settingsTable", plat::Value(plat::Table::list({night, true, true})));
    boot();
    const std::string suffix = device + (night ? "-night" : "-day");
    // The suffix keeps the four runs apart, for example themes1-android-540x960-day.
    auto shot = [&](const std::string& name) { lookShot(name + "-" + suffix); };
    setCoins(1000);
    toStore();
    shot("themes1");
    ASSERT_EQ(swipe(-300), "");
    shot("themes2");
    ASSERT_EQ(swipe(-300), "");
    shot("themes3");
    ASSERT_EQ(run("tap name:theme:Halloween"), "");
    shot("themePage");
    // The first tap buys the theme out of the 1000 coins, the second activates it, so the pictures
    // that follow are in its colours.
    ASSERT_EQ(run("tap name:themeAction\ntap name:themeAction"), "");
    shot("themePageActive");
    ASSERT_EQ(run("tap name:closeThemePage"), "");
    shot("themes3Halloween");
    ASSERT_EQ(run("tap Avatars"), "");
    shot("avatars");
    ASSERT_EQ(run("tap name:pack:People"), "");
    shot("packPage");
    ASSERT_EQ(run("tap name:closePackPage\ntap name:coinText"), "");
    shot("coins");
    ASSERT_EQ(run("tap Video Reward"), "");
    engine().advance(services().ads().settings().videoMs + 600);
    ASSERT_EQ(run("tap Close\nwait 50"), "");
    shot("spin");
    ASSERT_EQ(run("tap SPIN!\nwait 1000"), "");
    shot("spinning");
    // By now the spin has had three seconds, enough to stop and show its CLOSE button.
    ASSERT_EQ(run("wait 2000\ntap CLOSE"), "");
    shot("coinsRedeemed");
}

// Two screen sizes, each by day and by night, make four runs.
INSTANTIATE_TEST_SUITE_P(Sizes, StoreShots,
                         ::testing::Combine(::testing::Values("android-540x960", "android-1080x1920"),
                                            ::testing::Bool()));

} // namespace
