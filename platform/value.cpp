/*
 * Implements the nil, bool, number, string and table values that records are made of, with
 * comparison, copying and cycle detection. Reads fall back to a default or a shared nil, so a
 * caller can chain lookups without testing each step. Tables nest by shared pointer, so copying
 * recurses, and the cycle check has to run before it.
 */
#include "platform/value.h"

#include <vector>

namespace plat {

namespace {
const Value kNil;

// Depth-first search where `path` holds only the tables between the root and the current one.
// Popping on the way out lets two fields share one sub-table without that counting as a cycle.
bool reaches(const Table& t, std::vector<const Table*>& path) {
    for (const Table* p : path)
        if (p == &t) return true;
    path.push_back(&t);
    auto visit = [&](const Value& v) {
        TablePtr sub = v.asTable();
        return sub && reaches(*sub, path);
    };
    for (const auto& [i, v] : t.entries())
        if (visit(v)) return true;
    for (const auto& [k, v] : t.fields())
        if (visit(v)) return true;
    path.pop_back();
    return false;
}

TablePtr copyOf(const Table& t) {
    auto out = Table::make();
    auto copyValue = [](const Value& v) -> Value {
        if (TablePtr sub = v.asTable()) return Value(copyOf(*sub));
        return v;
    };
    for (const auto& [i, v] : t.entries()) out->set(i, copyValue(v));
    for (const auto& [k, v] : t.fields()) out->setField(k, copyValue(v));
    return out;
}
} // namespace

Value::Value(TablePtr t) {
    if (t) v_ = std::move(t);
}

bool Value::asBool(bool def) const {
    if (const bool* b = std::get_if<bool>(&v_)) return *b;
    return def;
}

double Value::asNumber(double def) const {
    if (const double* n = std::get_if<double>(&v_)) return *n;
    return def;
}

std::string Value::asString(std::string def) const {
    if (const std::string* s = std::get_if<std::string>(&v_)) return *s;
    return def;
}

TablePtr Value::asTable() const {
    if (const TablePtr* t = std::get_if<TablePtr>(&v_)) return *t;
    return nullptr;
}

bool operator==(const Value& a, const Value& b) {
    if (a.kind() != b.kind()) return false;
    if (a.isTable()) {
        TablePtr x = a.asTable(), y = b.asTable();
        // The pointer test answers at once for one shared table; otherwise the contents are
        // compared recursively.
        return x == y || *x == *y;
    }
    return a.v_ == b.v_;
}

const char* kindName(Value::Kind k) {
    switch (k) {
    case Value::Kind::Nil: return "nil";
    case Value::Kind::Bool: return "boolean";
    case Value::Kind::Number: return "number";
    case Value::Kind::String: return "string";
    case Value::Kind::Table: return "table";
    }
    return "?";
}

Table::Table(std::initializer_list<Value> items) {
    std::size_t i = 1;
    // The index moves on for nil items too: {5, nil, 7} fills entries 1 and 3, so length() is 3
    // and count() is 2.
    for (const Value& v : items) set(i++, v);
}

const Value& Table::get(std::size_t i) const {
    auto it = entries_.find(i);
    return it == entries_.end() ? kNil : it->second;
}

void Table::set(std::size_t i, Value v) {
    if (i == 0) return;
    // Nil is never stored, which has() and length() rely on: clearing entry 3 of {1, 3} brings the
    // length down to 1.
    if (v.isNil())
        entries_.erase(i);
    else
        entries_[i] = std::move(v);
}

const Value& Table::field(std::string_view name) const {
    auto it = fields_.find(name);
    return it == fields_.end() ? kNil : it->second;
}


void Table::setField(std::string name, Value v) {
    if (v.isNil())
        fields_.erase(name);
    else
        fields_[std::move(name)] = std::move(v);
}

TablePtr Table::deepCopy() const {
    if (hasCycle(*this)) return nullptr;
    return copyOf(*this);
}

bool operator==(const Table& a, const Table& b) { return a.entries_ == b.entries_ && a.fields_ == b.fields_; }

bool hasCycle(const Table& t) {
    std::vector<const Table*> path;
    return reaches(t, path);
}

} // namespace plat
