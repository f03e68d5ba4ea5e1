#pragma once
// The menu entry step: what the menus do at load, before they build. Records brought up to date,
// the statistic achievements, the return-from-store achievement, the shared hand-over values reset,
// the settings mirrored into the flags, the music silenced when off, the date set.
// The main menu and the play menu run the whole step; the other screens run their part of it.
#include <optional>
#include <string>

#include "main.h"
#include "platform/value.h"

namespace quill {

// Which game service a build talks to, by its target store.
enum class ServiceVariant { GooglePlay, GameCircle, GameCenter };
ServiceVariant serviceVariantFor(const std::string& targetStore);

// What the step leaves in the menu for its build.
struct MenuEntryState {
    plat::TablePtr achs;       // the menu's holder of achTable, rules applied
    int numSocialTaps = 0;     // social-link taps of this visit
    bool loggedIntoGC = false; // the menu's copy of loggedInVar
    ServiceVariant variant = ServiceVariant::GooglePlay;
    std::optional<std::string> lastSavedRandomSeed; // play menu: savedRandomSeed as stored
    std::string tempString;                         // play menu: today's local day key
};

inline constexpr char kClickSound[] = "soundFx/Button 5.mp3";
inline constexpr char kCompletedSound[] = "soundFx/Event 3.mp3";

MenuEntryState menuEntryMain(App& app);
MenuEntryState menuEntryPlayMenu(App& app);
// Settings: its return from the store sets `lastScreen` "options" and saves at once.
MenuEntryState menuEntryOptions(App& app);
// Statistics: as Settings plus the avatar default, except that a return from the store puts back
// `returnTo` (the screen that opened the statistics) so Back still leads there.
MenuEntryState menuEntryStatScreen(App& app, const std::string& returnTo);
MenuEntryState menuEntryTutorial(App& app);
// Challenges menu: its share of the step. No statistics, achievements or store-exit rule, the music
// left alone, the two-player values reset, the date emptied.
MenuEntryState menuEntryChallenges(App& app);

// The pieces, for screens that run them on their own.
void resetHandOver(Globals& g);         // rSeed, names, universalPause, the flags false/true/true
void resetMatch(Globals& g);            // numMode 5, no match, no roles, no player ids
void readSettingsFlags(App& app);       // the flags from settingsTable (created when absent)
// Marks every statistic achievement whose test holds; the streak rule only when `withStreak`.
void applyStatAchievements(plat::Table& achs, const plat::Table& stats, bool withStreak);

} // namespace quill
