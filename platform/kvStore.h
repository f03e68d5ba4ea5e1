#pragma once
// The key-value store of the persisted records: values under string keys in
// one SQLite file.
//
// - Reading a key gives the value last saved under it, or nil.
// - One live value per key for the life of the store: every reader of a table
//   gets the same object, so a change through any holder is seen by all of
//   them, and saving writes the object's current contents. Saving another
//   object under the key makes it the live one.
// - A save of one or more keys is one transaction (so is a batch of saves), in WAL mode with
//   synchronous=FULL, so a crash or kill at any moment loses at most the save
//   under way, never an earlier one, and never half a save.
// - The open reads only the keys; a record's row is read, parsed and checked
//   when it is first asked for, and later reads never touch the disk.
// - A damaged database (not a database, truncated, a damaged page found by
//   SQLite as it reads) is renamed aside ("<file>.damaged-<n>") and a fresh one
//   started, and so is a database whose tables have another shape (no `key`
//   primary key). Found at open, the store starts empty; found at a record's
//   first read, that record and the others not read yet read as nil, and the
//   records in use are written to the fresh file. A stored value that is not
//   readable JSON (or has a position past maxJsonPosition) reads as nil and is
//   moved to the file's "damaged" table. Each is reported on stderr.
// - A file that opens but not in its journal mode (a full disk, where its -wal and -shm cannot be
//   made, or a read-only folder) is not damage: its records are read without writing to it (with
//   what a killed run left in its -wal, wherever that file can be opened) and every save is
//   refused, saying so on stderr. Nothing on disk changes, nothing is set aside.
// - If the file cannot be opened or read at all the store still works in memory for
//   the run; saves then report failure.
// - Read-only or in memory, saves still change the live values for the run, and give false.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace plat {

class KeyValueStore {
public:
    explicit KeyValueStore(std::filesystem::path file);
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // The live value under `key`; nil when none was ever saved.
    Value get(std::string_view key) const;
    // The live table under `key`; null when absent or not a table.
    TablePtr table(std::string_view key) const { return get(key).asTable(); }
    bool has(std::string_view key) const { return !get(key).isNil(); }
    std::vector<std::string> keys() const;

    // Stores `value` under `key` (nil removes the key) and makes it the live
    // value. False, with nothing changed in memory or on disk, when the value
    // cannot be written (a table containing itself) or the write fails. In
    // memory-only mode the live values still change and the save gives false.
    bool save(std::string key, Value value);
    // All or nothing, as one transaction.
    bool save(std::vector<std::pair<std::string, Value>> items);
    // Writes the current contents of the live values under these keys.
    bool saveKeys(const std::vector<std::string>& keys);

    // Saves between beginBatch() and the matching endBatch() change the live values at once but
    // reach the file together, as one transaction, when the outermost batch ends: a kill at any
    // moment keeps all of them or none. A key saved twice in a batch is written as last saved.
    // Prefer SaveBatch. endBatch() gives false when the batch's write failed.
    void beginBatch();
    bool endBatch();
    bool inBatch() const { return batchDepth_ > 0; }

    // Tests only: called just before every statement that writes the file (BEGIN, each row,
    // COMMIT), so a test can stop the process between two of them. Empty in the game.
    static std::function<void()>& statementHook();

    // For a record found with the wrong type: keeps its stored text in the
    // "damaged" table and says so on stderr. The caller then saves a default.
    void setAside(std::string_view key, std::string_view why);
    // For a record that stays in use but had entries of the wrong type: copies its stored text to
    // the "damaged" table (the row stays) and says so on stderr. False when nothing was copied.
    bool keepDamagedCopy(std::string_view key, std::string_view why);

    const std::filesystem::path& path() const { return path_; }
    // True while saves reach the file.
    bool isPersistent() const { return db_ != nullptr && !readOnly_; }
    // True while the records are read from a file that cannot be written.
    bool isReadOnly() const { return readOnly_; }
    // The name the damaged database of this open was moved to, if any.
    const std::filesystem::path& damagedCopy() const { return damagedCopy_; }

private:
    enum class OpenResult { Ok, Damaged, Failed };
    OpenResult openFile(std::string& error);
    // Opens the file to read its records only, changing nothing on disk; false (`error` says why)
    // when it cannot be read either.
    bool openReadOnly(std::string& error);
    // Says on stderr that a save of these keys is not kept.
    void refused(const std::vector<std::pair<std::string, std::optional<std::string>>>& texts) const;
    void closeFile();
    void moveDamagedFile(const std::string& why);
    bool exec(const char* sql);
    bool execWrite(const char* sql);
    bool step(sqlite3_stmt* st);
    // The first read of a key the file holds: its row parsed into live_, or nil (set aside).
    Value readRow(const std::string& key);
    // A damaged page met at a read: the file goes aside and the records in use go to a fresh one.
    void fileDamagedInUse(const std::string& why);
    // One transaction of upserts (text) and removals (nullopt).
    bool writeTexts(const std::vector<std::pair<std::string, std::optional<std::string>>>& texts);

    std::filesystem::path path_;
    std::filesystem::path damagedCopy_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    // Read rows, and the keys whose rows are not read yet; a key is in one of them at most.
    mutable std::map<std::string, Value, std::less<>> live_;
    mutable std::set<std::string, std::less<>> unread_;
    bool readOnly_ = false;
    int batchDepth_ = 0;
    std::vector<std::pair<std::string, std::optional<std::string>>> pending_;
};

// One batch of saves for the span of a scope (see KeyValueStore::beginBatch).
class SaveBatch {
public:
    explicit SaveBatch(KeyValueStore& store) : store_(store) { store_.beginBatch(); }
    ~SaveBatch() { store_.endBatch(); }
    SaveBatch(const SaveBatch&) = delete;
    SaveBatch& operator=(const SaveBatch&) = delete;

private:
    KeyValueStore& store_;
};

// "<file>.damaged-<n>" for the first n >= 1 not yet taken.
std::filesystem::path freeDamagedName(const std::filesystem::path& file);

} // namespace plat
