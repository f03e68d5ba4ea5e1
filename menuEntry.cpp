/*
 * Runs the work that menus need done before they build: it resets shared values in Globals,
 * mirrors stored settings into flags, marks achievements and hands the screen a MenuEntryState.
 * The main and play menus share one long path, settings and statistics a shorter one, while the
 * tutorial and challenges entries assemble their own from the same helpers. Where both run,
 * resetHandOver has to come before readSettingsFlags, because it overwrites the three flags that
 * the settings then fill. Achievement marks go into the table before it is saved.
 */
#include "menuEntry.h"

#include "platform/services.h"
#include "records/dayKey.h"
#include "records/records.h"

namespace quill {
namespace {

void startAmazonService(App& app) {
    app.g.testAmazon = app.services().system().targetStore() == "amazon";
    // GameCircle: leaderboards and achievements on, saved-game sync off (our service has none).
    if (app.g.testAmazon) app.services().gameService().init();
}

// Returns from the store earn their achievement; true when the rule applied.
bool storeExit(App& app, plat::Table& achs, const std::string& backTo) {
    if (app.g.lastScreen != "themeStore" || app.g.hasBought) return false;
    rec::setUnlockMe(achs, rec::ach::backFromStore);
    // Moving lastScreen on keeps the rule from firing again at the next entry, which no longer
    // finds "themeStore" there.
    app.g.lastScreen = backTo;
    return true;
}

MyDate dateOf(const eng::DateTime& d) { return {std::to_string(d.year), App::formatNumber(d.month), App::formatNumber(d.day)}; }

MenuEntryState menuEntry(App& app, bool mainMenu) {
    Globals& g = app.g;
    rec::Records& r = app.records();
    plat::Services& s = app.services();
    MenuEntryState st;
    if (mainMenu) {
        g.geo.screenYNotch = s.system().safeAreaY();
        g.currentScreen = "mainMenu";
        g.changeAvi = false;
    } else {
        g.currentScreen = "playMenu";
    }
    st.variant = serviceVariantFor(s.system().targetStore());
    resetHandOver(g);
    s.audio().loadSound(kClickSound);
    if (mainMenu) s.audio().loadSound(kCompletedSound);
    st.loggedIntoGC = r.loggedIn();
    if (mainMenu) r.ensureRewardGot();
    plat::TablePtr stats = r.statTable(rec::stats::menuFillLength);
    if (!mainMenu) {
        st.lastSavedRandomSeed = r.savedRandomSeed();
        const eng::DateTime d = app.engine().clock().local();
        st.tempString = rec::dayKey(d.year, d.month, d.day);
    }
    r.read(rec::keys::settingsTable);
    st.achs = r.achTable(mainMenu ? rec::ach::createdLength : rec::ach::menuCreatedLength);
    if (mainMenu) r.seedBestStreak();
    // Both achievement passes write into st.achs, so they stand before the save of achTable below.
    // The streak rule is limited to the main menu, the entry that also seeds the best streak.
    applyStatAchievements(*st.achs, *stats, mainMenu);
    storeExit(app, *st.achs, mainMenu ? "mainMenu" : "playMenu");
    r.read(rec::keys::myScreenShots);
    r.save(rec::keys::achTable);
    r.save(rec::keys::statTable);
    readSettingsFlags(app);
    // Has to follow readSettingsFlags: resetHandOver set isMusicOn to true, so testing it earlier
    // would leave the music playing for a player who turned it off.
    if (!g.isMusicOn && g.music) g.music->stop();
    startAmazonService(app);
    resetMatch(g);
    // The two menus can hold different days: at 23:30 on the 4th in a UTC-5 zone, the main menu
    // stores the 5th and the play menu the 4th, in line with its tempString.
    g.myDate = dateOf(mainMenu ? app.engine().clock().utc() : app.engine().clock().local());
    g.isNotched = false;
    return st;
}

MenuEntryState settingsLikeEntry(App& app, const std::string& backTo) {
    Globals& g = app.g;
    MenuEntryState st;
    st.variant = serviceVariantFor(app.services().system().targetStore());
    resetHandOver(g);
    resetMatch(g);
    readSettingsFlags(app);
    st.achs = app.records().achTable(rec::ach::menuCreatedLength);
    if (storeExit(app, *st.achs, backTo)) app.records().save(rec::keys::achTable);
    st.loggedIntoGC = app.records().loggedIn();
    startAmazonService(app);
    g.myDate = {};
    return st;
}

} // namespace

ServiceVariant serviceVariantFor(const std::string& targetStore) {
    if (targetStore == "google") return ServiceVariant::GooglePlay;
    if (targetStore == "amazon") return ServiceVariant::GameCircle;
    return ServiceVariant::GameCenter;
}

void resetHandOver(Globals& g) {
    g.rSeed = 0;
    g.myName.clear();
    g.theirName.clear();
    g.universalPause = false;
    g.isNightMode = false;
    g.isSoundFxOn = true;
    g.isMusicOn = true;
}

// Clears myPlayerId too, so menuEntryChallenges, which keeps that id, resets its match fields
// itself. A match field added here needs a decision there as well.
void resetMatch(Globals& g) {
    g.numMode = 5;
    g.matchId.reset();
    g.isHost = 0;
    g.isGuest = 0;
    g.myPlayerId.reset();
    g.otherPlayerId.reset();
}

void readSettingsFlags(App& app) {
    plat::TablePtr settings = app.records().read(rec::keys::settingsTable);
    app.g.isNightMode = settings->flag(rec::settings::nightMode, false);
    app.g.isSoundFxOn = settings->flag(rec::settings::soundFx, true);
    app.g.isMusicOn = settings->flag(rec::settings::music, true);
}

// The tests are independent and inclusive, so one pass can mark several achievements, and a failed
// test leaves an earlier mark alone.
void applyStatAchievements(plat::Table& achs, const plat::Table& stats, bool withStreak) {
    auto e = [&](std::size_t i) { return rec::statEntry(stats, i); };
    namespace st = rec::stats;
    if (withStreak && (e(st::numdailyRet) >= 30 || e(st::bestDailyStreak) >= 30)) rec::setUnlockMe(achs, rec::ach::dailyStreak30);
    if (e(st::nUmtime) >= 10) rec::setUnlockMe(achs, rec::ach::timeAttack10Games);
    // Three counters are added: 40, 35 and 25 give exactly 100 and mark it, while a sum of 99 does
    // not.
    if (e(st::NumDaily) + e(st::nUmtime) + e(st::num3strikes) >= 100) rec::setUnlockMe(achs, rec::ach::hundredGames);
    if (e(st::num3strikes) >= 15) rec::setUnlockMe(achs, rec::ach::threeStrikes15Games);
    if (e(st::timescore) >= 200) rec::setUnlockMe(achs, rec::ach::timeAttack200Points);
    if (e(st::num3steikesBroken) >= 5) rec::setUnlockMe(achs, rec::ach::threeStrikes5Broken);
    if (e(st::numNotRightClose) >= 100) rec::setUnlockMe(achs, rec::ach::notTheTarget100);
}

MenuEntryState menuEntryMain(App& app) { return menuEntry(app, true); }
MenuEntryState menuEntryPlayMenu(App& app) { return menuEntry(app, false); }
MenuEntryState menuEntryOptions(App& app) { return settingsLikeEntry(app, "options"); }

MenuEntryState menuEntryStatScreen(App& app, const std::string& returnTo) {
    app.records().read(rec::keys::avatarTable);
    return settingsLikeEntry(app, returnTo);
}

// Leaves the match values, myDate, lastScreen and testAmazon as they were, and makes no save call
// itself.
MenuEntryState menuEntryTutorial(App& app) {
    MenuEntryState st;
    st.variant = serviceVariantFor(app.services().system().targetStore());
    resetHandOver(app.g);
    readSettingsFlags(app);
    st.loggedIntoGC = app.records().loggedIn();
    st.achs = app.records().achTable(rec::ach::createdLength);
    return st;
}

// Does not call resetHandOver, so rSeed and both names survive. achs stays unset and loggedIntoGC
// keeps its false default, so neither tells the menu anything about the player.
MenuEntryState menuEntryChallenges(App& app) {
    Globals& g = app.g;
    MenuEntryState st;
    g.currentScreen = "challenges";
    st.variant = serviceVariantFor(app.services().system().targetStore());
    g.universalPause = false;
    readSettingsFlags(app);
    app.services().audio().loadSound(kClickSound);
    startAmazonService(app);
    // The hand-over of a match; the local player's own id stays, it is no match value.
    g.numMode = 5;
    g.matchId.reset();
    g.isHost = 0;
    g.isGuest = 0;
    g.otherPlayerId.reset();
    g.myDate = {};
    return st;
}

} // namespace quill
