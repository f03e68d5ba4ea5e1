/*
 * Keeps the saved tables in a shape their readers can rely on. Making a Records object runs a scan
 * that takes out wrongly typed entries, while a table that is absent, or stored as some other
 * type, is replaced by its default when it is read. entryKind() holds the type rules and
 * defaultTable() the starting contents, so the two must agree. Callers get the store's live table,
 * change it in place and then save the whole record.
 */
#include "records/records.h"

#include <algorithm>
#include <cmath>

namespace rec {

using plat::Table;
using plat::TablePtr;
using plat::Value;

namespace {

TablePtr repeated(std::size_t n, const Value& v) {
    auto t = Table::make();
    for (std::size_t i = 1; i <= n; ++i) t->set(i, v);
    return t;
}

TablePtr goalSaveDefault() {
    auto t = Table::make();
    t->set(goals::dayKey, 0);  // a number, so it equals no day key
    t->set(goals::daysAllMet, 0);
    t->set(goals::todayAllMet, 0);
    // The slots are grouped by field, not by goal: goal 2 has its kind in entry 5, its target in 8
    // and its progress in 11.
    for (int s = 1; s <= 3; ++s) {
        t->set(goals::kindEntry(s), "");
        t->set(goals::targetEntry(s), 0);
        t->set(goals::progressEntry(s), 0);
    }
    t->set(goals::levels, repeated(goals::kindCount, 0));
    return t;
}

// Entries 3 and 4 get separate tables, made anew on each call, so filling one does not fill the
// other.
TablePtr operativeLettersDefault() {
    return Table::list({"", "", Value(Table::make()), Value(Table::make())});
}

using Kind = plat::Value::Kind;

// The kind entry i of a record must have, or Nil when any kind will do. Only entries that are
// present are checked: an absent entry reads as its default anyway.
Kind entryKind(std::string_view key, std::size_t i, const Value& v) {
    if (key == keys::statTable) return Kind::Number;
    if (key == keys::achTable) return Kind::String;
    // Entries 1 and 2 are the coins and the active theme; the ownership flags start at entry 3.
    if (key == keys::themeTable) return i <= theme::active ? Kind::Number : Kind::Bool;
    if (key == keys::avatarTable) return i == avatar::active ? Kind::String : Kind::Bool;
    if (key == keys::settingsTable || key == keys::myScreenShots) return Kind::Bool;
    if (key == keys::goalSaveTable) {
        // A string passes as it is and anything else is held to Number, so a boolean day key is
        // reported but the initial 0 is not.
        if (i == goals::dayKey) return v.isString() ? Kind::String : Kind::Number;  // 0 until the first draw
        if (i == goals::levels) return Kind::Table;
        if (i >= goals::kindEntry(1) && i <= goals::kindEntry(3)) return Kind::String;
        // Entries 4 to 6 must be caught before this test, as they are below 13 too. Entries past
        // 13 are not checked.
        return i < goals::levels ? Kind::Number : Kind::Nil;
    }
    if (key == keys::operativeLetters) {
        if (i == letters::front || i == letters::back) return Kind::String;
        if (i == letters::secretsFound || i == letters::announced) return Kind::Table;
    }
    return Kind::Nil;
}

} // namespace

Records::Records(plat::KeyValueStore& store) : store_(store) { checkEntries(); }

std::vector<std::string> Records::checkEntries() {
    std::vector<std::string> touched;
    for (const char* key : {keys::statTable, keys::achTable, keys::themeTable, keys::avatarTable, keys::settingsTable,
                            keys::goalSaveTable, keys::operativeLetters, keys::myScreenShots}) {
        TablePtr t = store_.table(key);
        // Only tables can be scanned; read() and achTable() handle records that are absent or of
        // another type.
        if (!t) continue;
        std::vector<std::size_t> wrong;
        std::string what;
        for (const auto& [i, v] : t->entries()) {
            const Kind want = entryKind(key, i, v);
            if (want == Kind::Nil || v.kind() == want) continue;
            wrong.push_back(i);
            if (!what.empty()) what += ", ";
            what += "entry " + std::to_string(i) + " is a " + plat::kindName(v.kind()) + ", not a " + plat::kindName(want);
        }
        if (wrong.empty()) continue;
        // The copy comes before the removal below, because t is the live table and would already
        // have lost the entries.
        store_.keepDamagedCopy(key, what + "; reading " + (wrong.size() == 1 ? "it" : "them") + " as the default");
        // Removal waits until the scan is over, so the table does not change while its entries are
        // being walked.
        for (std::size_t i : wrong) t->set(i, Value());
        store_.save(key, Value(t));
        touched.emplace_back(key);
    }
    return touched;
}

int activeTheme(const Table& themes) {
    double t = themes.num(theme::active, 0);
    // 18 is kept, while 19, -1 and 2.5 give 0. NaN also gives 0, since it is unequal to its own
    // floor, so the cast sees only whole numbers in range.
    if (t < 0 || t > theme::count || t != std::floor(t)) return 0;
    return static_cast<int>(t);
}

TablePtr Records::defaultTable(std::string_view key) {
    if (key == keys::statTable) return repeated(stats::createdLength, 0);
    if (key == keys::achTable) return repeated(ach::createdLength, ach::incomplete);
    if (key == keys::themeTable) {
        auto t = Table::list({100, 0});
        // Fills entries 3 to 11. Themes 10 to 18 get no entry here, and themeOwned() reads an
        // absent one as not owned.
        for (int n = 1; n <= 9; ++n) t->set(theme::ownedEntry(n), false);
        return t;
    }
    if (key == keys::avatarTable) {
        auto t = Table::list({"default"});
        for (int p = 1; p <= avatar::packCount; ++p) t->set(avatar::packEntry(p), false);
        return t;
    }
    if (key == keys::settingsTable) return Table::list({false, true, true});
    if (key == keys::goalSaveTable) return goalSaveDefault();
    if (key == keys::operativeLetters) return operativeLettersDefault();
    if (key == keys::myScreenShots) return Table::list({false, false});
    return nullptr;
}

TablePtr Records::read(std::string_view key) {
    Value stored = store_.get(key);
    if (TablePtr t = stored.asTable()) return t;
    // The default is looked up before anything is written, so a key without one returns null and
    // its stored value stays untouched.
    TablePtr fresh = defaultTable(key);
    if (!fresh) return nullptr;
    if (!stored.isNil())
        store_.setAside(key, std::string("stored as a ") + plat::kindName(stored.kind()) + ", not a table");
    store_.save(std::string(key), Value(fresh));
    return fresh;
}

// Does not go through read(), because the number of slots depends on the caller. A list that
// already exists is returned at its own length; achStatus() reads the slots it lacks as
// incomplete.
TablePtr Records::achTable(std::size_t createLength) {
    if (TablePtr t = store_.table(keys::achTable)) return t;
    Value stored = store_.get(keys::achTable);
    if (!stored.isNil())
        store_.setAside(keys::achTable, std::string("stored as a ") + plat::kindName(stored.kind()) + ", not a table");
    TablePtr fresh = repeated(createLength, ach::incomplete);
    store_.save(keys::achTable, Value(fresh));
    return fresh;
}

// A stored count wins over the estimate. Without one, a total of 900000 ms, a best of 200000 ms
// and 7 plays ended give min(7, floor(4.5)) = 4.
double dailySummedPlays(const Table& st) {
    if (st.get(stats::dailySummedPlays).isNumber()) return statEntry(st, stats::dailySummedPlays);
    const double total = statEntry(st, stats::dailyTot), best = statEntry(st, stats::dailyscore);
    if (total <= 0) return 0;
    double n = statEntry(st, stats::dailyNumSince);
    // With no best time there is nothing to divide by, so the number of plays ended stands alone.
    if (best > 0) n = std::min(n, std::floor(total / best));
    return std::max(1.0, std::floor(n));
}

TablePtr Records::statTable(std::size_t fillTo) {
    TablePtr t = read(keys::statTable);
    // Existing numbers are kept. fillTo must stay below 22: a 0 written into entry 22 would make
    // seedBestStreak() see a best streak already there, and one in entry 23 would stop the
    // derivation below.
    for (std::size_t i = 1; i <= fillTo; ++i)
        if (!t->get(i).isNumber()) t->set(i, 0);
    // Derived once: later plays then count on from it, so the average stays right.
    if (!t->get(stats::dailySummedPlays).isNumber() && statEntry(*t, stats::dailyTot) > 0)
        t->set(stats::dailySummedPlays, dailySummedPlays(*t));
    store_.save(keys::statTable, Value(t));
    return t;
}

// A new record has only nine entries, so the first call on it stores 0 and returns true; later
// calls find the number and change nothing.
bool Records::seedBestStreak() {
    TablePtr t = read(keys::statTable);
    if (t->get(stats::bestDailyStreak).isNumber()) return false;
    t->set(stats::bestDailyStreak, statEntry(*t, stats::numdailyRet));
    store_.save(keys::statTable, Value(t));
    return true;
}

void Records::markAchievement(std::size_t slot) {
    // Slots count from 1, so 0 marks nothing and does not even create the list.
    if (slot == 0) return;
    TablePtr t = achTable();
    setUnlockMe(*t, slot);
    store_.save(keys::achTable, Value(t));
}

bool Records::save(std::string_view key) {
    Value v = store_.get(key);
    if (v.isNil()) return false;
    return store_.save(std::string(key), v);
}

// A null table is refused before the store is touched, so it cannot replace a record.
bool Records::save(std::string_view key, TablePtr table) {
    if (!table) return false;
    return store_.save(std::string(key), Value(std::move(table)));
}

std::string Records::rewardGot() const { return store_.get(keys::rewardGot).asString(""); }

void Records::ensureRewardGot() {
    Value v = store_.get(keys::rewardGot);
    // A string of any content is left alone; a value of another type is set aside before it is
    // overwritten.
    if (v.isString()) return;
    if (!v.isNil())
        store_.setAside(keys::rewardGot, std::string("stored as a ") + plat::kindName(v.kind()) + ", not a string");
    store_.save(keys::rewardGot, Value(""));
}

bool Records::setRewardGot(const std::string& dayKey) { return store_.save(keys::rewardGot, Value(dayKey)); }

bool Records::loggedIn() const { return store_.get(keys::loggedInVar).asBool(false); }

bool Records::setLoggedIn(bool on) { return store_.save(keys::loggedInVar, Value(on)); }

std::optional<std::string> Records::savedRandomSeed() const {
    Value v = store_.get(keys::savedRandomSeed);
    if (!v.isString()) return std::nullopt;
    return v.asString();
}

bool Records::setSavedRandomSeed(const std::string& dayKey) {
    return store_.save(keys::savedRandomSeed, Value(dayKey));
}

} // namespace rec
