#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <thread>

#include "platform/json.h"
#include "platform/kvStore.h"
#include "scratchDir.h"

using plat::KeyValueStore;
using plat::Table;
using plat::TablePtr;
using plat::Value;

namespace fs = std::filesystem;

class KvStore : public ScratchDir {
protected:
    fs::path db() const { return dir / "records.db"; }

    // Writes a raw row, the way an older or damaged build might have left it.
    void writeRawRow(const std::string& key, const std::string& text) {
        // Goes past the store, so the records table must exist already: callers first open a
        // store, save something and close it.
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open(db().c_str(), &h), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(h, "INSERT OR REPLACE INTO records (key, value) VALUES (?1, ?2)", -1, &st, nullptr),
                  SQLITE_OK);
        // SQLITE_TRANSIENT makes SQLite take its own copy of the text, and -1 makes it read up to
        // the terminating zero.
        sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, text.c_str(), -1, SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
        sqlite3_close(h);
    }
};

TEST_F(KvStore, AbsentKeyReadsNil) {
    KeyValueStore store(db());
    EXPECT_TRUE(store.isPersistent());
    EXPECT_TRUE(store.get("statTable").isNil());
    // An absent key gives a null pointer here, where get gives a nil value; callers of table have
    // to check before using it.
    EXPECT_EQ(store.table("statTable"), nullptr);
}

TEST_F(KvStore, LiveTableIsSharedAndSavedContentsSurvive) {
    {
        KeyValueStore store(db());
        ASSERT_TRUE(store.save("themeTable", Table::list({100, 0})));
        TablePtr a = store.table("themeTable");
        TablePtr b = store.table("themeTable");
        ASSERT_EQ(a, b);

        a->set(1, a->num(1) + 5);  // not saved yet, but every holder sees it
        EXPECT_EQ(b->num(1), 105);
        b->set(1, b->num(1) + 20);
        // Takes only names and writes what the live tables hold at that moment: 100 + 5 + 20 =
        // 125.
        ASSERT_TRUE(store.saveKeys({"themeTable"}));
        EXPECT_EQ(a->num(1), 125);
    }
    KeyValueStore reopened(db());
    EXPECT_EQ(reopened.table("themeTable")->num(1), 125);
}

TEST_F(KvStore, SavingAnotherObjectMakesItLive) {
    {
        KeyValueStore store(db());
        auto first = Table::list({1});
        auto second = Table::list({2});
        store.save("avatarTable", first);
        store.save("avatarTable", second);
        EXPECT_EQ(store.table("avatarTable"), second);
        first->set(1, 99);  // the old object no longer matters
        // Writes the object saved last under the key. The 99 went into the replaced one, so the
        // file ends up with 2.
        store.saveKeys({"avatarTable"});
    }
    KeyValueStore reopened(db());
    EXPECT_EQ(reopened.table("avatarTable")->num(1), 2);
}

TEST_F(KvStore, HolesAndSingleValuesSurviveReopen) {
    {
        KeyValueStore store(db());
        auto stats = Table::make();
        // Positions 1 to 15 and 18 are filled, leaving 16 and 17 as holes. The length is the
        // highest position, 18, not the 16 values present.
        for (std::size_t i = 1; i <= 15; ++i) stats->set(i, 0);
        stats->set(18, 1);
        auto settings = Table::list({false, true, true});
        ASSERT_TRUE(store.save({{"statTable", stats},
                                {"settingsTable", settings},
                                {"savedRandomSeed", "20240503"},
                                {"rewardGot", ""},
                                {"loggedInVar", false}}));
    }
    KeyValueStore store(db());
    TablePtr stats = store.table("statTable");
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->length(), 18u);
    EXPECT_FALSE(stats->has(16));
    EXPECT_TRUE(stats->has(15));
    EXPECT_EQ(stats->get(18), Value(1));
    EXPECT_EQ(store.table("settingsTable")->get(1), Value(false));
    EXPECT_EQ(store.get("savedRandomSeed"), Value("20240503"));
    // An empty string and false are values in their own right and must not come back as nil, which
    // stands for an absent key.
    EXPECT_EQ(store.get("rewardGot"), Value(""));
    EXPECT_EQ(store.get("loggedInVar"), Value(false));
    EXPECT_FALSE(store.get("loggedInVar").isNil());
}

