/*
 * Tests the saved game records against a real SQLite file in a temporary directory, along with the
 * day keys stored in them. The usual path is to read or change a record through Records, save it,
 * reopen the store and inspect what came back, so that a value held only in memory does not pass.
 * A shared fixture owns the store and the Records built on it. Two helpers go straight to the file
 * through SQLite, one to plant text and one to read the damaged table.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <cstdlib>
#include <filesystem>

#include "records/dayKey.h"
#include "records/records.h"

using plat::KeyValueStore;
using plat::Table;
using plat::TablePtr;
using plat::Value;
using namespace rec;

namespace fs = std::filesystem;

class RecordStore : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so `tmpl` has to be a writable string
        // and holds the real path only after the call.
        std::string tmpl = (fs::temp_directory_path() / "quillora-records-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        open();
    }
    void TearDown() override {
        // Records refers to the store, so it goes first; the store is then closed before its
        // directory is removed. The error_code overload keeps a failed cleanup from throwing a
        // filesystem error.
        records.reset();
        store.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Closes and opens the store again, as a new run would.
    void open() {
        // Both old objects are gone before the file is opened again, so later reads start from
        // what was stored. Table pointers taken earlier belong to the previous store and have to
        // be fetched again.
        records.reset();
        store.reset();
        store = std::make_unique<KeyValueStore>(dir / "records.db");
        records = std::make_unique<Records>(*store);
    }
    static TablePtr repeatedList(std::size_t n, Value v) {
        auto t = Table::make();
        // Positions start at 1: n = 3 fills 1, 2 and 3.
        for (std::size_t i = 1; i <= n; ++i) t->set(i, v);
        return t;
    }

    fs::path dir;
    std::unique_ptr<KeyValueStore> store;
    std::unique_ptr<Records> records;
};

// Start-up, the tutorial and the first main-menu entry, as far as the records go.
TEST_F(RecordStore, NewInstallDefaults) {
    records->read(keys::avatarTable);
    records->read(keys::themeTable);
    records->read(keys::settingsTable);
    // Has to come before statTable() below, which creates the record.
    EXPECT_FALSE(records->exists(keys::statTable));  // start-up opens the tutorial
    records->achTable();
    records->ensureRewardGot();
    records->statTable(stats::menuFillLength);
    records->seedBestStreak();
    records->read(keys::myScreenShots);
    open();

    // Position 1 holds 100 coins and 2 the active theme; the owned flags follow, with theme 1 at
    // position 3.
    auto themes = Table::list({100, 0});
    for (std::size_t i = 3; i <= 11; ++i) themes->set(i, false);
    auto avatars = Table::list({"default"});
    for (std::size_t i = 2; i <= 7; ++i) avatars->set(i, false);
    // The menu fill reaches 15 and the best streak sits at 22; 16 to 21 are expected to be absent,
    // not zero.
    auto stats = repeatedList(15, 0);
    stats->set(22, 0);

    EXPECT_EQ(*store->table(keys::themeTable), *themes);
    EXPECT_EQ(*store->table(keys::avatarTable), *avatars);
    EXPECT_EQ(*store->table(keys::settingsTable), *Table::list({false, true, true}));
    EXPECT_EQ(*store->table(keys::achTable), *repeatedList(15, "incomplete"));
    EXPECT_EQ(*store->table(keys::statTable), *stats);
    EXPECT_EQ(store->get(keys::rewardGot), Value(""));
    EXPECT_EQ(*store->table(keys::myScreenShots), *Table::list({false, false}));
    EXPECT_FALSE(store->has(keys::savedRandomSeed));
    EXPECT_FALSE(records->loggedIn());
    EXPECT_FALSE(records->savedRandomSeed());
}

TEST_F(RecordStore, GoalRecordDefaults) {
    TablePtr goals = records->read(keys::goalSaveTable);
    EXPECT_EQ(goals->length(), 13u);
    EXPECT_EQ(goals->get(goals::dayKey), Value(0));  // a number: never equal to a day key
    EXPECT_NE(goals->get(goals::dayKey), Value(dayKey(2024, 3, 5)));
    for (int s = 1; s <= 3; ++s) {
        EXPECT_EQ(goals->get(goals::kindEntry(s)), Value(""));
        EXPECT_EQ(goals->get(goals::targetEntry(s)), Value(0));
        EXPECT_EQ(goals->get(goals::progressEntry(s)), Value(0));
    }
    EXPECT_EQ(*goals->table(goals::levels), *repeatedList(14, 0));

    TablePtr letters = records->read(keys::operativeLetters);
    EXPECT_EQ(letters->str(letters::front, "?"), "");
    EXPECT_TRUE(letters->table(letters::secretsFound)->empty());
    // Compares handles, not contents: two empty lists must still be separate tables, or an append
    // to one would show in the other.
    EXPECT_NE(letters->table(letters::secretsFound), letters->table(letters::announced));

    // Nested tables are edited in place, and saving the enclosing record writes them along with
    // it.
    letters->table(letters::announced)->append("Goal 1");
    goals->table(goals::levels)->set(3, 2);
    records->save(keys::operativeLetters);
    records->save(keys::goalSaveTable);
    open();
    EXPECT_EQ(store->table(keys::operativeLetters)->table(letters::announced)->str(1), "Goal 1");
    EXPECT_EQ(store->table(keys::goalSaveTable)->table(goals::levels)->num(3), 2);
}

TEST_F(RecordStore, ExistingRecordIsNotReset) {
    store->save(keys::themeTable, Table::list({250, 4}));
    TablePtr t = records->read(keys::themeTable);
    EXPECT_EQ(t->num(theme::coins), 250);
    // Length 2 shows that read() does not pad a stored record with defaults, so readers have to
    // cope with absent entries.
    EXPECT_EQ(t->length(), 2u);
    EXPECT_FALSE(themeOwned(*t, 1));  // absent = not owned
}

TEST_F(RecordStore, StatFillUpKeepsValuesAndSaves) {
    auto stats = Table::list({3, 1});
    // Leaves a gap from 3 to 17, so the fill has to add zeros without disturbing an entry beyond
    // its own end.
    stats->set(18, 1);  // CrossWord completed on a short list
    store->save(keys::statTable, stats);

    records->statTable(stats::menuFillLength);
    open();
    TablePtr t = store->table(keys::statTable);
    EXPECT_EQ(t->num(stats::NumDaily), 3);
    EXPECT_EQ(t->get(stats::threeStrikesNumSince), Value(0));
    EXPECT_EQ(t->get(stats::crosswordCompl), Value(1));
    // The menu fill stops at 15, so these entries above it stay absent, and statEntry() reads them
    // as 0.
    for (std::size_t c : {stats::obscureCompl, stats::freestyleCompl, stats::hellCompl, stats::enigmaCompl,
                          stats::comboCompl}) {
        EXPECT_FALSE(t->has(c));
        EXPECT_EQ(statEntry(*t, c), 0);
    }

    // The longer fill goes on to 21: it closes the gaps around the 1 at position 18 and stops just
    // short of the best streak at 22.
    records->statTable(stats::statScreenFillLength);
    open();
    t = store->table(keys::statTable);
    EXPECT_EQ(t->get(stats::comboCompl), Value(0));
    EXPECT_EQ(t->get(stats::crosswordCompl), Value(1));
    EXPECT_FALSE(t->has(stats::bestDailyStreak));
    EXPECT_EQ(t->length(), 21u);
}

TEST_F(RecordStore, BestStreakSeededOnceFromCurrentStreak) {
    auto stats = repeatedList(15, 0);
    stats->set(stats::numdailyRet, 30);
    store->save(keys::statTable, stats);

    EXPECT_TRUE(records->seedBestStreak());
    // `stats` is the very table the store holds, so the seeded 30 shows here without another read.
    EXPECT_EQ(stats->num(stats::bestDailyStreak), 30);
    stats->set(stats::numdailyRet, 0);  // the streak breaks
    // An existing best is left alone. Seeding again from the current streak would replace 30 with
    // 0.
    EXPECT_FALSE(records->seedBestStreak());
    open();
    EXPECT_EQ(store->table(keys::statTable)->num(stats::bestDailyStreak), 30);
}

TEST_F(RecordStore, AchievementMarking) {
    // An absent list is created with 15 slots and the mark saved at once.
    records->markAchievement(ach::backFromStore);
    open();
    TablePtr achs = store->table(keys::achTable);
    ASSERT_TRUE(achs);
    EXPECT_EQ(achs->length(), 15u);
    EXPECT_EQ(achStatus(*achs, ach::backFromStore), ach::unlockMe);
    EXPECT_EQ(achStatus(*achs, ach::playAgain), ach::incomplete);

    // A slot past the end is simply written; the slots between stay absent.
    records->markAchievement(ach::hundredGames);
    // A reported slot is marked again.
    achs->set(ach::timeAttack10Games, ach::complete);
    records->markAchievement(ach::timeAttack10Games);
    open();
    achs = store->table(keys::achTable);
    // Length is the highest used position: hundredGames is 18, while 16 is still a gap that reads
    // as incomplete.
    EXPECT_EQ(achs->length(), 18u);
    EXPECT_FALSE(achs->has(16));
    EXPECT_EQ(achStatus(*achs, 16), ach::incomplete);
    EXPECT_EQ(achStatus(*achs, ach::hundredGames), ach::unlockMe);
    EXPECT_EQ(achStatus(*achs, ach::timeAttack10Games), ach::unlockMe);
    EXPECT_EQ(achStatus(*achs, ach::comboCompleted), ach::incomplete);
}

// The length argument counts only when the record is created; the second call gets the existing
// list of 20, whatever length it asks for.
TEST_F(RecordStore, AchievementListCreatedAtTheCallersLength) {
    EXPECT_EQ(records->achTable(ach::menuCreatedLength)->length(), 20u);
    EXPECT_EQ(records->achTable(ach::runCreatedLength)->length(), 20u);  // exists now
}

// The daily goals pay 5 coins through start-up's holder while a game screen
// holds the same record; the game then credits its own coins and saves.
TEST_F(RecordStore, TwoHoldersOfThemeTableBothCredit) {
    TablePtr startUp = records->read(keys::themeTable);
    TablePtr game = records->read(keys::themeTable);
    // Compares handles. With separate copies the second save would write 100 + 12 = 112 and lose
    // the 5; on one shared table the result is 100 + 5 + 12 = 117.
    ASSERT_EQ(startUp, game);

    startUp->set(theme::coins, startUp->num(theme::coins) + 5);
    records->save(keys::themeTable);
    game->set(theme::coins, game->num(theme::coins) + 12);
    records->save(keys::themeTable);
    open();
    EXPECT_EQ(records->read(keys::themeTable)->num(theme::coins), 117);
}

TEST_F(RecordStore, WronglyTypedStoredValuesReadAsDefaults) {
    store->save(keys::statTable, "not a list");
    store->save(keys::settingsTable, 7);
    store->save(keys::rewardGot, 20240503);
    store->save(keys::loggedInVar, "yes");
    store->save(keys::savedRandomSeed, 20240503);
    store->save(keys::themeTable, Table::list({"lots", 99}));
    // Reopening makes the wrong types come from the stored file, as they would at start-up.
    open();

    EXPECT_EQ(*records->statTable(stats::menuFillLength), *repeatedList(15, 0));
    EXPECT_EQ(*records->read(keys::settingsTable), *Table::list({false, true, true}));
    EXPECT_EQ(records->rewardGot(), "");
    // A number here counts as a missing value, so a text is stored in its place.
    records->ensureRewardGot();
    EXPECT_EQ(store->get(keys::rewardGot), Value(""));
    EXPECT_FALSE(records->loggedIn());
    EXPECT_FALSE(records->savedRandomSeed());

    TablePtr themes = records->read(keys::themeTable);
    EXPECT_EQ(themes->num(theme::coins, 0), 0);
    EXPECT_EQ(activeTheme(*themes), 0);  // 99 is no theme

    open();  // the defaults were saved
    EXPECT_TRUE(store->table(keys::statTable));
    EXPECT_TRUE(store->table(keys::settingsTable));
}

TEST_F(RecordStore, ActiveThemeOnlyInRange) {
    struct Case {
        Value stored;
        int expected;
    };
    // Whole numbers from 0 to 18 pass. 19 and -1 lie outside, 2.5 is not cut to 2, the text 8 is
    // not converted, and an empty Value counts as absent; these all give 0.
    const Case cases[] = {{0, 0}, {8, 8}, {18, 18}, {19, 0}, {-1, 0}, {2.5, 0}, {"8", 0}, {Value(), 0}};
    for (const Case& c : cases) {
        Table t{100};
        t.set(theme::active, c.stored);
        EXPECT_EQ(activeTheme(t), c.expected);
    }
}

TEST_F(RecordStore, SingleValues) {
    // The key order is year, day, month, so 11 January 2024 becomes 2024 11 01. Such keys can be
    // compared for equality but do not sort by date.
    records->setRewardGot(dayKey(2024, 1, 11));
    records->setLoggedIn(true);
    records->setSavedRandomSeed(dayKey(2024, 3, 5));
    open();
    EXPECT_EQ(records->rewardGot(), "20241101");
    EXPECT_TRUE(records->loggedIn());
    EXPECT_EQ(records->savedRandomSeed(), "20240503");
}

// Both forms put the day before the month. Without padding, 11 January joins 2024, 11 and 1, and 1
// November joins 2024, 1 and 11, which both read 2024111; with two digits each they become
// 20241101 and 20240111.
TEST(DayKey, PaddedAndLegacyForms) {
    struct Case {
        int y, m, d;
        const char* padded;
        const char* legacy;
    };
    const Case cases[] = {
        {2024, 3, 5, "20240503", "202453"},
        {2024, 11, 12, "20241211", "20241211"},
        {2024, 1, 11, "20241101", "2024111"},
        {2024, 11, 1, "20240111", "2024111"},
        {2025, 12, 31, "20253112", "20253112"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dayKey(c.y, c.m, c.d), c.padded);
        EXPECT_EQ(legacyDayKey(c.y, c.m, c.d), c.legacy);
    }
    // The padded key tells 11 January from 1 November; the old one did not.
    EXPECT_NE(dayKey(2024, 1, 11), dayKey(2024, 11, 1));
}

namespace {

// The text the damaged table keeps for `key`, oldest first.
std::vector<std::string> damagedTexts(const fs::path& db, const std::string& key) {
    // A file that cannot be opened or a query that cannot be prepared gives an empty list, the
    // same result as no damaged rows.
    std::vector<std::string> out;
    sqlite3* h = nullptr;
    if (sqlite3_open(db.c_str(), &h) != SQLITE_OK) return out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, "SELECT value FROM damaged WHERE key = ?1 ORDER BY rowid", -1, &st, nullptr) == SQLITE_OK) {
        // Each text is copied into a string because SQLite's pointer lasts only until the next
        // step.
        sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW) out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    }
    // `st` is still null if the prepare failed, and finalizing null does nothing. The statement
    // has to go before its handle is closed.
    sqlite3_finalize(st);
    sqlite3_close(h);
    return out;
}

// Bypasses KeyValueStore, so the text can be one that its save() would not produce. The records
// table must exist already, so a store has to have opened this file first. A failed ASSERT leaves
// only this helper, not the calling test.
void writeRawRow(const fs::path& db, const std::string& key, const std::string& text) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(h, "INSERT OR REPLACE INTO records (key, value) VALUES (?1, ?2)", -1, &st, nullptr),
              SQLITE_OK);
    sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, text.c_str(), -1, SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
    sqlite3_close(h);
}

// Caps this process's address space at what it uses now plus `extraBytes`.
void capMemory(std::size_t extraBytes) {
    std::size_t pages = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%zu", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    // statm counts pages while RLIMIT_AS counts bytes. For example, 10000 pages of 4096 bytes plus
    // 512 MiB give 40960000 + 536870912 = 577830912.
    const rlim_t cap = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + extraBytes;
    struct rlimit lim {cap, cap};
    // The hard limit drops too, and an unprivileged process cannot raise it again, so this belongs
    // in a child that is about to exit.
    setrlimit(RLIMIT_AS, &lim);
}

} // namespace

// A list record with one far position ({"1":0,"1000000000":1}, a file edited or damaged outside
// the game) used to cost that many empty slots at every save: under a memory cap each start
// aborted. It is a damaged record now: read as its default, its text kept, the other records kept.
TEST_F(RecordStore, FarPositionRecordStartsUnderAMemoryCap) {
    const char* listKeys[] = {keys::statTable, keys::achTable, keys::themeTable, keys::goalSaveTable};
    for (const char* key : listKeys) {
        SCOPED_TRACE(key);
        // Each key gets a fresh database, and the store is closed before its directory goes.
        records.reset();
        store.reset();
        fs::remove_all(dir);
        fs::create_directories(dir);
        open();
        // These two records must survive the damage next to them. When the damaged key is
        // statTable itself, the planted row replaces the 4, which is why that check is skipped
        // below.
        store->save(keys::avatarTable, Table::list({"cat"}));
        store->save(keys::statTable, Table::list({4}));
        // Closed before the raw write and before the fork, since an open SQLite connection must
        // not be carried into a child process.
        records.reset();
        store.reset();
        const std::string far = R"({"1":0,"1000000000":1})";
        writeRawRow(dir / "records.db", key, far);

        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The cap comes before the store opens, so loading is covered as well as saving. 512
            // MiB cannot hold a billion slots even at one byte each.
            capMemory(std::size_t{512} << 20);
            KeyValueStore s(dir / "records.db");
            Records r(s);
            // The start-up and menu entry reads of the records, each of which saves.
            r.read(keys::themeTable);
            r.achTable();
            r.statTable(stats::menuFillLength);
            r.read(keys::goalSaveTable);
            r.save(key);
            // _exit skips destructors and the fixture's TearDown, which would delete the directory
            // the parent still needs. The saves must therefore have reached the file by now.
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // An abort ends the child by a signal, so WIFEXITED is checked before the exit code means
        // anything.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the start did not survive the memory cap";

        open();
        ASSERT_TRUE(store->table(key));
        // A far position that was kept would give length 1000000000; the defaults of these four
        // records are 11 to 15 long.
        EXPECT_LE(store->table(key)->length(), 30u) << "read as its default";
        EXPECT_EQ(store->table(keys::avatarTable)->str(1), "cat") << "nothing else of the records is lost";
        if (std::string(key) != keys::statTable) {
            EXPECT_EQ(store->table(keys::statTable)->num(1), 4);
        }
        EXPECT_EQ(damagedTexts(dir / "records.db", key), std::vector<std::string>{far}) << "the original is kept";
        // The limit is 1 MiB; writing out a billion empty slots would pass it many times over.
        EXPECT_LT(fs::file_size(dir / "records.db"), std::uintmax_t{1} << 20);
    }
}

// One entry of the wrong type inside a record (a text coin balance) reads as its default; the
// stored original is kept in the damaged table before the next save overwrites it.
TEST_F(RecordStore, WrongTypedEntryKeepsTheDamagedOriginal) {
    // Position 1 is the balance, 2 the active theme and 3 the owned flag of theme 1. Only the text
    // at 1 is dropped.
    const std::string themes = R"([" 120",0,true,false])";
    writeRawRow(dir / "records.db", keys::themeTable, themes);
    writeRawRow(dir / "records.db", keys::statTable, R"([1,"x",3])");
    open();
    TablePtr t = records->read(keys::themeTable);
    EXPECT_FALSE(t->has(theme::coins)) << "the text balance reads as the default";
    EXPECT_EQ(t->get(theme::ownedEntry(1)), Value(true)) << "the rest of the record stays";
    // The text at 2 leaves a gap that the fill turns into 0, while the 3 after it stays.
    EXPECT_EQ(records->statTable(stats::menuFillLength)->num(2), 0);
    EXPECT_EQ(records->statTable(stats::menuFillLength)->num(3), 3);
    t->set(theme::coins, 20);
    records->save(keys::themeTable);
    open();
    EXPECT_EQ(damagedTexts(dir / "records.db", keys::themeTable), std::vector<std::string>{themes});
    EXPECT_EQ(damagedTexts(dir / "records.db", keys::statTable), std::vector<std::string>{R"([1,"x",3])"});
    EXPECT_EQ(store->table(keys::themeTable)->num(theme::coins), 20);
    // Kept once, not again at every start.
    open();
    // The record saved above is well formed, so opening it adds nothing to the damaged table.
    EXPECT_EQ(damagedTexts(dir / "records.db", keys::themeTable).size(), 1u);
}
