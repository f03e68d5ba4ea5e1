#pragma once
// The word round: a five-letter target with two or three letters blanked, ten
// tiles in a bank, a clock, a skip and an X. Every game screen owns one and
// configures it with its ModeSettings. All timers and tweens come from the
// scene's scheduler, so leaving the scene cancels them; the end of a game
// cancels them itself so nothing deals or repaints under the results.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/scheduler.h"
#include "main.h"
#include "platform/value.h"
#include "records/dayKey.h"
#include "round/modeSettings.h"
#include "round/roundContext.h"
#include "round/roundLook.h"
#include "round/roundState.h"
#include "screen.h"
#include "round/seededRandom.h"
#include "round/wordLists.h"
#include "round/tileCell.h"
#include "round/wordBoard.h"

namespace qround {

using quill::DeviceProfile;
using quill::ScreenGeometry;
using quill::ScreenLayout;
using quill::iconPath;
using quill::letterTilePath;

class ResultsOverlay;
class CoinBanner;
class Hearts;

class WordRound {
public:
    WordRound(quill::GameScene& scene, ModeSettings settings);
    ~WordRound();
    WordRound(const WordRound&) = delete;
    WordRound& operator=(const WordRound&) = delete;

    // Load-time set-up, at every entry of the screen.
    void load();
    // The builder: lays out the screen, deals the first target and starts the clock.
    void build(eng::Group& view);

    // --- the round's operations ---
    void startGame();
    void decideChoice(int num);
    void putBackLetters(int num);
    void checkWin();
    void giveItBack();
    void showHelp(const std::string& text);
    void nextRound();
    void skipWord();
    void updateGame();
    std::string formatTime() const;
    void goHome();
    void killClock();
    void nightMode();
    void destroyLetters();
    void makeLetters();
    // A deferred start: deals the first target and starts the clock.
    void beginPlay();
    bool hasBegun() const { return begun_; }
    // Shows the clock, words and score lines as the state has them.
    void showLines();

    // --- helpers the modes' hooks use ---
    quill::App& app() { return scene_.app(); }
    quill::Globals& g() { return scene_.g(); }
    const ModeSettings& settings() const { return settings_; }
    // New settings for the next build (a screen whose rules are known only when it is entered).
    void reconfigure(ModeSettings settings) { settings_ = std::move(settings); }
    plat::Table& statTable() { return *statTable_; }
    plat::Table& themeTable() { return *themeTable_; }
    void markAch(std::size_t slot);  // "UnlockMe" in the live table, not saved
    void saveRecord(const char* key);
    // Submits `value` to the board `key` through the game service of the target store.
    void submitScore(const std::string& key, double value);
    // The target store: "google", "amazon" or anything else (Game Center).
    std::string targetStore() const;
    // Removes the tiles and opens the results with their coins and interstitial, as the standard
    // end does, but without its goal events and records (for an end step of a mode's own).
    void openResults();
    // Every dealt target had at most one judged guess (positions never shown count 0).
    bool allAtMostOneGuess() const;
    // The end rule's goal reached: enough words solved, or every pre-drawn position solved.
    bool won() const;
    // Daily Play's day key and the seeded generator, set by the scene at load.
    void seedWith(std::int64_t seed) { seeded = SeededGenerator(seed); }
    bool hasEnded() const { return state_.ended; }
    eng::Group& group() { return *view_; }
    eng::Scheduler& sched() { return scene_.sched(); }
    const ScreenLayout& layout() const { return scene_.app().screen(); }
    // Takes the bank tiles out of play.
    void freezeTiles();
    // Stops the round's steps and their pause watch (leaving the results).
    void stopSteps();

    // Where bank tile `num` (1-10) rests.
    eng::Point bankPlace(int num) const;
    // "fiveWordList.txt": the words any guess may be.
    const WordList& dictionary() const { return dictTable; }
    // What the screen wears, and the objects of it a screen may move or hide (after the first build).
    const RoundLook& look() const { return *look_; }
    const LookObjects& lookObjects() const { return lookObjects_; }
    // The board's own objects a screen may hide: the row of cells and the outlines over them.
    const std::shared_ptr<eng::Group>& boardRow() const { return wordRow; }
    const std::vector<eng::ObjPtr>& boardOutlines() const { return outlines_; }