TEST_F(KvStore, SavingNilRemovesTheKey) {
    {
        KeyValueStore store(db());
        store.save("savedRandomSeed", "20240503");
        // A default Value is nil, so this is the way to delete: the key disappears from memory at
        // once and from the file as well.
        store.save("savedRandomSeed", Value());
        EXPECT_FALSE(store.has("savedRandomSeed"));
    }
    KeyValueStore store(db());
    EXPECT_FALSE(store.has("savedRandomSeed"));
}

TEST_F(KvStore, RefusedSaveChangesNothing) {
    {
        KeyValueStore store(db());
        store.save({{"statTable", Table::list({1})}, {"achTable", Table::list({"incomplete"})}});
    }
    KeyValueStore store(db());
    auto looped = Table::list({2});
    // The table now contains itself and can't be written out as text. It comes second in the save,
    // so a store that wrote key by key would already have replaced statTable.
    looped->set(2, looped);
    // The pointer is kept in order to check for the same object, not just for equal contents.
    TablePtr before = store.table("statTable");
    EXPECT_FALSE(store.save({{"statTable", Table::list({2})}, {"achTable", looped}}));
    EXPECT_EQ(store.table("statTable"), before);  // memory untouched
    // Takes the table out of itself again, so that the loop does not outlive the test.
    looped->set(2, Value());

    KeyValueStore reopened(db());
    EXPECT_EQ(reopened.table("statTable")->num(1), 1);
    EXPECT_EQ(reopened.table("achTable")->str(1), "incomplete");
}

