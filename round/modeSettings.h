#pragma once
// What makes one game screen out of the word round. The rules are plain data
// the round switches on; what a mode does beyond them (its statistics,
// achievements and goal events at the end) comes in through the hooks.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene.h"
#include "sceneNames.h"
#include "screen.h"

namespace qround {

class RoundContext;
class RoundLook;
class WordBoard;

// Where targets come from.
enum class WordSource {
    GameDictionary,  // "gameDictionary.txt", read at every load
    BuiltinList,     // a fresh copy of the built-in 200 words at every build
    ObscureList,     // "crossMatches/obscureChallengeList.txt"
    Custom,          // the scene fills the pool itself (`fillPool`)
};

// How the next target is chosen.
enum class DrawRule {
    UniformPool,     // one at a time, uniform over the pool, engine generator
    PreDrawnSeeded,  // `preDrawCount` positions drawn up front by the seeded generator, next unsolved wrapping
};

// How the ten tiles are shuffled at each deal.
enum class ShuffleSeed {
    Clock,        // the engine generator reseeded from the clock in seconds
    DateProduct,  // reseeded with the UTC date's product seed, taken once at load: one permutation a day
    Fixed,        // reseeded with `fixedShuffleSeed()` before every shuffle
    Generator,    // the screen's seeded generator (`WordRound::seeded`), never reseeded
};

// Blanks per target: a count drawn uniformly from `counts`, then a layout drawn uniformly from that
// count's row of `layouts` (0-based positions); a pre-draw draws no count when `counts` has one
// entry. An empty `layouts` uses the round's own table
// (`blankLayouts`): 2 and 3 blanks as the main modes deal them, 4 blanks that never show letter 4,
// and the one 5-blank form.
struct BlankRule {
    std::vector<int> counts{2, 3};
    std::map<int, std::vector<std::vector<std::size_t>>> layouts;  // by count; others use the round's table
};

enum class AcceptRule {
    ValidWord,   // the target, an undealt pool word, or a word of "fiveWordList.txt"; all solve
    TargetOnly,  // only the target solves
};

// What a guess is, once judged. A refused guess is a real word the run does not take.
enum class Verdict { Solved, Wrong, Refused };
struct Judgement {
    Verdict verdict = Verdict::Wrong;
    std::string message;  // the help line for a refusal ("" = none)
    bool sound = true;    // a refusal plays the wrong sound unless false
};

// What only some screens change in the word row (round/wordRow.h), the round's own board.
struct RowOptions {
    bool tilesAllDrawn = false;         // no target letters among the tiles: ten drawn, at least one a vowel
    bool judgesTarget = false;          // the mode's judge sees the target too (a rule that may refuse it)
    bool countsOtherValidWords = true;  // an accepted word other than the target counts in "not the target"
    bool showsSolvingWord = false;      // a pre-drawn word's results row becomes the word that solved it
    bool listsSolvedWords = false;      // the results list the solving words as solved (repeats too), not the targets
};

struct ClockRule {
    int start = 20;          // `totTime` at the build (and at each word when resetEachWord)
    int step = -1;           // change per tick: -1 counts down, +1 counts up
    bool resetEachWord = true;
    // Seconds added (or taken, when negative) by an accepted word, a wrong word and a skip. The
    // clock line shows the change at the next tick.
    int onAccept = 0, onReject = 0, onSkip = 0;
    bool resetOnAccept = false;  // an accepted word sets the clock back to `start` at once
    bool floorAtZero = false;    // nothing takes the clock below 0
};

enum class ScoreRule {
    SecondsLeft,  // a solve adds what is left on the clock
    WordsSolved,  // the score is the words solved, set at the end
    None,         // nothing scored while playing (Daily Play scores its time at the end)
};

enum class SkipCost {
    Free,         // the next target at once
    BreaksHeart,  // as Free, and a heart breaks while one is whole (none left: the skip stops)
};

// What the skip control does.
struct SkipRule {
    SkipCost cost = SkipCost::Free;
    bool shown = true;                // false: no skip control at all
    bool click = true;                // the click of a skip
    std::string message = "Skip!";    // the help line of a skip
    bool tilesLater = false;          // the next target's tiles come 100 ms later instead of at once
};

// What the X does besides ending the game.
struct XRule {
    bool click = true;        // the click of the X
    bool clearsPause = true;  // sets `universalPause` false before the end
};

struct LivesRule {
    int hearts = 0;     // 0: no hearts
    int mendAfter = 5;  // accepted words in a row that mend the last broken heart
    bool missResetsCount = true;       // a rejected word restarts the count towards a mend
    bool countsWithoutHearts = false;  // the count and its "on fire" message also without hearts
};

// When a game ends: any of the set conditions. The clock, hearts and words are looked at on each
// tick; "all solved" when the next word is sought.
struct EndRule {
    bool clockZero = false;  // a tick that brings the clock to exactly 0
    bool clockOut = false;   // a tick with the clock at or below 0
    bool heartsGone = false; // a tick with every heart broken
    bool allSolved = false;  // nothing left to deal: every pre-drawn position solved
    int wordsToWin = 0;      // a tick with at least this many words solved (0 = never)
};

// What stands behind the round, and how the theme colours it. Theme 8's space picture shows behind
// every round; the colouring tints a picture, it does not replace it.
enum class Backdrop {
    HolidayPictures,  // the holiday pictures of themes 13 to 18 too, drawn as they are (tag "backgroundR")
    ThemeColour,      // no holiday pictures: the theme's background colour under every theme (tag "background")
    TintedHolidays,   // the holiday pictures too, tinted with the theme's background colour (tag "background")
};

struct ExitButton {
    std::string label = "Menu";
    std::string scene = quill::scene::kPlayMenu;
    eng::Effect effect = eng::Effect::Fade;
};

// Coins the results pay. `creditFirst`: credit the record before the banner counts
// (the banner then counts from `oldTotal`, which the mode captured earlier). `credited`: the mode
// has already credited and saved them (with its end); the banner only counts them from `oldTotal`.
struct CoinAward {
    int coins = 0;
    double oldTotal = 0;
    bool creditFirst = false;
    bool credited = false;
};

// How the results overlay is dressed. The defaults are the main modes'; the lean screens have a
// black backdrop, no title banner, the tester bar and the same rows on every screen size.
struct ResultsStyle {
    bool titleBanner = true;
    bool themed = true;       // theme and night colours; false keeps the default day colours
    bool promoBanner = true;  // the cross-promotion banner on the preview and the pages
    bool testerBar = false;   // a dark green bar along the bottom, 1/12 of the screen high
    int previewRows = 0;      // rows of the preview (0: 5 on iPad-class screens, 6 elsewhere)
    int rowsPerPage = 0;      // rows of an expanded page (0: 9 on iPad-class screens, 12 elsewhere)
    // With no "Play Again" the exit stands alone in the middle; false keeps it on the right.
    bool exitAloneInMiddle = true;
    std::string attemptsText;  // shown in the Attempts column in place of the counts ("" = counts)
};

// Everything one game screen sets, grouped by the part of the round it configures. The options
// that only one screen changes live with that part: the row's in `row`, the skip's in `skipRule`,
// the themed look's in its `ThemedOptions`, the results' in `results`.
struct ModeSettings {
    // ---- words and board: where the targets come from, how they are drawn, dealt and judged
    WordSource wordSource = WordSource::GameDictionary;
    // WordSource::Custom: fills the pool at every build.
    std::function<std::vector<std::string>(RoundContext&)> fillPool;
    DrawRule drawRule = DrawRule::UniformPool;
    std::size_t preDrawCount = 25;  // PreDrawnSeeded: the positions drawn up front
    // PreDrawnSeeded: after the last position the first unsolved one comes round again; else the
    // positions are dealt once, in draw order, and a game past the last one has nothing to deal.
    bool preDrawWraps = true;
    // PreDrawnSeeded: the seeded generator starts from the clock at every load (else the scene seeds it).
    bool seedFromClock = false;
    // A pre-draw that found fewer than `preDrawCount` words: the game does not start; the hook says
    // so and leaves (default: the game ends the normal way with what was drawn).
    std::function<void(RoundContext&, std::size_t drawn)> tooFewWords;
    // UniformPool: a skip with one word or none left, or a deal with none left, refills the pool from
    // the word source first, so the run never runs dry.
    bool refillsPool = false;
    ShuffleSeed shuffleSeed = ShuffleSeed::Clock;     // how the bank is shuffled at each deal
    std::function<std::uint64_t()> fixedShuffleSeed;  // ShuffleSeed::Fixed: the seed of every shuffle
    BlankRule blankRule;                              // blanks per target and their layouts
    AcceptRule acceptRule = AcceptRule::ValidWord;    // which full rows solve the target
    // Judges a guess that is not the target itself (default: the accept rule).
    std::function<Judgement(RoundContext&, const std::string& guess)> judge;
    RowOptions row;  // what only some screens change in the word row
    // A board of the screen's own in place of the word row (made at every build; null = the row).
    std::function<std::unique_ptr<WordBoard>()> board;

