// The main modes played through the driver as a player would: tiles tapped into
// the blanks, words accepted and rejected, skips, hearts, the clock running
// out, the results and their pages, and the records a game leaves behind.

#include "platform/kvStore.h"
#include "roundFixture.h"

namespace {

using qround::WordRound;
using roundtest::RoundGame;

// Plays one solve, one miss and one skip, then lets the clock run out. The points follow the
// seconds left: three seconds pass before the solve, 20 - 3 = 17, and that 17 has to turn up again
// in the score line, the leaderboard call and the statistics.
TEST_F(RoundGame, TimeAttackPlaysToTheClockAndRecordsTheGame) {
    open("scripts.timeAttack");
    EXPECT_EQ(run("expect Time: 0:20\nexpect Words: 0\nexpect Score: 0\nexpect Letter  Bank"), "");
    ASSERT_EQ(run("wait 3000"), "");
    solve();
    const std::string praise = help();
    EXPECT_NE(praise.find(" 17pts"), std::string::npos) << praise;
    EXPECT_EQ(run("expect Words: 1"), "");
    // The next word is dealt about 1100 ms after a solve, so 1200 ms brings the new word and its
    // fresh clock, but not yet a full second off that clock.
    ASSERT_EQ(run("wait 1200"), "");
    EXPECT_EQ(run("expect Score: 17\nexpect Time: 0:20"), "") << "the clock goes back to 20 at the next word";
    ASSERT_TRUE(guessWrong());
    const std::string rejection = help();
    EXPECT_TRUE(rejection == "Nope!" || rejection == "Try Again!" || rejection == "Not Quite!" || rejection == "Keep Trying!")
        << rejection;
    {
        // The pair is copied out, since the map is a temporary that dies at the end of this
        // statement. The map holds the tiles that still listen, so this one is not part of the
        // guess; the guess has to leave at least one for begin() to be read.
        const auto [num, letter] = *freeTiles().begin();
        ASSERT_EQ(run("tap name:tile" + std::to_string(num) + "\nwait 600"), "");
        ASSERT_TRUE(driver().findName("tile" + std::to_string(num)));
        EXPECT_FLOAT_EQ(driver().findName("tile" + std::to_string(num))->y, round().bankPlace(num).y)
            << "a tile tapped while the guess is judged stays in the bank";
        EXPECT_EQ(round().state().word.myActives, 0);
    }
    ASSERT_EQ(run("wait 1600"), "");
    EXPECT_EQ(freeTiles().size(), 10u) << "the tiles come home and listen again";
    ASSERT_EQ(run("tap name:skipButton\nexpect Skip!"), "");
    EXPECT_EQ(round().state().numSkips, 1);
    EXPECT_EQ(round().state().allWordsTable.size(), 3u);
    EXPECT_EQ(round().state().attemptTable[1], 1) << "the skipped word keeps its judged guess";
    logLines();
    ASSERT_EQ(run("wait 20000"), "");
    EXPECT_TRUE(round().hasEnded());
    EXPECT_EQ(run("expect Play Again\nexpect Menu\nexpect Okay"), "");
    const auto lines = logLines();
    EXPECT_TRUE(logged(lines, "leaderboard google.board.tournament 17")) << "submitted to the google board";
    EXPECT_EQ(stat(rec::stats::nUmtime), 1);
    EXPECT_EQ(stat(rec::stats::timeNumSince), 1);
    EXPECT_EQ(stat(rec::stats::timescore), 17);
    EXPECT_EQ(stat(rec::stats::timeTot), 17);
    EXPECT_EQ(record("themeTable")->num(1), 100) << "one word pays no coins";
    EXPECT_EQ(g().numCanAdPlay, 0) << "the first results show no ad";
    lookShot("ta-results");
    ASSERT_EQ(run("tap Okay\nexpect-not Okay"), "");
    EXPECT_EQ(run("tap name:xButton\nexpect Play Again"), "") << "the X is dead under the results";
    ASSERT_EQ(run("tap Play Again\nwait 800"), "");
    EXPECT_EQ(ach(rec::ach::playAgain), "UnlockMe");
    EXPECT_EQ(g().lastScreen, "else");
    EXPECT_EQ(engine().scenes().current(), "scripts.timeAttack");
    EXPECT_EQ(run("expect Time: 0:20\nexpect Words: 0"), "") << "a replay starts afresh";
    EXPECT_EQ(round().state().allWordsTable.size(), 1u);
}

// Sets the end of the clock against a pending next word. After 19 of the 20 seconds the solve asks
// for the next word about 1100 ms later, but the clock reaches zero within 1000 ms, so the end
// comes first and has to drop that step. One second left also means one point.
TEST_F(RoundGame, ClockRunningOutMidStepLeavesNoTilesAndDealsNothing) {
    open("scripts.timeAttack");
    ASSERT_EQ(run("wait 19000"), "");
    solve();  // accepted with one second left; the tick ends the game before the next word
    ASSERT_EQ(run("wait 1500"), "");
    EXPECT_TRUE(round().hasEnded());
    EXPECT_EQ(round().state().numWords, 1);
    EXPECT_EQ(round().state().allWordsTable.size(), 1u) << "no target dealt after the end";
    EXPECT_EQ(tileCount(), 0);
    EXPECT_EQ(stat(rec::stats::timescore), 1);
    lookShot("ta-clock-out");
}

// Skips twice inside the wait that follows a judged guess, first after a miss and then after a
// solve. Both times a delayed step still belongs to the old word while the skip deals the new one
// at once, so a step left running would act on the new word's tiles.
TEST_F(RoundGame, SkipInTheSecondAfterAGuessCancelsItsPendingSteps) {
    open("scripts.timeAttack");
    ASSERT_TRUE(guessWrong());
    ASSERT_EQ(run("wait 400\ntap name:skipButton\nwait 1500"), "");
    EXPECT_EQ(round().state().allWordsTable.size(), 2u);
    // guessBuffer departs from tempNewString while letters lie in the blanks and equals it again
    // once the guess is taken back, so equality means the new word stands with its blanks open.
    EXPECT_EQ(round().state().word.guessBuffer, round().state().word.tempNewString) << "the old word's restore did not touch the new one";
    EXPECT_EQ(freeTiles().size(), 10u);
    solve();
    ASSERT_EQ(run("wait 300\ntap name:skipButton\nwait 1500"), "");
    // Two words before and one dealt by the skip: 2 + 1 = 3. Had the solve's own step run as well,
    // there would be four.
    EXPECT_EQ(round().state().allWordsTable.size(), 3u) << "the accepted word's next-word step was cancelled";
    EXPECT_EQ(tileCount(), 10);
    for (const auto& [num, letter] : freeTiles()) {
        auto t = driver().findName("tile" + std::to_string(num));
        ASSERT_TRUE(t) << "tile " << num;
        EXPECT_FLOAT_EQ(t->x, round().bankPlace(num).x);
        EXPECT_FLOAT_EQ(t->y, round().bankPlace(num).y);
    }
    lookShot("ta-skip-after-guess");
}

// numLives counts upward from 1 as hearts are lost: the miss makes it 2, the skip 3, the second
// miss 4, and at 4 all three hearts are broken. The end is left to the clock's tick, so for a
// moment the hearts are gone and the game still runs.
TEST_F(RoundGame, ThreeStrikesHeartsBreakAndTheGameEndsAtTheNextTick) {
    open("scripts.threeStrikes");
    EXPECT_EQ(run("expect Time: 2:00\nexpect Words: 0\nexpect-not Score: 0"), "");
    ASSERT_TRUE(guessWrong());
    EXPECT_NE(help().find(" Life Lost"), std::string::npos) << help();
    EXPECT_EQ(round().state().numLives, 2);
    EXPECT_TRUE(driver().findName("brokenHeart1"));
    ASSERT_EQ(run("wait 1600\ntap name:skipButton"), "");
    EXPECT_EQ(round().state().numLives, 3);
    ASSERT_TRUE(guessWrong());
    EXPECT_EQ(round().state().numLives, 4);
    ASSERT_EQ(run("wait 600"), "");
    EXPECT_FALSE(round().hasEnded()) << "the hearts end the game at the next tick";
    // A placed tile lies at half the screen's height. The comparison is exact, so a tile still on
    // its way is not counted. tile() turns the 0-based index into the 1-based name.
    int inBlanks = 0;
    for (int i = 0; i < 10; ++i)
        if (tile(size_t(i)) && tile(size_t(i))->y == engine().height() / 2.f) ++inBlanks;
    EXPECT_EQ(inBlanks, int(round().state().word.locationTable.size())) << "with every heart broken the tiles stay in the blanks";
    // The waits add up to 1600 + 600 + 400 = 2600 ms, on top of the 600 ms in open(). The third
    // tick falls into the last 400 ms, so the clock stops at 120 - 3 = 117 seconds, which is 1:57.
    ASSERT_EQ(run("wait 400"), "");
    EXPECT_TRUE(round().hasEnded());
    EXPECT_EQ(run("expect Time: 1:57"), "");
    EXPECT_EQ(stat(rec::stats::num3strikes), 1);
    EXPECT_EQ(stat(rec::stats::threeStrikesNumSince), 1);
    EXPECT_EQ(stat(rec::stats::num3steikesBroken), 1);
    EXPECT_TRUE(logged(logLines(), "leaderboard google.board.threeStrikes 0"));
    ASSERT_EQ(run("wait 700\ntap Okay\ntap Menu\nwait 600\nexpect-scene scripts.playMenu"), "");
}

// Five solves mend one heart, and a skip between them does not undo the count: after four solves
// the skip takes numLives from 1 to 2, then the fifth solve takes it back to 1 and sets numCorrect
// to 0 again.
TEST_F(RoundGame, ThreeStrikesFifthWordMendsTheHeartASkipBroke) {
    open("scripts.threeStrikes");
    for (int i = 0; i < 4; ++i) {
        solve();
        ASSERT_EQ(run("wait 1200"), "");
    }
    ASSERT_EQ(run("tap name:skipButton"), "");
    EXPECT_EQ(round().state().numLives, 2);
    solve();
    EXPECT_EQ(help(), "New Life!");
    EXPECT_EQ(round().state().numLives, 1);
    EXPECT_EQ(round().state().numCorrect, 0);
}

// One word is dealt at the start and twelve skips deal twelve more, 13 in all, one more than a
// page holds. A skip deals at once, so the taps need no wait between them.
TEST_F(RoundGame, ResultsPagesHoldTwelveRowsAndPageOnePerTurn) {
    open("scripts.timeAttack");
    for (int i = 0; i < 12; ++i) ASSERT_EQ(run("tap name:skipButton"), "");  // 13 targets dealt
    ASSERT_EQ(run("tap name:xButton\nwait 3000\ntap Okay\ntap Expand Results"), "");
    EXPECT_EQ(ach(rec::ach::expandResults), "UnlockMe");
    EXPECT_EQ(run("expect-not Previous Page\nexpect Next Page"), "");
    const std::string thirteenth = round().state().allWordsTable[12];
    std::string shown = thirteenth;
    // The result rows show the word with a capital first letter, so "apple" is looked for as
    // "Apple". The sum relies on the word beginning with a lower-case letter.
    shown[0] = char(shown[0] - 'a' + 'A');
    EXPECT_EQ(run("expect-not " + shown), "") << "row 13 waits on page 2";
    lookShot("ta-pages");
    ASSERT_EQ(run("tap Next Page\nwait 1100\nexpect " + shown + "\nexpect Previous Page\nexpect-not Next Page"), "");
    ASSERT_EQ(run("tap Shrink Results\nwait 700\nexpect Expand Results\ntap Menu\nwait 600\nexpect-scene scripts.playMenu"), "");
}

// Plays the same date twice. The seed is made from the date: the fixture's "2024", "05", "03" is
// saved as 20240305, the third part before the second. The second game therefore has to draw the
// same 25 words in the same order.
TEST_F(RoundGame, DailyPlayDealsTheSameWordsOnTwoRunsAndCountsTheDayOnce) {
    open("scripts.dailyPlay");
    EXPECT_EQ(run("expect Daily\nexpect Time: 0:00\nexpect Words: 0/25"), "");
    const auto words = round().state().allWordsTable;
    ASSERT_EQ(words.size(), 25u);
    // Sorted, so that the test compares which ten letters are in the bank and not the order in
    // which they lie.
    std::string firstTiles = round().state().word.playLetters;
    std::sort(firstTiles.begin(), firstTiles.end());
    solve();
    ASSERT_EQ(run("wait 1200\nexpect Words: 1/25\ntap name:xButton\nwait 3000"), "");
    EXPECT_EQ(app().records().savedRandomSeed().value_or(""), "20240305");
    EXPECT_EQ(stat(rec::stats::NumDaily), 1);
    EXPECT_EQ(stat(rec::stats::numdailyRet), 1) << "a new player's first Daily Play starts the streak";
    EXPECT_EQ(ach(rec::ach::dailyFirstAttempt), "UnlockMe");
    EXPECT_EQ(record("themeTable")->num(1), 100) << "an unfinished day pays nothing";
    ASSERT_EQ(run("tap Play Again\nwait 800\nexpect-scene scripts.dailyPlay"), "");
    EXPECT_EQ(round().state().allWordsTable, words);
    std::string again = round().state().word.playLetters;
    std::sort(again.begin(), again.end());
    EXPECT_EQ(again, firstTiles) << "the first word's ten letters repeat";
}

TEST_F(RoundGame, DailyPlayFinishedInTheFirstPlayPaysAndSubmitsTheTime) {
    open("scripts.dailyPlay");
    ASSERT_EQ(run("wait 5000"), "");
    for (int i = 0; i < 25; ++i) {
        solve();
        ASSERT_EQ(run("wait 1200"), "");
    }
    EXPECT_TRUE(round().hasEnded());
    const double ms = double(round().state().totTime) * 1000;
    EXPECT_EQ(stat(rec::stats::dailyscore), ms);
    EXPECT_EQ(stat(rec::stats::dailyTot), ms);
    EXPECT_EQ(stat(23), 1) << "one play summed into the daily total";
    EXPECT_EQ(ach(rec::ach::dailyUnder300s), "UnlockMe");
    EXPECT_TRUE(logged(logLines(), "leaderboard google.board.daily " + std::to_string(int64_t(ms))));
    EXPECT_EQ(record("themeTable")->num(1), 120) << "a counted complete day pays 20 coins";
}

// A long session in one process where nothing reads the call log (a game in a window): the log
// stays bounded instead of growing by every game's calls.
TEST_F(RoundGame, CallLogStaysBoundedOverManyGames) {
    mute = false;  // every sound is a logged call, as in a window
    open("scripts.dailyPlay");
    const auto& log = services().log();
    int games = 0;
    // Calls kept plus calls dropped is the number made so far. The loop goes 200 past the limit,
    // so that the log has to drop some. The cap of 2000 games ends it if the games log too little,
    // and the check after the loop then fails.
    while (log.calls().size() + log.dropped() < plat::CallLog::maxCalls + 200 && games < 2000) {
        ASSERT_EQ(run("wait 1000\ntap name:xButton\nwait 1000"), "");
        if (services().ads().isFullScreenShown()) {  // the paced interstitial, closed once it may be
            ASSERT_EQ(run("wait 3000"), "");
            services().ads().closeFullScreen();
        }
        ASSERT_EQ(run("tap Play Again\nwait 800\nexpect-scene scripts.dailyPlay"), "");
        ++games;
        ASSERT_LE(log.calls().size(), plat::CallLog::maxCalls) << "after " << games << " games";
    }
    EXPECT_GE(log.calls().size() + log.dropped(), plat::CallLog::maxCalls + 200) << "the games made too few calls in " << games;
    const auto lines = logLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().rfind("# ", 0), 0u) << "the driver says calls were dropped";
    // The one line beyond the limit is the "# " line about the dropped calls.
    EXPECT_LE(lines.size(), plat::CallLog::maxCalls + 1);
}