// A kill in the middle of a stream of two-key saves leaves the last complete
// save: both keys always agree.
TEST_F(KvStore, KillDuringSavesLosesAtMostTheSaveUnderWay) {
    int roundsWithData = 0;
    for (int round = 0; round < 3; ++round) {
        // The parent has no store open at this point, because SQLite connections must not be
        // carried across a fork. Each round's store is closed at the end of the loop body, also on
        // continue.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            KeyValueStore store(db());
            // Never ends by itself; the child leaves only through the kill.
            for (int n = 1;; ++n) {
                // Every position holds the same n as key b, so a mixture of two saves would show
                // as unequal numbers.
                auto big = Table::make();
                for (std::size_t i = 1; i <= 200; ++i) big->set(i, n);
                store.save({{"a", big}, {"b", n}});
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone, so that it can neither write nor hold locks when
        // the file is opened.
        waitpid(child, &status, 0);

        KeyValueStore store(db());
        // A save cut short has to be rolled back on opening, not mistaken for damage.
        EXPECT_TRUE(store.damagedCopy().empty());
        TablePtr a = store.table("a");
        if (!a) continue;  // killed before its first commit
        ++roundsWithData;
        // The default of -1 makes a missing b fail the next check instead of passing for a number.
        double n = store.get("b").asNumber(-1);
        EXPECT_GT(n, 0);
        EXPECT_EQ(a->num(1), n);
        EXPECT_EQ(a->num(200), n);
    }
    // Without this the test would pass even if every child were killed before saving anything.
    EXPECT_GT(roundsWithData, 0);
}

TEST_F(KvStore, DamagedDatabaseIsKeptAsideAndStartsEmpty) {
    struct Case {
        const char* what;
        void (*damage)(const fs::path&);
    };
    const Case cases[] = {
        {"garbage", [](const fs::path& f) {
             // Replaces the whole content, header included, so the file is no longer a database at
             // all.
             std::ofstream(f, std::ios::binary | std::ios::trunc) << std::string(8192, 'x');
         }},
        {"truncated", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }},
        {"header only", [](const fs::path& f) { fs::resize_file(f, 100); }},
        {"pages overwritten", [](const fs::path& f) {
             // Opened for reading and writing without trunc, so the bytes outside the overwritten
             // stretch survive. The first 4096, with the header, stay intact and the damage lies
             // behind them.
             std::fstream io(f, std::ios::binary | std::ios::in | std::ios::out);
             io.seekp(4096);
             io << std::string(4096, '\x5a');
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case begins in an empty folder, which is why the copy is called damaged-1 each
        // time.
        fs::remove_all(dir);
        fs::create_directories(dir);
        {
            KeyValueStore store(db());
            auto big = Table::make();
            // 2000 strings of ten characters make at least 20,000 bytes, so the file is well over
            // 8192 and the cuts and overwrites hit stored data.
            for (std::size_t i = 1; i <= 2000; ++i) big->set(i, "incomplete");
            ASSERT_TRUE(store.save({{"statTable", Table::list({7})}, {"achTable", big}}));
        }
        auto originalSize = fs::file_size(db());
        ASSERT_GT(originalSize, 8192u);
        c.damage(db());
        auto damagedSize = fs::file_size(db());

        KeyValueStore store(db());
        EXPECT_TRUE(store.isPersistent());
        EXPECT_EQ(store.damagedCopy(), dir / "records.db.damaged-1");
        EXPECT_TRUE(fs::exists(dir / "records.db.damaged-1"));
        // The copy has the size of the damaged file, not of the original: it is set aside as
        // found.
        EXPECT_EQ(fs::file_size(dir / "records.db.damaged-1"), damagedSize);
        EXPECT_FALSE(store.has("statTable"));
        EXPECT_TRUE(store.save("statTable", Table::list({1})));
    }
    // Reads the file left by the last case, since the folder is cleared only at the start of a
    // case.
    KeyValueStore again(db());  // the fresh file is healthy
    EXPECT_TRUE(again.damagedCopy().empty());
    EXPECT_EQ(again.table("statTable")->num(1), 1);
}

TEST_F(KvStore, SecondDamageGetsTheNextName) {
    for (int n = 1; n <= 2; ++n) {
        // In the second round this overwrites the fresh file made by the first. The name damaged-1
        // is taken by then, so an earlier copy is never replaced.
        std::ofstream(db(), std::ios::binary | std::ios::trunc) << "not a database at all, not at all";
        KeyValueStore store(db());
        EXPECT_EQ(store.damagedCopy(), dir / ("records.db.damaged-" + std::to_string(n)));
    }
}

TEST_F(KvStore, UnreadableStoredValueReadsNilAndIsKept) {
    { KeyValueStore store(db()); store.save("statTable", Table::list({3})); }
    // A text cut off in the middle of a string. The database itself is sound, so only this record
    // may be lost and no file set aside.
    writeRawRow("achTable", "[\"incompl");
    {
        KeyValueStore store(db());
        EXPECT_TRUE(store.damagedCopy().empty());
        EXPECT_FALSE(store.has("achTable"));
        EXPECT_EQ(store.table("statTable")->num(1), 3);
    }
    // Looks at the file directly once the store is closed, to see that the text went to the
    // damaged table unchanged.
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db().c_str(), &h), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(h, "SELECT key, value FROM damaged", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "achTable");
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), "[\"incompl");
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);  // moved once, not at every open
    sqlite3_finalize(st);
    sqlite3_close(h);
}

TEST_F(KvStore, KeysWithQuotesAreJustKeys) {
    // Pasted into the text of a statement, this key would end it and drop the table. Reading both
    // keys back after a reopen shows that it is stored as plain data.
    const std::string odd = "x'); DROP TABLE records; --";
    {
        KeyValueStore store(db());
        ASSERT_TRUE(store.save(odd, 1));
        ASSERT_TRUE(store.save("statTable", Table::list({4})));
    }
    KeyValueStore store(db());
    EXPECT_EQ(store.get(odd), Value(1));
    EXPECT_EQ(store.table("statTable")->num(1), 4);
}

TEST_F(KvStore, UnopenableFileWorksInMemoryAndSaysSo) {
    fs::create_directories(db());  // a folder where the file should be
    KeyValueStore store(db());
    EXPECT_FALSE(store.isPersistent());
    // The result is false because nothing reaches a file, yet memory takes the value. That differs
    // from a save refused for its contents, which leaves memory as it was.
    EXPECT_FALSE(store.save("statTable", Table::list({1})));
    EXPECT_EQ(store.table("statTable")->num(1), 1);  // the run goes on
}

