#pragma once
// The records' value model. A value is nothing (nil), a yes/no, a number (a
// double, whole numbers included), a string or a table. A table holds positional
// entries numbered from 1, which may have holes (an absent entry is neither false
// nor 0), and fields named by strings. Tables are shared by pointer: the key-value
// store hands every reader the same object, so a change through one holder is
// seen by all of them.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace plat {

class Table;
using TablePtr = std::shared_ptr<Table>;

class Value {
public:
    enum class Kind { Nil, Bool, Number, String, Table };

    Value() = default;  // nil
    Value(bool b) : v_(b) {}
    Value(int n) : v_(static_cast<double>(n)) {}
    Value(std::int64_t n) : v_(static_cast<double>(n)) {}
    Value(double n) : v_(n) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(TablePtr t);  // a null pointer gives nil

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool isNil() const { return kind() == Kind::Nil; }
    bool isBool() const { return kind() == Kind::Bool; }
    bool isNumber() const { return kind() == Kind::Number; }
    bool isString() const { return kind() == Kind::String; }
    bool isTable() const { return kind() == Kind::Table; }

    // Typed reads: a value of another kind gives the default, never a crash.
    bool asBool(bool def = false) const;
    double asNumber(double def = 0) const;
    std::string asString(std::string def = "") const;
    // The shared table, or null when this is not a table.
    TablePtr asTable() const;

    // Deep comparison: tables compare by contents, not identity.
    friend bool operator==(const Value& a, const Value& b);

private:
    std::variant<std::monostate, bool, double, std::string, TablePtr> v_;
};

const char* kindName(Value::Kind k);

class Table {
public:
    Table() = default;
    // A positional list 1..n of the given values (nil entries are holes).
    Table(std::initializer_list<Value> items);

    static TablePtr make() { return std::make_shared<Table>(); }
    static TablePtr list(std::initializer_list<Value> items) { return std::make_shared<Table>(items); }

    // Positional entries, 1-based. Index 0 is never set; reading it gives nil.
    const Value& get(std::size_t i) const;
    bool has(std::size_t i) const { return entries_.count(i) != 0; }
    // Setting nil removes the entry; setting past the end leaves the holes.
    void set(std::size_t i, Value v);
    // The highest index in use (holes included below it), 0 when none.
    std::size_t length() const { return entries_.empty() ? 0 : entries_.rbegin()->first; }
    // Number of positional entries actually present.
    std::size_t count() const { return entries_.size(); }
    void append(Value v) { set(length() + 1, std::move(v)); }

    double num(std::size_t i, double def = 0) const { return get(i).asNumber(def); }
    std::string str(std::size_t i, std::string def = "") const { return get(i).asString(std::move(def)); }
    bool flag(std::size_t i, bool def = false) const { return get(i).asBool(def); }
    TablePtr table(std::size_t i) const { return get(i).asTable(); }

    // String-keyed fields.
    const Value& field(std::string_view name) const;
    void setField(std::string name, Value v);  // nil removes
    double numField(std::string_view name, double def = 0) const { return field(name).asNumber(def); }
    std::string strField(std::string_view name, std::string def = "") const { return field(name).asString(std::move(def)); }
    bool flagField(std::string_view name, bool def = false) const { return field(name).asBool(def); }

    const std::map<std::size_t, Value>& entries() const { return entries_; }
    const std::map<std::string, Value, std::less<>>& fields() const { return fields_; }
    bool empty() const { return entries_.empty() && fields_.empty(); }
    void clear() { entries_.clear(); fields_.clear(); }

    // A copy whose nested tables are copies too (shared sub-tables are copied
    // once per reference). Fails on a table that contains itself: returns null.
    TablePtr deepCopy() const;

    friend bool operator==(const Table& a, const Table& b);

private:
    std::map<std::size_t, Value> entries_;
    std::map<std::string, Value, std::less<>> fields_;
};

// True when `t` can reach itself through its nested tables (such a table
// cannot be written out).
bool hasCycle(const Table& t);

} // namespace plat