// A statistics record from before the summed-plays entry (one complete 2:00 day, one abandoned):
// the count is derived once from what it holds, so the next complete day averages with it.
TEST_F(RoundGame, DailyPlayAverageOfAnOldRecordCountsOnFromItsDerivedPlays) {
    // Written straight to the store before open(), so that the game's first read meets the record
    // as an earlier run left it. It holds two plays but one finished time, 120000 ms.
    auto old = plat::Table::list({2, 0, 0, 120000, 0, 0, 0, 0, 0, 120000, 0, 0, 2, 0, 0});
    services().store().save(rec::keys::statTable, plat::Value(old));
    // An earlier day than the fixture's 20240305, so today's play still counts.
    services().store().save(rec::keys::savedRandomSeed, plat::Value("20240105"));
    open("scripts.dailyPlay");
    EXPECT_EQ(stat(rec::stats::dailySummedPlays), 1) << "derived at the first read";
    ASSERT_EQ(run("wait 5000"), "");
    for (int i = 0; i < 25; ++i) {
        solve();
        ASSERT_EQ(run("wait 1200"), "");
    }
    ASSERT_TRUE(round().hasEnded());
    const double ms = double(round().state().totTime) * 1000;
    // The average is taken over the two finished plays and not over the three started. If this
    // play took 30000 ms, the total would be 150000 and the average 150000 / 2 = 75000.
    EXPECT_EQ(stat(rec::stats::dailyTot), 120000 + ms);
    EXPECT_EQ(stat(rec::stats::dailySummedPlays), 2) << "the old play and this one";
    EXPECT_EQ(stat(rec::stats::dailyNumSince), 3);
}