// A file that opens as a database but whose records table has another shape is set aside like a
// damaged one, and the fresh file saves again (it used to leave every later run in memory only).
TEST_F(KvStore, ForeignShapedDatabaseIsSetAsideAndSavesAgain) {
    const char* shapes[] = {
        "CREATE TABLE records (name TEXT, value TEXT)",                   // no key column
        "CREATE TABLE records (key TEXT, value TEXT)",                    // no primary key
        "CREATE TABLE records (key TEXT, v TEXT, PRIMARY KEY (key))",     // no value column
        "CREATE TABLE records (key TEXT, value TEXT, PRIMARY KEY (key, value))",  // a wider key
    };
    // Each shape is a valid SQLite database, so opening it gives no error; only a look at the
    // columns and the key can tell it apart.
    for (const char* shape : shapes) {
        SCOPED_TRACE(shape);
        fs::remove_all(dir);
        fs::create_directories(dir);
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open(db().c_str(), &h), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(h, shape, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(h);
        // Measured after closing, when the table is in the file. The copy must have the same size,
        // which shows that the foreign data is kept.
        const auto foreignSize = fs::file_size(db());
        {
            KeyValueStore store(db());
            EXPECT_TRUE(store.isPersistent());
            EXPECT_EQ(store.damagedCopy(), dir / "records.db.damaged-1");
            ASSERT_TRUE(fs::exists(dir / "records.db.damaged-1"));
            EXPECT_EQ(fs::file_size(dir / "records.db.damaged-1"), foreignSize);
            EXPECT_TRUE(store.save("statTable", Table::list({5})));
        }
        KeyValueStore again(db());
        EXPECT_TRUE(again.damagedCopy().empty());
        ASSERT_TRUE(again.table("statTable"));
        EXPECT_EQ(again.table("statTable")->num(1), 5);
    }
}

// A list stored with one far position would be written back with that many empty slots at every
// save; it is unreadable instead: nil, the text kept in the damaged table, the rest untouched.
TEST_F(KvStore, FarPositionIsUnreadableAndKept) {
    { KeyValueStore store(db()); store.save("statTable", Table::list({3})); }
    // Only two values, but as a list it would reach to position 1,000,000,000.
    writeRawRow("achTable", R"({"1":0,"1000000000":1})");
    {
        KeyValueStore store(db());
        EXPECT_FALSE(store.has("achTable"));
        EXPECT_EQ(store.table("statTable")->num(1), 3);
        auto far = Table::make();
        far->set(1'000'000'000, 1);
        EXPECT_FALSE(store.save("themeTable", far)) << "a far position is not written either";
        auto edge = Table::make();
        // The limit is inclusive: a value at maxJsonPosition itself is still written.
        edge->set(plat::maxJsonPosition, 1);
        EXPECT_TRUE(store.save("themeTable", edge));
    }
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db().c_str(), &h), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(h, "SELECT key, value FROM damaged", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "achTable");
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), R"({"1":0,"1000000000":1})");
    sqlite3_finalize(st);
    sqlite3_close(h);
}

