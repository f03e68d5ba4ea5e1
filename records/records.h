#pragma once
// The persisted records: their keys, creation defaults, fill-up rules and the
// readers' defaults. Every scene goes through here so the rules are applied
// the same way everywhere. The tables returned are the store's live objects:
// change them in place, then save the whole record.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kvStore.h"
#include "platform/value.h"

namespace rec {

// Record keys.
namespace keys {
inline constexpr char statTable[] = "statTable";
inline constexpr char achTable[] = "achTable";
inline constexpr char themeTable[] = "themeTable";
inline constexpr char avatarTable[] = "avatarTable";
inline constexpr char settingsTable[] = "settingsTable";
inline constexpr char goalSaveTable[] = "goalSaveTable";
inline constexpr char operativeLetters[] = "operativeLetters";
inline constexpr char myScreenShots[] = "myScreenShots";
inline constexpr char savedRandomSeed[] = "savedRandomSeed";  // string: day key of the last finished Daily Play
inline constexpr char rewardGot[] = "rewardGot";              // string: padded day key of the last video prize
inline constexpr char loggedInVar[] = "loggedInVar";          // boolean: game-service sign-in
}

// statTable entries. The names are the entries' labels; labels that start
// with a digit are spelt with "three" ("3strikesscore" -> threeStrikesscore).
namespace stats {
inline constexpr std::size_t NumDaily = 1;              // Daily Plays ended
inline constexpr std::size_t nUmtime = 2;               // Time Attack games ended
inline constexpr std::size_t num3strikes = 3;           // 3 Strikes games ended
inline constexpr std::size_t dailyscore = 4;            // best Daily Play time in ms, lower is better, 0 = none
inline constexpr std::size_t timescore = 5;             // Time Attack high score
inline constexpr std::size_t threeStrikesscore = 6;     // "3strikesscore": 3 Strikes high score (words)
inline constexpr std::size_t numdailyRet = 7;           // current daily streak
inline constexpr std::size_t num3steikesBroken = 8;     // 3 Strikes games with no word solved
inline constexpr std::size_t numNotRightClose = 9;      // valid words that were not the target
inline constexpr std::size_t dailyTot = 10;             // summed times (ms) of first-of-day complete Daily Plays
inline constexpr std::size_t timeTot = 11;              // summed Time Attack scores
inline constexpr std::size_t threeStrikesTot = 12;      // "3StrikesTot": summed 3 Strikes scores
inline constexpr std::size_t dailyNumSince = 13;        // Daily Plays ended (divisor of the daily average)
inline constexpr std::size_t timeNumSince = 14;         // Time Attack games in timeTot
inline constexpr std::size_t threeStrikesNumSince = 15; // "3StrikesNumSince": 3 Strikes games in threeStrikesTot
inline constexpr std::size_t obscureCompl = 16;         // challenge completed flags, 0 or 1
inline constexpr std::size_t freestyleCompl = 17;       // SandBox
inline constexpr std::size_t crosswordCompl = 18;
inline constexpr std::size_t hellCompl = 19;
inline constexpr std::size_t enigmaCompl = 20;
inline constexpr std::size_t comboCompl = 21;
inline constexpr std::size_t bestDailyStreak = 22;      // no label; never decreases
// Complete first-of-day Daily Plays summed into dailyTot: the divisor of the daily average,
// so replays and abandoned plays do not drag the average down.
inline constexpr std::size_t dailySummedPlays = 23;

inline constexpr std::size_t createdLength = 9;    // a new record: nine zeros
inline constexpr std::size_t menuFillLength = 15;  // what every reader but the statistics screen fills up to
inline constexpr std::size_t statScreenFillLength = 21;
// Completion flag of challenge c, 1 = Obscure ... 6 = Combo.
constexpr std::size_t challengeFlag(std::size_t c) { return obscureCompl - 1 + c; }
}

// achTable slots, in the order of the game service's achievement list.
namespace ach {
inline constexpr std::size_t tutorialFromSettings = 1;
inline constexpr std::size_t dailyFirstAttempt = 2;
inline constexpr std::size_t nightModeTapped = 3;
inline constexpr std::size_t dailyStreak30 = 4;
inline constexpr std::size_t secondSocialTap = 5;
inline constexpr std::size_t timeAttack10Games = 6;
inline constexpr std::size_t notTheTarget100 = 7;
inline constexpr std::size_t dailyUnder300s = 8;
inline constexpr std::size_t oneAttemptGame = 9;
inline constexpr std::size_t moreThanFiveAttempts = 10;
inline constexpr std::size_t themeActivated = 11;
inline constexpr std::size_t expandResults = 12;
inline constexpr std::size_t backFromStore = 13;
inline constexpr std::size_t playAgain = 14;
inline constexpr std::size_t twentySkips = 15;
inline constexpr std::size_t threeStrikes15Games = 16;
inline constexpr std::size_t threeStrikes5Broken = 17;
inline constexpr std::size_t hundredGames = 18;
inline constexpr std::size_t timeAttack200Points = 19;
inline constexpr std::size_t threeStrikesNoHeartLost = 20;
inline constexpr std::size_t obscureCompleted = 21;
inline constexpr std::size_t sandBoxCompleted = 22;
inline constexpr std::size_t crossWordCompleted = 23;
inline constexpr std::size_t hellCompleted = 24;
inline constexpr std::size_t enigmaCompleted = 25;
inline constexpr std::size_t comboCompleted = 26;
inline constexpr std::size_t count = 26;

inline constexpr char incomplete[] = "incomplete";
inline constexpr char unlockMe[] = "UnlockMe";  // earned, to report
inline constexpr char complete[] = "Complete";  // reported

inline constexpr std::size_t createdLength = 15;      // most scenes
inline constexpr std::size_t menuCreatedLength = 20;  // play menu, Settings, statistics, store
inline constexpr std::size_t runCreatedLength = 26;   // the challenge runs
}

// themeTable, avatarTable, settingsTable and goalSaveTable entries.
namespace theme {
inline constexpr std::size_t coins = 1;
inline constexpr std::size_t active = 2;  // 0 (default look) to 18
inline constexpr int count = 18;
constexpr std::size_t ownedEntry(int n) { return static_cast<std::size_t>(2 + n); }
}
namespace avatar {
inline constexpr std::size_t active = 1;  // image name, "default" for the default picture
inline constexpr int packCount = 6;
constexpr std::size_t packEntry(int p) { return static_cast<std::size_t>(1 + p); }
}
namespace settings {
inline constexpr std::size_t nightMode = 1;
inline constexpr std::size_t soundFx = 2;
inline constexpr std::size_t music = 3;
}
namespace goals {
inline constexpr std::size_t dayKey = 1;       // the number 0 until the first draw
inline constexpr std::size_t daysAllMet = 2;
inline constexpr std::size_t todayAllMet = 3;  // 1 or 0
constexpr std::size_t kindEntry(int s) { return static_cast<std::size_t>(3 + s); }      // goal s = 1..3
constexpr std::size_t targetEntry(int s) { return static_cast<std::size_t>(6 + s); }
constexpr std::size_t progressEntry(int s) { return static_cast<std::size_t>(9 + s); }
inline constexpr std::size_t levels = 13;  // list of 14 counters, one per goal kind
inline constexpr int kindCount = 14;
}
namespace letters {
inline constexpr std::size_t front = 1;      // letter of the "letterFront" goal or ""
inline constexpr std::size_t back = 2;       // letter of the "letterBack" goal or ""
inline constexpr std::size_t secretsFound = 3;
inline constexpr std::size_t announced = 4;
}

// Readers' defaults for absent (or wrongly typed) entries.
inline double statEntry(const plat::Table& stats, std::size_t i) { return stats.num(i, 0); }
// The divisor of the Daily Play average: the summed-plays entry, or for a record made before that
// entry existed, the count its sums allow: no more plays than ended (entry 13), and no more than
// the summed times hold at the best time each (each summed time is at least the best), at least 1.
double dailySummedPlays(const plat::Table& stats);
inline std::string achStatus(const plat::Table& achs, std::size_t slot) { return achs.str(slot, ach::incomplete); }
inline bool themeOwned(const plat::Table& themes, int n) { return themes.flag(theme::ownedEntry(n), false); }
inline bool packOwned(const plat::Table& avatars, int p) { return avatars.flag(avatar::packEntry(p), false); }
// The active theme; anything but a whole number from 0 to 18 counts as 0, so
// a damaged record cannot index past the palettes.
int activeTheme(const plat::Table& themes);
// Marks `slot` earned in the list without saving (the menu entry step saves
// once after all of its rules).
inline void setUnlockMe(plat::Table& achs, std::size_t slot) { achs.set(slot, ach::unlockMe); }

class Records {
public:
    // Checks the stored records' entries at once (see checkEntries).
    explicit Records(plat::KeyValueStore& store);