// The end of a Daily Play changes the day played, the coins, the statistics and the achievements.
// Stopped between any two of the file's statements during the last word and the end, a relaunch
// finds either the day not yet played (so a replay pays) or all of it saved: never the day marked
// done with nothing paid.
TEST_F(RoundGame, DailyPlayEndKilledBetweenItsWritesLosesNothing) {
    const std::filesystem::path db = dataDir() / "records.db";
    // The number of statements is not written down anywhere: stopAt goes up by one until a child
    // gets through without being stopped, which tells that there is no further statement to stop
    // at.
    for (int stopAt = 1;; ++stopAt) {
        SCOPED_TRACE("stopped before statement " + std::to_string(stopAt));
        const ChildEnd end = playStoppedAt(
            stopAt,
            [this] {
                open("scripts.dailyPlay");
                run("wait 5000");
                for (int i = 0; i < 24; ++i) {
                    solve();
                    run("wait 1200");
                }
            },
            [this] {
                solve();
                run("wait 1200");
                EXPECT_TRUE(round().hasEnded());
            });
        ASSERT_NE(end, ChildEnd::Failed) << "the game did not play to its end";

        // Opened afresh after the child has ended, so it reads what reached the file and nothing
        // held in the game's memory. It goes out of scope at the end of the pass, before the next
        // child plays.
        plat::KeyValueStore store(db);
        auto stats = store.table(rec::keys::statTable);
        auto themes = store.table(rec::keys::themeTable);
        ASSERT_TRUE(stats && themes);
        const bool dayDone = store.get(rec::keys::savedRandomSeed) == plat::Value("20240305");
        if (dayDone) {
            EXPECT_EQ(themes->num(rec::theme::coins), 120) << "the day is marked done: its 20 coins are paid";
            EXPECT_EQ(stats->num(rec::stats::NumDaily), 1);
            EXPECT_EQ(stats->num(rec::stats::numdailyRet), 1);
            EXPECT_EQ(stats->num(rec::stats::dailySummedPlays), 1);
            EXPECT_GT(stats->num(rec::stats::dailyTot), 0);
        } else {
            // Without the mark the other changes must be missing too. Had the 20 coins been paid
            // already, the replay would pay them a second time.
            EXPECT_EQ(themes->num(rec::theme::coins), 100);
            EXPECT_EQ(stats->num(rec::stats::NumDaily), 0);
        }
        if (end == ChildEnd::Finished) {
            EXPECT_TRUE(dayDone);
            break;
        }
        // After a failure the later stops would play 24 words again for the same finding, so the
        // loop ends; the 80 bounds the number of passes.
        if (HasFailure() || stopAt > 80) break;
    }
}

} // namespace

