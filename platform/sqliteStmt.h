/*
 * Wraps one SQLite statement: prepare in the constructor, bind with text() and integer(), then
 * call step() per row or run() for a statement without rows. Bind positions count from 1, columns
 * from 0.
 */
#pragma once
// A prepared SQLite statement that finalises itself (the game service's own tables).
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace plat {

class Stmt {
public:
    Stmt(sqlite3* db, const char* sql) {
        if (db && sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "game service: %s\n", sqlite3_errmsg(db));
            st_ = nullptr;
        }
    }
    // Finalising a null statement does nothing, so a failed prepare needs no special case.
    ~Stmt() { sqlite3_finalize(st_); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    explicit operator bool() const { return st_ != nullptr; }
    Stmt& text(int i, const std::string& s) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so `s` may be a temporary.
        sqlite3_bind_text(st_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& integer(int i, std::int64_t v) {
        sqlite3_bind_int64(st_, i, v);
        return *this;
    }
    // False means either no more rows or an error.
    bool step() { return st_ && sqlite3_step(st_) == SQLITE_ROW; }
    bool run() { return st_ && sqlite3_step(st_) == SQLITE_DONE; }
    std::string col(int i) const {
        auto p = sqlite3_column_text(st_, i);
        return p ? reinterpret_cast<const char*>(p) : "";
    }
    std::int64_t num(int i) const { return sqlite3_column_int64(st_, i); }

private:
    sqlite3_stmt* st_ = nullptr;
};

} // namespace plat
