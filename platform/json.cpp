/*
 * Converts Value trees to JSON and back with one recursive function each way: encode walks a Value
 * into a json tree, and decode builds new tables from one. The public functions start that
 * recursion at depth 0 and turn a false result into an empty optional. Text passes through the
 * json tree in both directions, so toJson adds only the dump and parseJson only the parse. Nothing
 * is kept between calls: the depth is passed down the recursion, and the reason for a refused read
 * comes back up through why.
 */
#include "platform/json.h"

#include <cmath>
#include <limits>

namespace plat {

using nlohmann::json;

namespace {

// Exactly representable whole numbers go out as integers so the text reads
// "5", not "5.0".
json numberJson(double n) {
    if (!std::isfinite(n)) return nullptr;
    constexpr double kExact = 9007199254740992.0;  // 2^53
    // The range test runs before the cast, so the cast cannot overflow. 5.0 goes out as 5, while
    // 2.5 and 1e300 stay doubles.
    if (n == std::floor(n) && std::fabs(n) <= kExact) return static_cast<std::int64_t>(n);
    return n;
}

bool encode(const Value& v, int depth, json& out) {
    switch (v.kind()) {
    case Value::Kind::Nil: out = nullptr; return true;
    case Value::Kind::Bool: out = v.asBool(); return true;
    case Value::Kind::Number: out = numberJson(v.asNumber()); return true;
    case Value::Kind::String: out = v.asString(); return true;
    case Value::Kind::Table: break;
    }
    // The outermost table has depth 0, so 64 nested tables pass and a 65th fails. This bound is
    // also what ends the recursion for a table that contains itself.
    if (depth >= maxJsonDepth) return false;
    const Table& t = *v.asTable();
    if (t.length() > maxJsonPosition) return false;
    if (t.fields().empty()) {
        out = json::array();
        std::size_t next = 1;
        for (const auto& [i, item] : t.entries()) {
            // Fills holes with null and relies on entries coming in ascending position. With
            // entries 1 and 3, next is 2 when i is 3, so one null goes in first and the result has
            // three elements.
            for (; next < i; ++next) out.push_back(nullptr);
            json e;
            if (!encode(item, depth + 1, e)) return false;
            out.push_back(std::move(e));
            next = i + 1;
        }
        return true;
    }
    // Positions become keys here, so holes need no filling: entries 1 and 18 beside a field give
    // just the keys "1" and "18".
    out = json::object();
    for (const auto& [i, item] : t.entries()) {
        json e;
        if (!encode(item, depth + 1, e)) return false;
        out[std::to_string(i)] = std::move(e);
    }
    for (const auto& [name, item] : t.fields()) {
        json e;
        if (!encode(item, depth + 1, e)) return false;
        out[name] = std::move(e);
    }
    return true;
}

// "1".."18446744073709551615" without a sign or leading zero.
std::optional<std::size_t> positionKey(const std::string& key) {
    // Nineteen digits are at most 9999999999999999999, which fits in 64 bits, so the sum below
    // cannot wrap. A longer key is treated as a field name.
    if (key.empty() || key.size() > 19 || key[0] == '0') return std::nullopt;
    std::size_t n = 0;
    for (char c : key) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<std::size_t>(c - '0');
    }
    return n;
}

bool decode(const json& j, int depth, Value& out, std::string& why) {
    switch (j.type()) {
    case json::value_t::null:
    case json::value_t::discarded: out = Value(); return true;
    case json::value_t::boolean: out = Value(j.get<bool>()); return true;
    case json::value_t::number_integer: out = Value(static_cast<double>(j.get<std::int64_t>())); return true;
    // Integers beyond 2^53 are rounded to the nearest double here.
    case json::value_t::number_unsigned: out = Value(static_cast<double>(j.get<std::uint64_t>())); return true;
    case json::value_t::number_float: out = Value(j.get<double>()); return true;
    case json::value_t::string: out = Value(j.get<std::string>()); return true;
    case json::value_t::binary: why = "binary data"; return false;
    case json::value_t::array:
    case json::value_t::object: break;
    }
    if (depth >= maxJsonDepth) {
        why = "nested deeper than " + std::to_string(maxJsonDepth) + " levels";
        return false;
    }
    auto t = Table::make();
    if (j.is_array()) {
        if (j.size() > maxJsonPosition) {
            why = "a list of " + std::to_string(j.size()) + " entries, past position " + std::to_string(maxJsonPosition);
            return false;
        }
        std::size_t i = 1;
        for (const json& e : j) {
            Value v;
            if (!decode(e, depth + 1, v, why)) return false;
            // The position advances for a null element too, so ["a", null, "c"] puts "c" at
            // position 3.
            t->set(i++, std::move(v));
        }
    } else {
        for (const auto& [key, e] : j.items()) {
            auto pos = positionKey(key);
            // A key such as "12000" refuses the whole document instead of becoming a field name.
            if (pos && *pos > maxJsonPosition) {
                why = "position " + key + " is past position " + std::to_string(maxJsonPosition);
                return false;
            }
            Value v;
            if (!decode(e, depth + 1, v, why)) return false;
            if (pos)
                t->set(*pos, std::move(v));
            else
                t->setField(key, std::move(v));
        }
    }
    out = Value(t);
    return true;
}

} // namespace

std::optional<json> toJsonValue(const Value& v) {
    json out;
    if (!encode(v, 0, out)) return std::nullopt;
    return out;
}

std::optional<std::string> toJson(const Value& v, bool pretty) {
    auto j = toJsonValue(v);
    if (!j) return std::nullopt;
    // Invalid UTF-8 in a string is replaced rather than thrown on.
    return j->dump(pretty ? 2 : -1, ' ', false, json::error_handler_t::replace);
}

std::optional<Value> fromJsonValue(const json& j, std::string* why) {
    Value out;
    std::string reason;
    if (!decode(j, 0, out, reason)) {
        if (why) *why = std::move(reason);
        return std::nullopt;
    }
    return out;
}

std::optional<Value> parseJson(std::string_view text, std::string* why) {
    // The last argument turns exceptions off, so bad text gives a discarded value, which is tested
    // next.
    json j = json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) {
        if (why) *why = "not valid JSON";
        return std::nullopt;
    }
    return fromJsonValue(j, why);
}

} // namespace plat
