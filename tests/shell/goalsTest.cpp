// The daily goals' rules on a real store: targets, the day's draw and the goal events.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>

#include "platform/json.h"
#include "platform/kvStore.h"
#include "records/goals.h"
#include "records/records.h"

namespace {

using plat::Table;
using plat::TablePtr;
using plat::Value;

// Fixture giving each test its own temporary folder with a real store file in it. The Records
// object is built on a reference to the store, so the store has to be created first and destroyed
// last.
class GoalsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, which is why the template lives in a
        // mutable string and dir is taken from it only after the call.
        std::string tmpl = (std::filesystem::temp_directory_path() / "quillora-goals-XXXXXX").string();
        // A fatal failure here makes gtest skip the test body, so no test runs with a null store
        // or records.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        store = std::make_unique<plat::KeyValueStore>(dir / "records.db");
        records = std::make_unique<rec::Records>(*store);
    }
    void TearDown() override {
        // Records goes before the store it refers to, and both go before the folder that holds
        // their file.
        records.reset();
        store.reset();
        std::error_code ec;
        // The error_code overload reports a failed removal through ec instead of throwing out of
        // the teardown.
        std::filesystem::remove_all(dir, ec);
    }
    // Today's goals set by hand: kinds, targets, progress 0.
    void setGoals(const std::array<std::string, 3>& kinds, const std::array<int, 3>& targets) {
        // The counter makes each call a new day ("20240111", then "20240112"), so the check
        // returns true and draws. That draw also sets letters, so a test that needs particular
        // letters must write them after this call.
        ASSERT_TRUE(rec::goalsDayCheck(*records, rng, "202401" + std::to_string(10 + ++day_)));
        TablePtr g = records->read(rec::keys::goalSaveTable);
        // Goal slots count from 1 and the arrays from 0, hence s - 1.
        for (int s = 1; s <= 3; ++s) {
            g->set(rec::goals::kindEntry(s), kinds[s - 1]);
            g->set(rec::goals::targetEntry(s), targets[s - 1]);
            g->set(rec::goals::progressEntry(s), 0);
        }
        records->save(rec::keys::goalSaveTable);
    }
    double progress(int s) { return records->read(rec::keys::goalSaveTable)->num(rec::goals::progressEntry(s)); }
    double coins() { return records->read(rec::keys::themeTable)->num(rec::theme::coins); }
    // Kinds that carry no value use the empty default. The theme table is passed along because the
    // coin balance that a reward raises is kept there.
    rec::GoalEventResult event(const std::string& kind, const Value& v = {}) {
        return rec::recordGoalEvent(*records, kind, v, records->read(rec::keys::themeTable));
    }

    std::filesystem::path dir;
    std::unique_ptr<plat::KeyValueStore> store;
    std::unique_ptr<rec::Records> records;
    // A fixed seed makes the draws the same on each run.
    plat::Random rng{42};

private:
    int day_ = 0;
};

// Past the end of a table the target grows by r % per level; the pinned values are the ones the
// separate multiply-then-add steps give, including those a rounding step above a whole number.
TEST(GoalTargets, OverTableRoundingIsPinned) {
    struct Case { int last; int r; int past; std::int64_t want; };
    // Growth is linear on the last table entry, not compounded, and fractions round up: 50 at 3 %
    // three levels past is 54.5, so 55. At 10 % three levels past it is 65, where compounding
    // would give 67. Some whole results still land one higher, as 50 at 10 % one level past gives
    // 56 and not 55, because the floating-point product lies just above 55. Rearranging the
    // arithmetic can shift these values.
    const Case cases[] = {
        {50, 10, 1, 56}, {50, 4, 1, 52}, {50, 3, 1, 52}, {50, 3, 2, 53}, {50, 3, 3, 55},
        {50, 5, 2, 56},  {50, 5, 3, 58}, {50, 6, 2, 57}, {50, 7, 3, 61}, {50, 9, 3, 64},
        {50, 10, 2, 60}, {50, 10, 3, 65},
        {3000, 3, 1, 3090}, {3000, 3, 3, 3271}, {3000, 4, 3, 3361}, {3000, 5, 2, 3301},
        {3000, 7, 2, 3421}, {3000, 9, 1, 3271}, {3000, 10, 1, 3301}, {3000, 10, 3, 3900},
        {20, 3, 2, 22}, {20, 10, 3, 26}, {300, 4, 3, 337},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rec::overTableTarget(c.last, c.r, c.past), c.want) << c.last << " r=" << c.r << " past=" << c.past;
}