    // A record entry of the wrong type (a text coin balance) is removed, so every reader takes
    // its default for it, and the record saved; the stored original is kept in the store's
    // damaged table with one log line per record. Whole records of the wrong type are
    // set aside when read. Returns the keys that had such entries.
    std::vector<std::string> checkEntries();

    // A fresh copy of the creation default of a table record; null for a key
    // without one (the single values).
    static plat::TablePtr defaultTable(std::string_view key);

    // The live record under `key`. When it is absent, or stored as something
    // other than a table, it is created with its default and saved. Null only
    // for a key without a default that holds no table.
    plat::TablePtr read(std::string_view key);
    // The live record without creating anything; null when absent.
    plat::TablePtr peek(std::string_view key) const { return store_.table(key); }
    bool exists(std::string_view key) const { return store_.has(key); }

    // achTable, created with `createLength` "incomplete" slots when absent.
    plat::TablePtr achTable(std::size_t createLength = ach::createdLength);
    // statTable with every absent (or non-number) entry 1..fillTo set to 0,
    // and the summed-plays count derived once for an old record with summed
    // times but no count (see dailySummedPlays), then saved.
    plat::TablePtr statTable(std::size_t fillTo);
    // Sets the best streak from the current one when it is absent, and saves.
    // True when it did.
    bool seedBestStreak();
    // Sets `slot` to "UnlockMe" (also over "Complete") and saves the list.
    void markAchievement(std::size_t slot);

    // Saves the whole live record.
    bool save(std::string_view key);
    // Saves `table` under `key`; it becomes the live record.
    bool save(std::string_view key, plat::TablePtr table);

    // Single values. Wrongly typed stored values read as their defaults.
    std::string rewardGot() const;  // "" when absent
    void ensureRewardGot();         // saves "" when absent
    bool setRewardGot(const std::string& dayKey);
    bool loggedIn() const;          // false when absent
    bool setLoggedIn(bool on);
    std::optional<std::string> savedRandomSeed() const;
    bool setSavedRandomSeed(const std::string& dayKey);

    plat::KeyValueStore& store() { return store_; }

private:
    plat::KeyValueStore& store_;
};

} // namespace rec