    // The game's state, read-only outside the round; hooks change it through their context.
    const RoundState& state() const { return state_; }
    std::optional<SeededGenerator> seeded;  // kept across builds: the scene seeds it at load

private:
    // --- timers ---
    // The round's steps run on a scheduler of their own, so the invitation pause holds them all at
    // once and the end of a game cancels them all at once; the night repaint stays on the scene's.
    eng::Handle gameTimer;    // every second: the clock tick (`updateGame`)
    eng::Handle ayeTimer;     // a second after a solve: on to the next word (`nextRound`)
    eng::Handle giveTimer;    // a second after a miss: the tiles go home (`giveItBack`)
    eng::Handle changeTimer;  // a second after a miss: the guess buffer shows the pattern again
    eng::Handle mlTimer;      // 100 ms after a next word dealt without tiles: its tiles (`makeLetters`)
    eng::Handle nightTimer;   // 100 ms after a next word: the night colours once more, on the scene's scheduler

    // --- display objects ---
    std::array<std::shared_ptr<eng::Image>, 10> letterObjs;
    std::array<std::shared_ptr<eng::Circle>, 10> letterObjsBacking;
    std::array<float, 10> letterLocationsX{}, letterLocationsY{};
    std::shared_ptr<eng::Group> wordRow;  // the board's cells; tags "target" and "pattern" name the words for tests
    std::vector<TileCell> cells_;  // the board's cells on show, in the set's order
    std::vector<eng::ObjPtr> outlines_;  // the permanent outlines over the cells
    // The look's objects the round writes to or takes taps from.
    std::shared_ptr<eng::Text> clockText, wordsText, scoreText, helpText, titleText, wordDisplay;
    eng::ObjPtr xButton, skipButton;
    std::unique_ptr<RoundLook> look_;
    LookObjects lookObjects_;

    WordList dictTable;      // "fiveWordList.txt", upper case
    WordList gameDictTable;  // "gameDictionary.txt", lower case

    void resetGame();
    void takeLook(const LookObjects& look);
    void startSteps();
    void dealTarget(bool tilesNow);
    void showBoard();
    std::vector<std::string> sourceWords();  // a fresh copy of the targets of the word source
    void refillPool();
    void resetWordState();
    void applySolve(int attempts);
    void applyMiss(const Judgement& judged);
    std::string solveMessage();
    // Refills a pool with `refillAt` words or fewer (where the mode refills); false when nothing
    // is left to deal, and the game has ended.
    bool roomForNext(std::size_t refillAt);
    // What the next word gives a solve: the mode's hook and the clock's reset.
    void creditNextWord();
    // On to the next word after a solve or a skip: the old tiles go, the next set is dealt, and
    // its tiles come at once or 100 ms later.
    void advanceWord(bool tilesLater);
    void shuffleTiles(std::string& letters);
    void playClick();
    void playCorrect();
    void playWrong();
    std::string pick(const std::vector<std::string>& list);
    void cancelPendingSteps();
    void standardEnd();
    void resultsScreen();
    void payCoins(const CoinAward& award);
    std::vector<eng::ObjPtr> themeList() const;
    std::vector<eng::ObjPtr> boardObjects() const;  // results title, tiles, board cells
    void applyTheme();
    void setWordsLine();
    void setClockLine();
    void floorClock();

    quill::GameScene& scene_;
    ModeSettings settings_;
    eng::Group* view_ = nullptr;
    bool begun_ = false;
    plat::TablePtr statTable_, achTable_, themeTable_, settingsTable_;
    RoundState state_;
    eng::Scheduler steps_;
    eng::Handle stepper_;
    std::unique_ptr<WordBoard> board_;  // the word row unless the screen brings its own
    BoardSet set_;
    std::uint64_t dateSeed_ = 0;  // ShuffleSeed::DateProduct, from the load
    bool abandoned_ = false;      // the game never started (a pre-draw too short)
    RoundContext context_{*this, state_};
    std::unique_ptr<ResultsOverlay> results_;
    std::shared_ptr<eng::Group> resultsAhead_;  // the results' fixed parts, made ready ahead
    std::unique_ptr<CoinBanner> banner_;
    std::unique_ptr<Hearts> hearts_;
};

// The interstitial pacing of a game end: `draw` is 1..100, `counter` the shared `numCanAdPlay`.
// After an ad three ends pass without one; then 70 in 100 show one, and the third miss in a row
// always does. Returns whether this end shows one, and moves the counter on.
bool paceInterstitial(int draw, int& counter);

// The day helpers live with the other day keys; the round's screens name them from here.
using rec::get_days_in_month;
using rec::isNextDay;
inline std::string dayKeyFromDate(const quill::MyDate& d) { return rec::dayKeyFromDate(d.year, d.month, d.day); }

} // namespace qround
