#pragma once
// Every scene's name. These are the game's own strings: the records, the relay and the scripted
// driver's `goto` and `expect-scene` know the scenes by them, so a value never changes. They live in
// the shell so that the round can name the scenes it leaves for.
namespace quill::scene {

inline constexpr char kStartScreen[] = "scripts.startScreen";
inline constexpr char kTransitionScreen[] = "scripts.transitionScreen";
inline constexpr char kMainMenu[] = "scripts.mainMenu";
inline constexpr char kPlayMenu[] = "scripts.playMenu";
inline constexpr char kOptions[] = "scripts.options";
inline constexpr char kStatScreen[] = "scripts.statScreen";
inline constexpr char kTutorial[] = "scripts.tutorial";
inline constexpr char kThemeStore[] = "scripts.themeStore";
inline constexpr char kTimeAttack[] = "scripts.timeAttack";
inline constexpr char kThreeStrikes[] = "scripts.threeStrikes";
inline constexpr char kDailyPlay[] = "scripts.dailyPlay";
inline constexpr char kChallengesMenu[] = "scripts.challengeRuns.challengesMenu";
inline constexpr char kHell[] = "scripts.challengeRuns.destruction";
inline constexpr char kObscure[] = "scripts.challengeRuns.obscure";
inline constexpr char kEnigma[] = "scripts.challengeRuns.enigma";
inline constexpr char kCombo[] = "scripts.challengeRuns.combination";
inline constexpr char kCrossWord[] = "scripts.challengeRuns.crossWord";
inline constexpr char kSandBox[] = "scripts.challengeRuns.freestyle";
inline constexpr char kQuickPlay[] = "scripts.quickPlay";
inline constexpr char kFastForward[] = "scripts.challengeRuns.tournament10";
inline constexpr char kOneWayRoad[] = "scripts.challengeRuns.oneWayRoad";
inline constexpr char kMatchHost[] = "scripts.multiplayerGameP1";
inline constexpr char kMatchGuest[] = "scripts.multiplayerGameP2";

// `lastPage` and `lastScreen` name a screen to return to by its scene name without this prefix
// ("mainMenu", "challengeRuns.challengesMenu").
inline constexpr char kPagePrefix[] = "scripts.";

} // namespace quill::scene
