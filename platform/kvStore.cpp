#include "platform/kvStore.h"

#include <sqlite3.h>

#include <iostream>
#include <optional>
#include <system_error>

#include "platform/json.h"

namespace plat {

namespace fs = std::filesystem;

namespace {

bool isDamageCode(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// One prepared statement for the span of a call.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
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
    sqlite3_bind_text(st, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::string columnText(sqlite3_stmt* st, int col) {
    const unsigned char* p = sqlite3_column_text(st, col);
    int n = sqlite3_column_bytes(st, col);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string();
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
        live_.clear();
        moveDamagedFile(error);
        r = openFile(error);
    }
    if (r != OpenResult::Ok) {
        std::cerr << "kvStore: cannot use " << path_.string() << " (" << error
                  << "); records are kept in memory only for this run\n";
        closeFile();
        live_.clear();
    }
}

KeyValueStore::~KeyValueStore() { closeFile(); }

bool KeyValueStore::exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

KeyValueStore::OpenResult KeyValueStore::openFile(std::string& error) {
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto fail = [&](int code) {
        error = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
        return isDamageCode(code) ? OpenResult::Damaged : OpenResult::Failed;
    };
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 2000);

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
    {
        Statement check(db_, "PRAGMA quick_check");
        if (check.prepareCode() != SQLITE_OK) return fail(check.prepareCode());
        rc = sqlite3_step(check.get());
        if (rc != SQLITE_ROW) return fail(rc);
        std::string verdict = columnText(check.get(), 0);
        if (verdict != "ok") {
            error = "integrity check: " + verdict.substr(0, verdict.find('\n'));
            return OpenResult::Damaged;
        }
    }

    std::vector<std::pair<std::string, std::string>> unreadable;
    {
        Statement all(db_, "SELECT key, value FROM records");
        if (all.prepareCode() != SQLITE_OK) return fail(all.prepareCode());
        while ((rc = sqlite3_step(all.get())) == SQLITE_ROW) {
            std::string key = columnText(all.get(), 0);
            std::string text = columnText(all.get(), 1);
            if (auto v = parseJson(text))
                live_[key] = std::move(*v);
            else
                unreadable.emplace_back(std::move(key), std::move(text));
        }
        if (rc != SQLITE_DONE) return fail(rc);
    }

    rc = sqlite3_prepare_v2(db_,
                            "INSERT INTO records (key, value) VALUES (?1, ?2) "
                            "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                            -1, &upsert_, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    rc = sqlite3_prepare_v2(db_, "DELETE FROM records WHERE key = ?1", -1, &erase_, nullptr);
    if (rc != SQLITE_OK) return fail(rc);

    for (const auto& [key, text] : unreadable) setAside(key, "stored value is not readable");
    return OpenResult::Ok;
}

void KeyValueStore::closeFile() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(erase_);
    upsert_ = erase_ = nullptr;
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

void KeyValueStore::moveDamagedFile(const std::string& why) {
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
    auto it = live_.find(key);
    return it == live_.end() ? Value() : it->second;
}

std::vector<std::string> KeyValueStore::keys() const {
    std::vector<std::string> out;
    for (const auto& [k, v] : live_) out.push_back(k);
    return out;
}

bool KeyValueStore::save(std::string key, Value value) {
    std::vector<std::pair<std::string, Value>> items;
    items.emplace_back(std::move(key), std::move(value));
    return save(std::move(items));
}

bool KeyValueStore::saveKeys(const std::vector<std::string>& keys) {
    std::vector<std::pair<std::string, Value>> items;
    for (const std::string& k : keys) items.emplace_back(k, get(k));
    return save(std::move(items));
}

bool KeyValueStore::save(std::vector<std::pair<std::string, Value>> items) {
    // Encode everything first: a value that cannot be written refuses the
    // whole save before anything is touched.
    std::vector<std::optional<std::string>> texts;
    for (const auto& [key, value] : items) {
        if (value.isNil()) {
            texts.emplace_back();
            continue;
        }
        auto text = toJson(value);
        if (!text) {
            std::cerr << "kvStore: cannot write \"" << key << "\" (it contains itself or nests too deeply); save refused\n";
            return false;
        }
        texts.push_back(std::move(text));
    }

    if (db_) {
        if (!exec("BEGIN IMMEDIATE")) {
            std::cerr << "kvStore: save failed: " << sqlite3_errmsg(db_) << "\n";
            return false;
        }
        for (std::size_t i = 0; i < items.size(); ++i) {
            sqlite3_stmt* st = texts[i] ? upsert_ : erase_;
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
            bindText(st, 1, items[i].first);
            if (texts[i]) bindText(st, 2, *texts[i]);
            int rc = sqlite3_step(st);
            sqlite3_reset(st);
            if (rc != SQLITE_DONE) {
                std::cerr << "kvStore: save of \"" << items[i].first << "\" failed: " << sqlite3_errmsg(db_)
                          << "; nothing of this save was kept\n";
                exec("ROLLBACK");
                return false;
            }
        }
        if (!exec("COMMIT")) {
            std::cerr << "kvStore: save failed at commit: " << sqlite3_errmsg(db_) << "\n";
            exec("ROLLBACK");
            return false;
        }
    }

    for (auto& [key, value] : items) {
        if (value.isNil())
            live_.erase(key);
        else
            live_[key] = std::move(value);
    }
    return db_ != nullptr;
}

void KeyValueStore::setAside(std::string_view key, std::string_view why) {
    std::cerr << "kvStore: \"" << key << "\" in " << path_.string() << ": " << why
              << "; reading it as its default, the stored text is kept in the damaged table\n";
    if (!db_) return;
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
}

} // namespace plat
