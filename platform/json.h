#pragma once
// Values to JSON text and back, for the stored records, the table files and
// the driver's record fixtures.
//
// Layout:
//  - nil is null; booleans, numbers and strings are themselves (whole numbers
//    are written without a fraction);
//  - a table with only positional entries (or nothing) is an array: entry i is
//    element i-1 and a hole is null, so holes survive a round trip;
//  - a table with any field is an object: fields under their names and the
//    positional entries under their decimal index ("1", "18"). Reading an
//    object takes every key that is a canonical positive whole number ("7",
//    not "07" or "0") as a position, so `{"18": 1}` is a list with only entry
//    18. A field whose name is such a number therefore comes back as a
//    position; the game has none.
//  - A number that is not finite cannot be written and becomes null.
// Nesting is limited to maxJsonDepth levels on both sides; a table that
// contains itself cannot be written. Positions are limited to maxJsonPosition
// on both sides: a list is written as an array, one element per position up
// to its last, so a far position ({"1000000000": 1}) would cost that many
// empty slots at every save. Such a document is refused as unreadable.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "platform/value.h"

namespace plat {

inline constexpr int maxJsonDepth = 64;
// Far beyond any position the game writes (26 at most), far below what hurts.
inline constexpr std::size_t maxJsonPosition = 10000;

// The JSON for `v`, or nothing when it cannot be written (a cycle, nesting
// beyond maxJsonDepth or a position beyond maxJsonPosition).
std::optional<nlohmann::json> toJsonValue(const Value& v);
std::optional<std::string> toJson(const Value& v, bool pretty = false);

// The value for a JSON document, or nothing when it is not valid JSON, is
// nested too deeply or holds a position beyond maxJsonPosition (then `why`,
// when given, says which). Fresh tables every time.
std::optional<Value> fromJsonValue(const nlohmann::json& j, std::string* why = nullptr);
std::optional<Value> parseJson(std::string_view text, std::string* why = nullptr);

} // namespace plat