    // ---- clock and score
    ClockRule clockRule;
    ScoreRule scoreRule = ScoreRule::SecondsLeft;
    // The build lays the screen out but neither deals nor starts the clock; the screen starts the
    // play itself (`RoundContext::beginPlay`).
    bool deferredStart = false;
    bool watchesPause = false;  // the invitation pause (`universalPause`) holds the round's steps

    // ---- skip, hearts and the end
    SkipRule skipRule;
    LivesRule livesRule;
    EndRule endRule{.clockZero = true};
    XRule xRule;           // what the X does besides ending the game
    bool endSound = true;  // the completed sound when the game stops; false leaves it to the ending

    // ---- look: what the screen wears around the board, its lines and the help line's messages
    // What the screen wears (default: the themed look).
    std::function<std::unique_ptr<RoundLook>()> look;
    // The image-set table the screen picks from at load.
    quill::ProfileTable profileTable = quill::ProfileTable::Standard;
    std::string title;        // the title banner's and the results' title
    std::string bannerTitle;  // the title banner's text; "" = `title`
    Backdrop backdrop = Backdrop::HolidayPictures;  // what stands behind the themed round
    bool showsScoreLine = true;  // the score line among the info lines
    int wordsOutOf = 0;          // the words line: "Words: n", or "Words: n/<wordsOutOf>" when above 0
    bool quiet = false;          // no sound at all and no help line
    bool wrongSound = true;      // the wrong sound of a rejected word
    std::vector<std::string> praise;         // the help line after a solve, one at random
    std::vector<std::string> rejection;      // the help line after a wrong word, one at random
    std::string rejectionSuffix;             // appended to every rejection ("" = none)
    std::string onFire = "You're On Fire!";  // a mend count reached with no heart to mend
    std::string newLife = "New Life!";       // a mend count reached that mends a heart