// The saves of a batch reach the file as one transaction: stopped between any two of its
// statements, the file holds all of them or none.
TEST_F(KvStore, BatchIsOneTransactionWhereverItStops) {
    { KeyValueStore store(db()); store.save({{"a", 0}, {"b", 0}, {"c", 0}}); }
    // Stops the child one statement later each time, until it gets through without being stopped;
    // this covers every gap between statements.
    for (int stopAt = 1;; ++stopAt) {
        SCOPED_TRACE(stopAt);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            KeyValueStore store(db());
            int n = 0;
            // Set after the store is open, so that the statements of opening are not counted.
            // _exit skips destructors, so no clean-up can finish or roll back the batch.
            KeyValueStore::statementHook() = [&n, stopAt] {
                if (++n == stopAt) _exit(42);
            };
            {
                // The saves are written when the batch goes out of scope. Key a is saved twice but
                // becomes one row with its last value, so there are three rows, not four.
                plat::SaveBatch batch(store);
                store.save("a", 1);
                store.save("b", 1);
                store.save("a", 2);
                store.save({{"c", 1}});
            }
            // Leaves at once, so that the child doesn't return into the test runner and carry on
            // with the tests.
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        KeyValueStore store(db());
        // Only 0, 0, 0 or 2, 1, 1 is allowed. The first value of a, 1, fits neither, so it must
        // never be seen in the file.
        const bool none = store.get("a") == Value(0) && store.get("b") == Value(0) && store.get("c") == Value(0);
        const bool all = store.get("a") == Value(2) && store.get("b") == Value(1) && store.get("c") == Value(1);
        EXPECT_TRUE(none || all);
        // Status 0 means that the counter never reached stopAt: with five statements this first
        // happens at 6, and then all values must be there.
        if (WEXITSTATUS(status) == 0) {
            EXPECT_TRUE(all);
            EXPECT_EQ(stopAt, 6) << "five statements: BEGIN, three rows, COMMIT";
            break;
        }
        // Tells the planned stop from any other exit, and the next check ends the loop should the
        // child never finish.
        ASSERT_EQ(WEXITSTATUS(status), 42);
        ASSERT_LT(stopAt, 20);
    }
}

// A damaged page under one record's value is met only when that record is first read: the file
// goes aside as at open, the records already in use live on in the fresh file, and those not read
// yet read as nil. (SQLite's look-up of statTable compares
// it with achTable's key only, never opening the long value of themeTable.)
TEST_F(KvStore, DamageFoundAtAFirstReadKeepsTheRecordsInUse) {
    {
        KeyValueStore store(db());
        auto big = Table::make();
        // Six-digit numbers, 2000 of them, take at least 12,000 bytes of text, too much for one
        // page of 4096, so the value spreads over overflow pages.
        for (std::size_t i = 1; i <= 2000; ++i) big->set(i, static_cast<double>(100000 + i));
        ASSERT_TRUE(store.save({{"achTable", Table::list({"incomplete"})}, {"statTable", Table::list({7})}, {"themeTable", big}}));
    }
    const auto pages = fs::file_size(db()) / 4096;
    ASSERT_GE(pages, 6u);
    {
        // A page in the middle of the file: one of themeTable's overflow pages.
        std::fstream io(db(), std::ios::binary | std::ios::in | std::ios::out);
        // Whole-number division picks the start of a page: with 6 pages the offset is 3 * 4096 =
        // 12288, the fourth page.
        io.seekp(static_cast<std::streamoff>(pages / 2 * 4096));
        io << std::string(4096, '\x5a');
    }
    {
        KeyValueStore store(db());
        EXPECT_TRUE(store.damagedCopy().empty());
        // Has to come before themeTable is read. Only records already in memory can be carried
        // over, and the second look at damagedCopy shows that this read did not touch the bad
        // page.
        TablePtr stats = store.table("statTable");
        ASSERT_TRUE(stats);
        EXPECT_TRUE(store.damagedCopy().empty());
        // This read runs into the damage and sets the file aside within the call.
        EXPECT_FALSE(store.has("themeTable"));
        EXPECT_EQ(store.damagedCopy(), dir / "records.db.damaged-1");
        // Its own data was undamaged, but it had not been read before the file was replaced, so it
        // is nil from now on.
        EXPECT_FALSE(store.has("achTable"));
        EXPECT_TRUE(store.isPersistent());
        // The table held from before is still the live one. Saving it writes both the old 7 and
        // the new 8 to the fresh file.
        stats->set(2, 8);
        EXPECT_TRUE(store.saveKeys({"statTable"}));
    }
    KeyValueStore again(db());
    EXPECT_TRUE(again.damagedCopy().empty());
    ASSERT_TRUE(again.table("statTable"));
    EXPECT_EQ(again.table("statTable")->num(1), 7);
    EXPECT_EQ(again.table("statTable")->num(2), 8);
    EXPECT_FALSE(again.has("achTable"));
    EXPECT_FALSE(again.has("themeTable"));
}