TEST(GoalTargets, LevelTablesAndFixedKinds) {
    plat::Random rng(1);
    // Levels count from 1, so level 1 takes a table's first entry.
    struct Case { int kind; std::int64_t level; std::int64_t want; };
    const Case cases[] = {
        {1, 1, 5}, {2, 14, 250}, {3, 9, 50}, {5, 1, 25}, {6, 8, 20}, {7, 21, 3000}, {8, 1, 10},
        {12, 1, 1}, {12, 2, 2}, {12, 5, 3}, {9, 7, 1}, {13, 3, 1}, {14, 1, 1},
        // A damaged counter (negative level) still gives the first entry, never reads before the table.
        {1, -4, 5}, {12, 0, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(rec::goalTarget(c.kind, c.level, rng), c.want) << c.kind << "@" << c.level;
    // Past the table the draw keeps r in 3..10.
    for (int i = 0; i < 200; ++i) {
        // Kind 3 reaches its last entry, 50, at level 9, so level 10 is one past. The smallest
        // growth gives 51.5, rounded up to 52, and the largest gives the 56 pinned above.
        auto t = rec::goalTarget(3, 10, rng);
        EXPECT_GE(t, 52);
        EXPECT_LE(t, 56);
    }
    // An absurd counter stays a finite whole number.
    EXPECT_GT(rec::goalTarget(7, std::int64_t(1) << 40, rng), 0);
}

TEST(GoalDraw, ThreeDifferentKindsFromThePool) {
    plat::Random rng(7);
    // Entries 16 to 21, counted from 1, are the challenge flags. All six are set here, so no
    // challenge is left to complete.
    auto allDone = Table::list({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1});
    std::set<std::string> seen, seenDone;
    for (int i = 0; i < 3000; ++i) {
        auto k = rec::generateTasks(rng, false, nullptr);
        EXPECT_NE(k[0], k[1]);
        EXPECT_NE(k[0], k[2]);
        EXPECT_NE(k[1], k[2]);
        seen.insert(k.begin(), k.end());
        // The flag stands for a Daily Play already done, which takes secButton out of the pool.
        // The finished challenges take out compCha.
        auto d = rec::generateTasks(rng, true, allDone.get());
        seenDone.insert(d.begin(), d.end());
    }
    EXPECT_EQ(seen.size(), 14u); // every kind turns up, "complDa" included
    EXPECT_EQ(seenDone.count("secButton"), 0u);
    EXPECT_EQ(seenDone.count("compCha"), 0u);
    // The 14 kinds less the two excluded ones, so nothing else dropped out of the pool.
    EXPECT_EQ(seenDone.size(), 12u);
}

TEST_F(GoalsTest, FirstDayCheckCreatesAndDrawsLevelOneTargets) {
    EXPECT_TRUE(rec::goalsDayCheck(*records, rng, "20240305"));
    // peek gives null for a record that does not exist, so a non-null result shows that the day
    // check itself created both tables.
    TablePtr g = records->peek(rec::keys::goalSaveTable);
    TablePtr ops = records->peek(rec::keys::operativeLetters);
    ASSERT_TRUE(g && ops);
    EXPECT_EQ(g->get(rec::goals::dayKey), Value("20240305"));
    // Targets of the kinds whose level 1 differs from 1. A kind not listed here is expected to ask
    // for 1.
    const std::map<std::string, int> levelOne{{"letterFront", 5}, {"letterBack", 5}, {"XGamesTA", 5}, {"XGames3S", 5},
                                              {"XPointsTA", 25}, {"XPoints3S", 3}, {"combTaScore", 50}, {"comb3sScore", 10}};
    for (int s = 1; s <= 3; ++s) {
        std::string kind = g->str(rec::goals::kindEntry(s));
        // Number 0 means an unknown name. Without this stop, a misspelt kind would fall through to
        // the default target of 1 and could pass.
        ASSERT_NE(rec::goalKindNumber(kind), 0);
        int want = levelOne.count(kind) ? levelOne.at(kind) : 1;
        EXPECT_EQ(g->num(rec::goals::targetEntry(s)), want) << kind;
        if (kind == "letterFront") {
            EXPECT_EQ(ops->str(rec::letters::front).size(), 1u);
        }
    }
    // The same day again: nothing changes.
    auto before = g->deepCopy();
    // The stored day key equals the one passed in, so the check reports no new day and must not
    // redraw, which would wipe the progress made so far.
    EXPECT_FALSE(rec::goalsDayCheck(*records, rng, "20240305"));
    EXPECT_EQ(*records->peek(rec::keys::goalSaveTable), *before);
}

// The day check's draws come in a fixed order (kinds, then one letter per letter goal, then one
// growth draw per goal past its table, all in goal order), so a seeded day can be replayed.
TEST_F(GoalsTest, NewDayDrawsKindsThenLettersThenGrowthInGoalOrder) {
    ASSERT_TRUE(rec::goalsDayCheck(*records, rng, "20240101"));
    TablePtr g = records->read(rec::keys::goalSaveTable);
    // Thirty full days on every kind: level 31, past every table.
    for (std::size_t k = 1; k <= 14; ++k) g->table(rec::goals::levels)->set(k, 30);
    int letterDays = 0, grownGoals = 0;
    for (std::uint64_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // Two generators from one seed: the day check consumes the first, and the test repeats the
        // expected draws on the second. A draw added, dropped or moved in the day check puts them
        // out of step.
        plat::Random drawn(seed), replay(seed);
        ASSERT_TRUE(rec::goalsDayCheck(*records, drawn, "2024" + std::to_string(1000 + seed)));
        // No Daily Play seed or statistics were saved in this test, so the day check draws from
        // the full pool, which these arguments reproduce.
        const auto kinds = rec::generateTasks(replay, false, nullptr);
        std::string front, back;
        // All letters are drawn before any growth, so this loop must finish before the target loop
        // below touches the generator.
        for (const auto& k : kinds) {
            if (k == "letterFront") front = std::string(1, char('A' + replay.range(0, 25)));
            if (k == "letterBack") back = std::string(1, char('A' + replay.range(0, 25)));
        }
        letterDays += !front.empty() || !back.empty();
        TablePtr ops = records->read(rec::keys::operativeLetters);
        // Without a letter goal the expected letter is empty, so a letter left from the previous
        // seed's day would fail here.
        EXPECT_EQ(ops->str(rec::letters::front), front);
        EXPECT_EQ(ops->str(rec::letters::back), back);
        for (int s = 1; s <= 3; ++s) {
            const int k = rec::goalKindNumber(kinds[s - 1]);
            EXPECT_EQ(g->str(rec::goals::kindEntry(s)), kinds[s - 1]);
            std::int64_t want = 1;
            if (k == 12) want = 3;
            // Only kinds 1 to 8 grow past their table and use up a draw. Kind 12 stops at 3 and
            // the others stay at 1, and drawing for them would shift the later goals.
            if (k >= 1 && k <= 8) {
                const auto& table = rec::goalLevelTable(k);
                // Level 31 less the table's length is the number of levels past its end: kind 3
                // has nine entries, so it is 22 past.
                want = rec::overTableTarget(table.back(), int(replay.range(3, 10)), 31 - int(table.size()));
                ++grownGoals;
            }
            EXPECT_EQ(g->num(rec::goals::targetEntry(s)), double(want)) << kinds[s - 1];
        }
        // The day's draws end there: the next value of both generators is the same.
        EXPECT_EQ(drawn.next(), replay.next());
    }
    // Guards against an empty proof: the seeds must have produced both letter goals and grown
    // targets.
    EXPECT_GT(letterDays, 0);
    EXPECT_GT(grownGoals, 0);
}

// Which kinds the pool offers follows today's Daily Play and the challenges still open.
TEST_F(GoalsTest, DayPoolFollowsTheDailyPlayAndTheOpenChallenges) {
    enum class Seed { Absent, Today, Yesterday };
    struct Case { const char* name; Seed seed; std::optional<std::string> stats; bool secButton, compCha; };
    // The order matters, since all cases share one store. The cases without a saved seed or
    // statistics must come before those that save them, or they would see the leftovers.
    const Case cases[] = {
        {"new player", Seed::Absent, std::nullopt, true, true},
        {"daily done today", Seed::Today, std::nullopt, false, true},
        {"daily done yesterday", Seed::Yesterday, std::nullopt, true, true},
        {"fifteen entries: all open", Seed::Yesterday, "[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]", true, true},
        {"all six done", Seed::Yesterday, "[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1,1,1,1,1,1]", true, false},
        {"only Hell open", Seed::Yesterday, "[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1,1,1,0,1,1]", true, true},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stats) store->save("statTable", *plat::parseJson(*c.stats));
        std::set<std::string> seen;
        for (int day = 0; day < 300; ++day) {
            // The run number goes on across cases, so each key is a new day and the check draws
            // each time.
            const std::string key = "3" + std::to_string(1000000 + ++run);
            if (c.seed == Seed::Today) records->setSavedRandomSeed(key);
            // One less than today's key, so a finished Daily Play from the day before must not
            // count for today.
            if (c.seed == Seed::Yesterday) records->setSavedRandomSeed("3" + std::to_string(1000000 + run - 1));
            ASSERT_TRUE(rec::goalsDayCheck(*records, rng, key));
            TablePtr g = records->read(rec::keys::goalSaveTable);
            for (int s = 1; s <= 3; ++s) seen.insert(g->str(rec::goals::kindEntry(s)));
        }
        EXPECT_EQ(seen.count("secButton") > 0, c.secButton);
        EXPECT_EQ(seen.count("compCha") > 0, c.compCha);
        EXPECT_GT(seen.count("complDa"), 0u);
    }
}

TEST_F(GoalsTest, NewDayResetsTheDayButKeepsLevelsAndCount) {
    // With each target at 1, a single event per goal completes the day.
    setGoals({"XGamesTA", "secButton", "complDa"}, {1, 1, 1});
    event("XGamesTA");
    event("secButton", "mainMenu");
    event("complDa");
    TablePtr g = records->read(rec::keys::goalSaveTable);
    ASSERT_EQ(g->num(rec::goals::todayAllMet), 1);
    ASSERT_TRUE(rec::goalsDayCheck(*records, rng, "20240902"));
    EXPECT_EQ(g->num(rec::goals::todayAllMet), 0);
    EXPECT_EQ(g->num(rec::goals::daysAllMet), 1);
    // The level counters are indexed by kind number: 3 is XGamesTA and 12 is secButton. Counter 13
    // stays 0 although all three goals were met.
    EXPECT_EQ(g->table(rec::goals::levels)->num(3), 1);
    EXPECT_EQ(g->table(rec::goals::levels)->num(12), 1);
    EXPECT_EQ(g->table(rec::goals::levels)->num(13), 0);
    for (int s = 1; s <= 3; ++s) EXPECT_EQ(g->num(rec::goals::progressEntry(s)), 0);
    TablePtr ops = records->read(rec::keys::operativeLetters);
    // The buttons found are remembered per day. If mainMenu stayed in the list, pressing it on the
    // new day would count nothing.
    EXPECT_EQ(ops->table(rec::letters::secretsFound)->count(), 0u);
    EXPECT_EQ(ops->table(rec::letters::announced)->count(), 0u);
}

TEST_F(GoalsTest, DamagedGoalRecordIsReplacedNotTrusted) {
    // Written through the store, before Records has read this key, so the day check meets text
    // where it expects a table.
    store->save("goalSaveTable", Value("garbage"));
    EXPECT_TRUE(rec::goalsDayCheck(*records, rng, "20240305"));
    EXPECT_NE(records->peek(rec::keys::goalSaveTable), nullptr);
    // Level counters stored as text or negative numbers give level 1.
    TablePtr g = records->read(rec::keys::goalSaveTable);
    g->set(rec::goals::levels, Value("x"));
    EXPECT_TRUE(rec::goalsDayCheck(*records, rng, "20240306"));
    EXPECT_NE(g->table(rec::goals::levels), nullptr);
}

TEST_F(GoalsTest, EventRulesPerKind) {
    struct Step { std::string kind; Value value; double want; };
    struct Case { std::string kind; std::string front, back; std::vector<Step> steps; };
    // Counted from 1, entry 5 holds the score that beatTaScore must exceed (40) and entry 6 the
    // one for beat3sScore (12). An equal score does not count.
    TablePtr stats = Table::list({0, 0, 0, 0, 40, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0});
    store->save("statTable", Value(stats));
    const Case cases[] = {
        {"letterFront", "K", "", {{"letterFront", "knife", 1}, {"letterFront", "KNIFE", 2}, {"letterFront", "smoke", 2}}},
        // Once per word however often the letter comes; case does not matter.
        {"letterBack", "", "E", {{"letterBack", "tree", 1}, {"letterBack", "TREE", 2}, {"letterBack", "bark", 2}}},
        {"XGamesTA", "", "", {{"XGamesTA", {}, 1}, {"XGamesTA", {}, 2}}},
        {"XPointsTA", "", "", {{"XPointsTA", 30, 30}, {"XPointsTA", 10, 10}}},
        {"comb3sScore", "", "", {{"comb3sScore", 4, 4}, {"comb3sScore", 6, 10}}},
        {"beatTaScore", "", "", {{"beatTaScore", 40, 0}, {"beatTaScore", 41, 1}}},
        {"beat3sScore", "", "", {{"beat3sScore", 12, 0}, {"beat3sScore", 13, 1}}},
        {"secButton", "", "", {{"secButton", "mainMenu", 1}, {"secButton", "mainMenu", 1}, {"secButton", "playMenu", 2}}},
        // Obscure is done (flag 16 = 1); SandBox (17) is open; an unknown name counts nothing.
        {"compCha", "", "", {{"compCha", "Obscure", 0}, {"compCha", "Nope", 0}, {"compCha", "SandBox", 1}}},
        // A kind that is not today's goal leaves the progress alone.
        {"XGames3S", "", "", {{"XGamesTA", {}, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // A target of 1000 keeps the first goal unmet, so no reward interferes. The new day also
        // clears the progress and found buttons of the case before.
        setGoals({c.kind, "beatDaScore", "complDa"}, {1000, 1, 1});
        TablePtr ops = records->read(rec::keys::operativeLetters);
        ops->set(rec::letters::front, c.front);
        ops->set(rec::letters::back, c.back);
        // The steps build on each other. XPointsTA replaces the progress, so 30 then 10 leaves 10,
        // while comb3sScore adds, so 4 then 6 makes 10.
        for (const auto& st : c.steps) {
            event(st.kind, st.value);
            EXPECT_EQ(progress(1), st.want) << st.kind;
        }
    }
}

TEST_F(GoalsTest, NoLetterGoalNeverCountsALetter) {
    // With letterBack's letter "" an empty-string search would match every word.
    setGoals({"letterBack", "letterFront", "complDa"}, {5, 5, 1});
    TablePtr ops = records->read(rec::keys::operativeLetters);
    // Blanks the letters that the draw in setGoals may have left, since a real letter could match
    // "apple".
    ops->set(rec::letters::front, "");
    ops->set(rec::letters::back, "");
    event("letterBack", "apple");
    event("letterFront", "apple");
    EXPECT_EQ(progress(1), 0);
    EXPECT_EQ(progress(2), 0);
}

TEST_F(GoalsTest, EachGoalAnnouncedOnceAndFiveCoinsPaidOnce) {
    setGoals({"XPointsTA", "XGamesTA", "complDa"}, {25, 2, 1});
    const double start = coins();
    auto r = event("XPointsTA", 30);
    EXPECT_EQ(r.announced, std::vector<std::string>{"Goal 1"});
    r = event("XPointsTA", 10); // falls below again: no second banner
    EXPECT_TRUE(r.announced.empty());
    event("XGamesTA");
    r = event("XGamesTA");
    EXPECT_EQ(r.announced, std::vector<std::string>{"Goal 2"});
    EXPECT_FALSE(r.rewarded);
    r = event("complDa");
    EXPECT_EQ(r.announced, std::vector<std::string>{"Goal 3"});
    EXPECT_FALSE(r.rewarded); // goal 1 fell back to 10 of 25
    // 26 reaches the 25 again while the other two goals are still met. The reward needs all three
    // met at the same moment, whereas a banner, once shown, is not repeated.
    r = event("XPointsTA", 26);
    EXPECT_TRUE(r.rewarded);
    EXPECT_TRUE(r.announced.empty());
    EXPECT_EQ(coins(), start + 5);
    r = event("XPointsTA", 99);
    EXPECT_FALSE(r.rewarded);
    EXPECT_EQ(coins(), start + 5);
    // The reward reached the stored record, not only the live table.
    plat::KeyValueStore reopened(dir / "records.db");
    // A second store opened on the same file sees only what was written out. Entry 1 of this table
    // is the coin balance.
    EXPECT_EQ(reopened.table("themeTable")->num(1), start + 5);
    TablePtr g = records->read(rec::keys::goalSaveTable);
    EXPECT_EQ(g->table(rec::goals::levels)->num(3), 1);
    EXPECT_EQ(g->table(rec::goals::levels)->num(5), 1);
    EXPECT_EQ(g->table(rec::goals::levels)->num(13), 0);
}

TEST_F(GoalsTest, EventBeforeAnyDrawPaysNothing) {
    // No goals drawn yet: the creation values (kind "", target 0) are no goals met.
    auto r = event("XGamesTA");
    EXPECT_TRUE(r.announced.empty());
    EXPECT_FALSE(r.rewarded);
    // A newly created theme table starts with 100 coins, so an unchanged 100 means nothing was
    // paid.
    EXPECT_EQ(coins(), 100);
    EXPECT_EQ(records->peek(rec::keys::statTable), nullptr); // an event never creates the statistics
}

} // namespace
