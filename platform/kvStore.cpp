#include "platform/kvStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <iostream>
#include <optional>
#include <system_error>
#include <set>

#include "platform/json.h"

namespace plat {

namespace fs = std::filesystem;

namespace {

bool isDamageCode(int rc) {
    // Extended result codes carry the primary code in their low byte. SQLITE_CORRUPT_VTAB is 267,
    // and 267 & 0xff is 11, which is SQLITE_CORRUPT.
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// One prepared statement for the span of a call.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    // A failed prepare leaves stmt_ null, and finalizing null does nothing, so this holds on every
    // path.
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return stmt_; }
    int prepareCode() const { return rc_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_;
};

void bindText(sqlite3_stmt* st, int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the caller's text need not
    // outlive the binding.
    sqlite3_bind_text(st, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::string columnText(sqlite3_stmt* st, int col) {
    // The text is fetched before its byte count, so the count is that of the UTF-8 form. Passing
    // the count on keeps text with an embedded zero byte whole.
    const unsigned char* p = sqlite3_column_text(st, col);
    int n = sqlite3_column_bytes(st, col);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string();
}

// The columns of `table` as name -> primary-key position (0 = not in the key); empty when the
// table does not exist. False when the schema cannot be read (`rc` says why).
bool tableColumns(sqlite3* db, const char* table, std::map<std::string, int>& out, int& rc) {
    Statement info(db, "SELECT name, pk FROM pragma_table_info(?1)");
    rc = info.prepareCode();
    if (rc != SQLITE_OK) return false;
    bindText(info.get(), 1, table);
    while ((rc = sqlite3_step(info.get())) == SQLITE_ROW) out[columnText(info.get(), 0)] = sqlite3_column_int(info.get(), 1);
    return rc == SQLITE_DONE;
}

// Why the file's tables cannot hold the records, or "" when they can (or do not exist yet):
// `records` needs `key` as its whole primary key and a `value` column; `damaged` needs `key`,
// `value` and `noted`. False when the schema cannot be read.
bool shapeProblem(sqlite3* db, std::string& problem, int& rc) {
    std::map<std::string, int> records, damaged;
    if (!tableColumns(db, "records", records, rc) || !tableColumns(db, "damaged", damaged, rc)) return false;
    int keyParts = 0;
    // pk is the 1-based place of a column in the primary key. A key of (key, lang) gives 1 and 2,
    // so keyParts is 2 and the table is refused even though records["key"] is 1.
    for (const auto& [name, pk] : records) keyParts += pk > 0;
    if (!records.empty() && (!records.count("key") || !records.count("value") || records["key"] != 1 || keyParts != 1))
        problem = "its records table has another shape (no key column as its whole primary key, or no value column)";
    else if (!damaged.empty() && (!damaged.count("key") || !damaged.count("value") || !damaged.count("noted")))
        problem = "its damaged table has another shape";
    return true;
}

} // namespace

fs::path freeDamagedName(const fs::path& file) {
    for (int n = 1;; ++n) {
        fs::path candidate = file;
        candidate += ".damaged-" + std::to_string(n);
        std::error_code ec;
        if (!fs::exists(candidate, ec) && !ec) return candidate;
    }
}

KeyValueStore::KeyValueStore(fs::path file) : path_(std::move(file)) {
    std::error_code ec;
    if (path_.has_parent_path()) fs::create_directories(path_.parent_path(), ec);

    std::string error;
    OpenResult r = openFile(error);
    if (r == OpenResult::Damaged) {
        closeFile();
        unread_.clear();
        moveDamagedFile(error);
        r = openFile(error);
    }
    if (r != OpenResult::Ok) {
        closeFile();
        live_.clear();
        unread_.clear();
        // Not damage (that was set aside above): most likely the file cannot be opened in its journal
        // mode, as on a full disk or in a read-only folder. The records in it are still the player's.
        std::string readError;
        if (fs::exists(path_, ec) && openReadOnly(readError)) {
            std::cerr << "kvStore: cannot write " << path_.string() << " (" << error
                      << "); its records are read, and no save is kept for this run\n";
            return;
        }
        unread_.clear();
        std::cerr << "kvStore: cannot use " << path_.string() << " (" << error
                  << (readError.empty() ? "" : "; nor read it: " + readError)
                  << "); records are kept in memory only for this run\n";
    }
}

KeyValueStore::~KeyValueStore() { closeFile(); }

bool KeyValueStore::exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

KeyValueStore::OpenResult KeyValueStore::openFile(std::string& error) {
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto fail = [&](int code) {
        // db_ is null when SQLite could not even allocate a handle; then only the code itself can
        // be turned into a message.
        error = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
        return isDamageCode(code) ? OpenResult::Damaged : OpenResult::Failed;
    };
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_extended_result_codes(db_, 1);
    // Waits up to two seconds for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(db_, 2000);

    // A file that opens but whose tables have another shape (made by something else, or an old
    // build) cannot hold the records: it is set aside as damaged, untouched, rather than leaving
    // every later run in memory only.
    {
        std::string shape;
        // This must come before the setup statements: CREATE TABLE IF NOT EXISTS accepts an
        // existing table of any shape, so the mismatch would surface only when a later statement
        // fails.
        if (!shapeProblem(db_, shape, rc)) return fail(rc);
        if (!shape.empty()) {
            error = shape;
            return OpenResult::Damaged;
        }
    }

    // Every statement here touches the file, so a damaged one shows up now
    // rather than at some later read.
    const char* setup[] = {
        "PRAGMA journal_mode=WAL",
        "PRAGMA synchronous=FULL",
        "CREATE TABLE IF NOT EXISTS records (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) WITHOUT ROWID",
        "CREATE TABLE IF NOT EXISTS damaged (key TEXT NOT NULL, value TEXT, noted TEXT NOT NULL)",
    };
    for (const char* sql : setup) {
        rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return fail(rc);
    }
    // Only the keys are read now (every page of the table's tree, where SQLite checks what it
    // reads); a value is read and parsed when it is first asked for.
    {
        // The table is stored in key order, so inserting with a hint at the end of unread_ is
        // cheap. The hint affects speed only; keys in another order would still land in the right
        // place.
        Statement all(db_, "SELECT key FROM records");
        if (all.prepareCode() != SQLITE_OK) return fail(all.prepareCode());
        while ((rc = sqlite3_step(all.get())) == SQLITE_ROW) unread_.insert(unread_.end(), columnText(all.get(), 0));
        if (rc != SQLITE_DONE) return fail(rc);
    }

    // These three statements live as long as the connection and are reused for each row, so
    // whoever uses one must reset it and bind it anew.
    rc = sqlite3_prepare_v2(db_,
                            "INSERT INTO records (key, value) VALUES (?1, ?2) "
                            "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                            -1, &upsert_, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    rc = sqlite3_prepare_v2(db_, "DELETE FROM records WHERE key = ?1", -1, &erase_, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    rc = sqlite3_prepare_v2(db_, "SELECT value FROM records WHERE key = ?1", -1, &select_, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    return OpenResult::Ok;
}

bool KeyValueStore::openReadOnly(std::string& error) {
    // First as the file's one user, with its WAL index in memory: that needs no -shm, and a -wal left
    // by a killed run is read too. Then, when even that cannot be (no -wal can be made, the file
    // itself is read-only), as an unchanging file: only what the file holds, a killed run's -wal
    // staying on disk for a later start. Neither writes to the file, and neither checkpoints it.
    std::string uri = "file:";
    for (char c : fs::absolute(path_).string()) {
        if (c == '%' || c == '?' || c == '#') {
            const char hex[] = "0123456789abcdef";
            uri += '%';
            uri += hex[(static_cast<unsigned char>(c) >> 4) & 0xf];
            uri += hex[static_cast<unsigned char>(c) & 0xf];
        } else {
            uri += c;
        }
    }
    uri += "?immutable=1";
    for (const bool alone : {true, false}) {
        closeFile();
        unread_.clear();
        int rc = alone ? sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr)
                       : sqlite3_open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_extended_result_codes(db_, 1);
            if (alone) {
                sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
                rc = sqlite3_exec(db_, "PRAGMA locking_mode=EXCLUSIVE; PRAGMA query_only=ON", nullptr, nullptr, nullptr);
            }
        }
        std::map<std::string, int> records;
        if (rc == SQLITE_OK && tableColumns(db_, "records", records, rc) && !records.empty()) {
            Statement all(db_, "SELECT key FROM records");
            rc = all.prepareCode();
            if (rc == SQLITE_OK)
                while ((rc = sqlite3_step(all.get())) == SQLITE_ROW) unread_.insert(unread_.end(), columnText(all.get(), 0));
            if (rc == SQLITE_DONE) rc = sqlite3_prepare_v2(db_, "SELECT value FROM records WHERE key = ?1", -1, &select_, nullptr);
        }
        if (rc == SQLITE_OK || rc == SQLITE_DONE) {
            readOnly_ = true;
            return true;
        }
        // Damage found here is left as it is, as anything else: nothing may change on disk while the
        // file cannot be written, and a later start with room sets it aside.
        error = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    }
    closeFile();
    return false;
}

void KeyValueStore::closeFile() {
    readOnly_ = false;
    sqlite3_finalize(upsert_);
    sqlite3_finalize(erase_);
    sqlite3_finalize(select_);
    upsert_ = erase_ = select_ = nullptr;
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

void KeyValueStore::moveDamagedFile(const std::string& why) {
    // Call this with the connection closed and before the next openFile, which creates a new file
    // under the name freed here.
    fs::path target = freeDamagedName(path_);
    std::error_code ec;
    fs::rename(path_, target, ec);
    if (ec) {
        std::cerr << "kvStore: " << path_.string() << " is damaged (" << why << ") and could not be moved aside: "
                  << ec.message() << "\n";
        return;
    }
    // The write-ahead log belongs to the damaged file; keep it with it.
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::path side = path_;
        // The suffix goes after the whole new name, as in "x.db.damaged-1-wal", because SQLite
        // looks for a log under the database's full name. A log left behind would sit beside the
        // fresh database.
        side += suffix;
        if (!fs::exists(side, ec)) continue;
        fs::path sideTarget = target;
        sideTarget += suffix;
        fs::rename(side, sideTarget, ec);
    }
    damagedCopy_ = target;
    std::cerr << "kvStore: " << path_.string() << " is damaged (" << why << "); kept as " << target.string()
              << ", starting with empty records\n";
}

Value KeyValueStore::get(std::string_view key) const {
    if (auto it = live_.find(key); it != live_.end()) return it->second;
    auto u = unread_.find(key);
    if (u == unread_.end()) return Value();
    // The key is copied because erasing u destroys the string it points to. Erasing first also
    // keeps the key from being in unread_ and live_ at once when readRow adds it.
    const std::string k = *u;
    unread_.erase(u);
    // The first read fills the live value from the file.
    return const_cast<KeyValueStore*>(this)->readRow(k);
}

Value KeyValueStore::readRow(const std::string& key) {
    if (!db_ || !select_) return Value();
    sqlite3_reset(select_);
    bindText(select_, 1, key);
    const int rc = sqlite3_step(select_);
    std::optional<std::string> text;
    if (rc == SQLITE_ROW) text = columnText(select_, 0);
    sqlite3_reset(select_);
    sqlite3_clear_bindings(select_);
    if (rc != SQLITE_ROW) {
        if (isDamageCode(rc) && !readOnly_) fileDamagedInUse(sqlite3_errmsg(db_));
        else if (rc != SQLITE_DONE) std::cerr << "kvStore: cannot read \"" << key << "\": " << sqlite3_errmsg(db_) << "\n";
        return Value();
    }
    std::string why;
    std::optional<Value> value = parseJson(*text, &why);
    if (!value) {
        setAside(key, "stored value is not readable (" + why + ")");
        return Value();
    }
    return live_.emplace(key, std::move(*value)).first->second;
}

void KeyValueStore::fileDamagedInUse(const std::string& why) {
    // The rows not read yet are lost with the file, as a damaged file found at open loses them all;
    // the records in use go on and are written to a fresh file.
    closeFile();
    // Cleared before openFile, which fills unread_ again from whatever file it opens.
    unread_.clear();
    moveDamagedFile(why);
    std::string error;
    if (openFile(error) != OpenResult::Ok) {
        std::cerr << "kvStore: cannot use " << path_.string() << " (" << error
                  << "); records are kept in memory only for this run\n";
        closeFile();
        return;
    }
    // The live values are encoded again from memory, so changes made to a table since its last
    // save are written too. A value that cannot be encoded is left out, and the others still go.
    std::vector<std::pair<std::string, std::optional<std::string>>> texts;
    for (const auto& [key, value] : live_)
        if (auto text = toJson(value)) texts.emplace_back(key, std::move(text));
    if (!texts.empty() && !writeTexts(texts)) std::cerr << "kvStore: the records in use were not written again\n";
}

std::vector<std::string> KeyValueStore::keys() const {
    std::vector<std::string> out;
    for (const auto& [k, v] : live_) out.push_back(k);
    // No key is listed twice, because a key is in live_ or unread_ but not both. Keys not read yet
    // are listed without touching their rows.
    out.insert(out.end(), unread_.begin(), unread_.end());
    std::sort(out.begin(), out.end());
    return out;
}

bool KeyValueStore::save(std::string key, Value value) {
    std::vector<std::pair<std::string, Value>> items;
    items.emplace_back(std::move(key), std::move(value));
    return save(std::move(items));
}

bool KeyValueStore::saveKeys(const std::vector<std::string>& keys) {
    std::vector<std::pair<std::string, Value>> items;
    // get may read the row from the file first. A key that gives nil goes into the save as a
    // removal.
    for (const std::string& k : keys) items.emplace_back(k, get(k));
    return save(std::move(items));
}

bool KeyValueStore::save(std::vector<std::pair<std::string, Value>> items) {
    // Encode everything first: a value that cannot be written refuses the
    // whole save before anything is touched.
    std::vector<std::pair<std::string, std::optional<std::string>>> texts;
    for (const auto& [key, value] : items) {
        if (value.isNil()) {
            texts.emplace_back(key, std::nullopt);
            continue;
        }
        auto text = toJson(value);
        if (!text) {
            std::cerr << "kvStore: cannot write \"" << key << "\" (it contains itself, nests too deeply or has a "
                      << "position past " << maxJsonPosition << "); save refused\n";
            return false;
        }
        texts.emplace_back(key, std::move(text));
    }

    if (batchDepth_ > 0) {
        // Kept for the batch's one transaction; the text is what this save would have written.
        for (auto& [key, text] : texts) {
            auto it = std::find_if(pending_.begin(), pending_.end(), [&](const auto& p) { return p.first == key; });
            if (it != pending_.end()) it->second = std::move(text);
            else pending_.emplace_back(key, std::move(text));
        }
    } else if (readOnly_) {
        refused(texts);
    } else if (db_ && !writeTexts(texts)) {
        return false;
    }

    for (auto& [key, value] : items) {
        if (auto u = unread_.find(key); u != unread_.end()) unread_.erase(u);
        if (value.isNil())
            live_.erase(key);
        else
            live_[key] = std::move(value);
    }
    return db_ != nullptr && !readOnly_;
}

void KeyValueStore::refused(const std::vector<std::pair<std::string, std::optional<std::string>>>& texts) const {
    std::string keys;
    for (const auto& [key, text] : texts) keys += (keys.empty() ? "\"" : ", \"") + key + "\"";
    std::cerr << "kvStore: save of " << keys << " refused: " << path_.string() << " is read-only this run\n";
}

bool KeyValueStore::step(sqlite3_stmt* st) {
    if (statementHook()) statementHook()();
    // Neither the upsert nor the delete returns rows, so SQLITE_DONE is the one success code.
    // Deleting a key that has no row succeeds as well.
    return sqlite3_step(st) == SQLITE_DONE;
}

bool KeyValueStore::execWrite(const char* sql) {
    if (statementHook()) statementHook()();
    return exec(sql);
}

bool KeyValueStore::writeTexts(const std::vector<std::pair<std::string, std::optional<std::string>>>& texts) {
    // IMMEDIATE takes the write lock at the start, so a lock held by another connection shows up
    // here, before a row has changed. A failed BEGIN opens no transaction, so there is nothing to
    // roll back.
    if (!execWrite("BEGIN IMMEDIATE")) {
        std::cerr << "kvStore: save failed: " << sqlite3_errmsg(db_) << "\n";
        return false;
    }
    for (const auto& [key, text] : texts) {
        sqlite3_stmt* st = text ? upsert_ : erase_;
        sqlite3_reset(st);
        // The statements are shared between rows and saves, and bindings survive a reset, so the
        // previous row's key and text are cleared first.
        sqlite3_clear_bindings(st);
        bindText(st, 1, key);
        if (text) bindText(st, 2, *text);
        const bool ok = step(st);
        sqlite3_reset(st);
        if (!ok) {
            // The message is read before the ROLLBACK, which would replace it with its own result.
            std::cerr << "kvStore: save of \"" << key << "\" failed: " << sqlite3_errmsg(db_)
                      << "; nothing of this save was kept\n";
            exec("ROLLBACK");
            return false;
        }
    }
    if (!execWrite("COMMIT")) {
        std::cerr << "kvStore: save failed at commit: " << sqlite3_errmsg(db_) << "\n";
        // A COMMIT that fails as busy leaves the transaction open, and the next BEGIN would then
        // be refused.
        exec("ROLLBACK");
        return false;
    }
    return true;
}

void KeyValueStore::beginBatch() { ++batchDepth_; }

bool KeyValueStore::endBatch() {
    if (batchDepth_ == 0) return false;
    if (--batchDepth_ > 0) return true;
    auto texts = std::move(pending_);
    pending_.clear();
    if (readOnly_) {
        if (!texts.empty()) refused(texts);
        return false;
    }
    if (texts.empty() || !db_) return db_ != nullptr;
    if (writeTexts(texts)) return true;
    std::cerr << "kvStore: the " << texts.size() << " records of one batch were not written\n";
    return false;
}

std::function<void()>& KeyValueStore::statementHook() {
    // One hook serves all stores in the process.
    static std::function<void()> hook;
    return hook;
}

bool KeyValueStore::keepDamagedCopy(std::string_view key, std::string_view why) {
    std::cerr << "kvStore: \"" << key << "\" in " << path_.string() << ": " << why
              << (readOnly_ ? "; the stored text is left in place (the file is read-only)"
                            : "; the stored text is kept in the damaged table")
              << "\n";
    if (!db_ || readOnly_) return false;
    Statement copy(db_,
                   "INSERT INTO damaged (key, value, noted) "
                   "SELECT key, value, datetime('now') FROM records WHERE key = ?1");
    if (copy.prepareCode() != SQLITE_OK) return false;
    bindText(copy.get(), 1, key);
    return sqlite3_step(copy.get()) == SQLITE_DONE;
}

void KeyValueStore::setAside(std::string_view key, std::string_view why) {
    std::cerr << "kvStore: \"" << key << "\" in " << path_.string() << ": " << why
              << (readOnly_ ? "; reading it as its default, the stored text left in place (the file is read-only)"
                            : "; reading it as its default, the stored text is kept in the damaged table")
              << "\n";
    if (!db_ || readOnly_) return;
    Statement copy(db_,
                   "INSERT INTO damaged (key, value, noted) "
                   "SELECT key, value, datetime('now') FROM records WHERE key = ?1");
    Statement drop(db_, "DELETE FROM records WHERE key = ?1");
    if (copy.prepareCode() != SQLITE_OK || drop.prepareCode() != SQLITE_OK) return;
    if (!exec("BEGIN IMMEDIATE")) return;
    bindText(copy.get(), 1, key);
    bindText(drop.get(), 1, key);
    if (sqlite3_step(copy.get()) == SQLITE_DONE && sqlite3_step(drop.get()) == SQLITE_DONE)
        exec("COMMIT");
    else
        exec("ROLLBACK");
    if (auto it = live_.find(key); it != live_.end()) live_.erase(it);
    if (auto u = unread_.find(key); u != unread_.end()) unread_.erase(u);
    // A save of this key earlier in an open batch would bring the damaged value back.
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(), [&](const auto& p) { return p.first == key; }),
                   pending_.end());
}

} // namespace plat
