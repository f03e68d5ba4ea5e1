#pragma once
// The daily goals: the fourteen kinds, the day's draw with its targets, and the goal events.
// Only records and the general generator: no engine, so every rule can be table-tested.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/random.h"
#include "platform/value.h"
#include "records/records.h"

namespace rec {

// A kind's number: its 1-based position among the kind names, 1..14, or 0 for a name that is no kind.
int goalKindNumber(std::string_view kind);
// The text the goals panel shows, with [x] and [y] still in it.
std::string_view goalText(int kind);
// The six challenge runs by name, in the order of their completion flags (16 to 21): the one list
// the goals and the statistics screen read.
const std::array<std::string_view, 6>& listOfChallenges();

// The level table of kinds 1 to 8 and 12; empty for the others.
const std::vector<int>& goalLevelTable(int kind);
// A target past the end of a level table: the last entry grown by r percent per extra level,
// rounded up. The order of the operations is fixed so every device gets the same whole number.
std::int64_t overTableTarget(int last, int r, int levelsPast);
// The target of kind k at level L; draws r (3..10) only when L lies past the kind's table.
std::int64_t goalTarget(int kind, std::int64_t level, plat::Random& rng);

// `generateTasks`: three different kinds for the day, in goal order.
// `dailyDoneToday` keeps the secret buttons out; `stats` may be null (every challenge open).
std::array<std::string, 3> generateTasks(plat::Random& rng, bool dailyDoneToday, const plat::Table* stats);

// The day check: draws a new set when `todayKey` differs from the stored day (creating the
// records on the first run). True when it drew; false when today's goals were already there.
bool goalsDayCheck(Records& records, plat::Random& rng, const std::string& todayKey);

struct GoalEventResult {
    std::vector<std::string> announced; // "Goal 1".."Goal 3", newly met, in slot order
    bool rewarded = false;              // all three met just now: 5 coins paid
};
// One goal event (`decideGoals(false, kind, value)`). Coins go to `themeOptions`, the live
// themeTable; null reads it from the records.
GoalEventResult recordGoalEvent(Records& records, const std::string& kind, const plat::Value& value,
                                plat::TablePtr themeOptions);

inline constexpr int kGoalReward = 5;

} // namespace rec