// Runs `work` in a forked child on what looks like a full disk, and gives back what it wrote. No file
// of the child grows past a few bytes: a new file can be made and given a size (that takes no block),
// as on a disk with no free block, but nothing can be written past its start. So SQLite makes its
// -wal and -shm and then cannot write the -shm's first page, the full disk's very failure.
static std::string onAFullDisk(const std::function<std::string()>& work) {
    int out[2];
    if (pipe(out) != 0) return "no pipe";
    pid_t child = fork();
    if (child < 0) return "no fork";
    if (child == 0) {
        close(out[0]);
        signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails, as a full disk's does
        const rlimit few{3, 3};
        setrlimit(RLIMIT_FSIZE, &few);
        const std::string said = work();
        const bool sent = write(out[1], said.data(), said.size()) == static_cast<ssize_t>(said.size());
        _exit(sent ? 0 : 1);
    }
    close(out[1]);
    std::string said;
    char buf[512];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) said += " (the child did not finish)";
    return said;
}

static std::string fileBytes(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A full disk at start: the records file opens but not in its journal mode, as its side files cannot
// be made. The records are read all the same (also the last save, still in the -wal of a run that was
// killed), every save is refused and says so, and nothing of the records on disk changes: it is no
// damage, nothing is set aside.
TEST_F(KvStore, FullDiskAtOpenReadsTheRecordsAndRefusesEverySave) {
    struct Case {
        const char* what;
        bool killed;     // the last run was killed after its last save, which is only in the -wal
        bool noWal;      // not even an empty -wal can be made (a folder is in its place)
        double coins;
    };
    const Case cases[] = {
        {"the last run closed the file", false, false, 345},
        {"the last run was killed", true, false, 346},
        {"no -wal can be made", false, true, 345},
    };
    const fs::path wal = dir / "records.db-wal";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        {
            KeyValueStore store(db());
            ASSERT_TRUE(store.save({{"themeTable", Table::list({345, 0})}, {"statTable", Table::list({7, 3})}}));
        }
        if (c.killed) {
            pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                KeyValueStore store(db());
                store.save("themeTable", Table::list({346, 0}));
                _exit(0);
            }
            waitpid(child, nullptr, 0);
            ASSERT_GT(fs::file_size(wal), 0u);
        }
        if (c.noWal) fs::create_directory(wal);
        const std::string fileBefore = fileBytes(db()), walBefore = c.noWal ? "" : fileBytes(wal);

        const std::string seen = onAFullDisk([this] {
            KeyValueStore store(db());
            std::ostringstream s;
            TablePtr themes = store.table("themeTable"), stats = store.table("statTable");
            s << "coins " << (themes ? themes->num(1) : -1) << ", stats " << (stats ? stats->num(1) : -1);
            if (themes) themes->set(1, 400);
            s << ", saved " << store.saveKeys({"themeTable"}) << store.save("goalSaveTable", Table::list({1}));
            store.beginBatch();
            store.save("rewardGot", "20240503");
            s << store.endBatch();
            s << ", persistent " << store.isPersistent() << ", set aside " << !store.damagedCopy().empty();
            return s.str();
        });
        std::ostringstream expected;
        expected << "coins " << c.coins << ", stats 7, saved 000, persistent 0, set aside 0";
        EXPECT_EQ(seen, expected.str());

        EXPECT_EQ(fileBytes(db()), fileBefore);
        if (c.noWal) EXPECT_TRUE(fs::is_empty(wal));
        else EXPECT_EQ(fileBytes(wal), walBefore);
        for (const auto& e : fs::directory_iterator(dir))
            EXPECT_EQ(e.path().string().find(".damaged"), std::string::npos) << e.path();

        // With room again, the next start reads the same records and saves them.
        if (c.noWal) fs::remove(wal);
        KeyValueStore store(db());
        EXPECT_TRUE(store.damagedCopy().empty());
        ASSERT_TRUE(store.table("themeTable"));
        EXPECT_EQ(store.table("themeTable")->num(1), c.coins);
        EXPECT_TRUE(store.save("themeTable", Table::list({400, 0})));
    }
}