namespace {

// The screens at the two reference sizes: the layout must keep the tiles on screen.
class RoundScreens : public RoundGame, public ::testing::WithParamInterface<const char*> {};

TEST_P(RoundScreens, EveryModeLaysOutItsTilesOnScreen) {
    deviceName = GetParam();
    for (const char* scene : {"scripts.threeStrikes", "scripts.dailyPlay"}) {
        // open() registers the scenes and runs the start-up, which is done once per test. The
        // first pass finds no scene registered and goes that way; by the second pass Daily Play is
        // registered and a plain goto is enough.
        if (engine().scenes().has(scene)) ASSERT_EQ(run(std::string("goto ") + scene + " fade\nwait 600"), "");
        else open(scene);
        ASSERT_EQ(tileCount(), 10);
        for (int i = 1; i <= 10; ++i) {
            const auto tile = driver().findName("tile" + std::to_string(i));
            ASSERT_TRUE(tile) << scene << " tile " << i;
            const auto b = tile->screenBounds();
            EXPECT_TRUE(b.xMin >= 0 && b.xMax <= engine().width() && b.yMax <= engine().height()) << scene << " tile " << i;
        }
        ASSERT_TRUE(guessWrong());
        lookShot(std::string(scene).substr(8) + "-" + GetParam());
        ASSERT_EQ(run("tap name:xButton\nwait 2500"), "");
        lookShot(std::string(scene).substr(8) + "-results-" + GetParam());
    }
}
INSTANTIATE_TEST_SUITE_P(Sizes, RoundScreens, ::testing::Values("android-540x960", "android-1080x1920"));

// The late-solve achievement: a word solved at its sixth judged guess earns it, at its fifth not.
struct LateSolveCase {
    int misses;
    bool earned;
};
void PrintTo(const LateSolveCase& c, std::ostream* os) { *os << c.misses << " misses"; }

class LateSolve : public RoundGame, public ::testing::WithParamInterface<LateSolveCase> {};

// The misses and the solve fall on one word: five misses of 1100 ms take 5.5 seconds, well inside
// the 20 on the clock. The solve is then the sixth judged guess, and with four misses it is the
// fifth.
TEST_P(LateSolve, OnlyTheSixthJudgedGuessOrLaterEarnsIt) {
    const LateSolveCase c = GetParam();
    open("scripts.timeAttack");
    for (int i = 0; i < c.misses; ++i) {
        // With the same tiles back in the bank the search comes to the same letters again, so a
        // repeated wrong guess has to count as a new attempt.
        ASSERT_TRUE(guessWrong()) << "miss " << i + 1;
        ASSERT_EQ(run("wait 1100"), "");
        ASSERT_EQ(freeTiles().size(), 10u) << "the tiles are home for the next guess";
    }
    solve();
    ASSERT_EQ(round().state().numWords, 1);
    EXPECT_EQ(round().state().attemptTable[0], c.misses + 1);
    EXPECT_EQ(ach(rec::ach::moreThanFiveAttempts), c.earned ? "UnlockMe" : "incomplete");
}
INSTANTIATE_TEST_SUITE_P(Threshold, LateSolve, ::testing::Values(LateSolveCase{4, false}, LateSolveCase{5, true}),
                         [](const auto& info) { return std::to_string(info.param.misses) + "Misses"; });

// Both ways to the next word, a skip and a solve, move the results on by one row: a miss on the
// next word counts one attempt in its own row, and the word before keeps its own count.
struct NextWordCase {
    const char* name;
    bool bySkip;
    // "0" after a skip, as no guess was judged on that word; "1" after a solve, as the solving
    // guess counts.
    const char* firstRow;  // the Attempts of the word left behind
};
void PrintTo(const NextWordCase& c, std::ostream* os) { *os << c.name; }

class NextWord : public RoundGame, public ::testing::WithParamInterface<NextWordCase> {};

TEST_P(NextWord, AMissOnTheNextWordCountsOnceInItsOwnRow) {
    const NextWordCase c = GetParam();
    open("scripts.timeAttack");
    if (c.bySkip) {
        // A skip deals the next word at once; a solve deals it by a delayed step, hence the 1200
        // ms in the other branch.
        ASSERT_EQ(run("tap name:skipButton"), "");
    } else {
        solve();
        ASSERT_EQ(run("wait 1200"), "");
    }
    ASSERT_TRUE(guessWrong());
    ASSERT_EQ(run("wait 1100\ntap name:xButton\nwait 2500\ntap Okay\nwait 500\nexpect Attempts"), "");
    ASSERT_TRUE(exist({"resultAttempts1", "resultAttempts2"}));
    EXPECT_FALSE(named("resultAttempts3")) << "two words dealt, two rows";
    EXPECT_EQ(named<eng::Text>("resultAttempts1")->text(), c.firstRow);
    EXPECT_EQ(named<eng::Text>("resultAttempts2")->text(), "1");
}
INSTANTIATE_TEST_SUITE_P(Paths, NextWord,
                         ::testing::Values(NextWordCase{"afterASkip", true, "0"}, NextWordCase{"afterASolve", false, "1"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// A Time Attack whose pool holds only the given words.
class SmallPoolScene : public qround::RoundScene {
public:
    // settingsFor() runs to build the base class's argument, before this object is constructed, so
    // it has to be static.
    SmallPoolScene(quill::App& app, std::vector<std::string> words) : RoundScene(app, settingsFor(std::move(words))) {}

private:
    static qround::ModeSettings settingsFor(std::vector<std::string> words) {
        qround::ModeSettings m = quill::timeAttackSettings();
        m.wordSource = qround::WordSource::Custom;
        // The function keeps its own copy of the words and hands out a fresh copy at each call, so
        // the pool is the same however often a game fills it.
        m.fillPool = [words](qround::RoundContext&) { return words; };
        return m;
    }
};

struct PoolCase {
    const char* name;
    std::vector<std::string> words;
    const char* play;  // "" / "solve" / "skip"
    size_t dealt;
    int solved;
};
void PrintTo(const PoolCase& c, std::ostream* os) { *os << c.name; }

class EmptyPool : public RoundGame, public ::testing::WithParamInterface<PoolCase> {};

TEST_P(EmptyPool, RunningOutOfWordsEndsTheGameTheNormalWay) {
    const PoolCase c = GetParam();
    auto scene = std::make_unique<SmallPoolScene>(app(), c.words);
    // The scene list takes over ownership in the next step, so a plain pointer is kept to read the
    // round. It is good for as long as the list keeps the scene.
    SmallPoolScene* raw = scene.get();
    engine().scenes().add("scripts.smallPool", std::move(scene));
    open("scripts.smallPool");
    ASSERT_EQ(run("wait 100"), "");
    if (std::string(c.play) == "solve") {
        solve();
        // The solve's delayed next-word step finds the pool empty and ends the game, which needs
        // this wait; a skip gets there at once.
        ASSERT_EQ(run("wait 1200"), "");
    } else if (std::string(c.play) == "skip") {
        ASSERT_EQ(run("tap name:skipButton"), "");
    }
    EXPECT_TRUE(raw->round().hasEnded());
    EXPECT_EQ(raw->round().state().allWordsTable.size(), c.dealt);
    EXPECT_EQ(raw->round().state().numWords, c.solved);
    EXPECT_EQ(tileCount(), 0);
    EXPECT_EQ(stat(rec::stats::nUmtime), 1) << "the game counts once";
    ASSERT_EQ(run("wait 700\ntap Okay\nexpect Play Again"), "");
}

INSTANTIATE_TEST_SUITE_P(Pools, EmptyPool,
                         ::testing::Values(PoolCase{"noWords", {}, "", 0, 0}, PoolCase{"lastWordSolved", {"apple"}, "solve", 1, 1},
                                           PoolCase{"lastWordSkipped", {"apple"}, "skip", 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