    // ---- results
    ResultsStyle results;  // how the overlay is dressed
    ExitButton exitButton;
    bool showPlayAgain = true;
    std::string replayName;  // what "Play Again" puts in `lastScreen`
    bool pacesAds = true;    // opening the results may show an interstitial
    bool loadsAds = true;    // the load starts the ad network and loads an interstitial
    // The coins the results pay (default: none and no banner).
    std::function<std::optional<CoinAward>(RoundContext&)> coinRule;

    // ---- records and hooks. Unset hooks do nothing (or the default named).
    // A round that keeps no records reads and writes none: no statistics, achievements, goal events
    // or coins, and the settings are not read again (night mode stays as the last screen left it).
    bool keepsRecords = true;
    std::string screenTag;    // `currentScreen` while the screen is shown
    std::string leaderboard;  // board key submitted at the end ("" = none)
    // Achievement slots the accept step earns (0 = none).
    std::size_t firstAttemptSlot = 0;  // a word solved at its first judged guess
    std::size_t lateSolveSlot = 10;    // a word solved at its sixth judged guess or later
    // Whether an accepted word sends the letter goal events (default: yes).
    std::function<bool(RoundContext&)> sendsLetterGoals;
    // Every clock tick, before the clock moves.
    std::function<void(RoundContext&)> beforeTick;
    // A solve, before the round moves on.
    std::function<void(RoundContext&)> solved;
    // The next word after a solve, before the clock is reset and the word dealt.
    std::function<void(RoundContext&)> beforeNextWord;
    // At a clock or hearts end, before the end of the game (not at the X).
    std::function<void(RoundContext&)> clockEndEvents;
    // The standard end: the value submitted to `leaderboard` (default: `currentScore`).
    std::function<double(RoundContext&)> leaderboardValue;
    // The standard end: goal events before the statistics change.
    std::function<void(RoundContext&)> endGoalEvents;
    // The standard end: statistics and achievements, changed in the live records (the round saves them).
    std::function<void(RoundContext&)> endRecords;
    // Replaces the standard end after the completed sound (Daily Play's end step).
    std::function<void(RoundContext&)> customEnd;
};

// The whole part of 10 words / 12, at most 10 (Time Attack and 3 Strikes).
int coinsForWords(int numWords);

} // namespace qround
