// Built with -ffp-contract=off: the over-table target must not be fused into a multiply-add, or
// level 10 of a 50-game table gives 55 instead of 56 on some devices.
#include "records/goals.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace rec {
namespace {

using plat::Table;
using plat::TablePtr;
using plat::Value;

// A kind's number is its position here plus one, and 0 means unknown. kTexts runs in the same
// order, and the saved level counters are indexed by these numbers, so moving a name would hand
// its counter to another goal.
constexpr std::array<std::string_view, goals::kindCount> kKinds{
    "letterFront", "letterBack",  "XGamesTA",    "XGames3S",    "XPointsTA", "XPoints3S", "combTaScore",
    "comb3sScore", "beatTaScore", "beatDaScore", "beat3sScore", "secButton", "complDa",   "compCha",
};
constexpr std::array<std::string_view, goals::kindCount> kTexts{
    "Find [x] words that start with [y]",
    "Find [x] words that contain the letter [y]",
    "Play [x] games of Time Attack",
    "Play [x] games of Three Strikes",
    "Score [x] points in a single game of Time Attack",
    "Score [x] points in a single game of 3 Strikes",
    "Score [x] points in Time Attack",
    "Score [x] points in 3 Strikes",
    "Beat your Time Attack High Score",
    "Beat your Daily Play High Score",
    "Beat your 3 Strikes High Score",
    "Find [x] secret button(s)",
    "Complete the Daily Play",
    "Complete a Challenge you haven't completed",
};
// Position plus one is the number passed to stats::challengeFlag, so the order has to match the
// statistics record.
constexpr std::array<std::string_view, 6> kChallenges{"Obscure", "SandBox", "CrossWord", "Hell", "Enigma", "Combination"};

// These must equal the positions of "secButton", "complDa" and "compCha" in kKinds, counted from
// 1.
constexpr int kSecButton = 12, kComplDa = 13, kCompCha = 14;
// Counters past this are a damaged record; it keeps the target inside a whole number.
constexpr std::int64_t kMaxLevel = 100000;

const std::vector<int>& emptyTable() {
    static const std::vector<int> none;
    return none;
}

// The cast matters because toupper is undefined for negative values other than EOF, which a plain
// char holding a UTF-8 byte can be.
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

bool containsIgnoringCase(const std::string& word, const std::string& letter) {
    if (letter.empty()) return false;
    char want = upper(letter[0]);
    return std::any_of(word.begin(), word.end(), [&](char c) { return upper(c) == want; });
}

bool listHas(const Table* list, const std::string& s) {
    if (!list) return false;
    for (const auto& [i, v] : list->entries())
        if (v.isString() && v.asString() == s) return true;
    return false;
}

// The list at entry i, made (empty) when the entry holds something else.
TablePtr ensureList(Table& t, std::size_t i) {
    // The list is shared with the table, so later appends show up in the record without another
    // set; the caller still has to save it.
    if (TablePtr l = t.table(i)) return l;
    TablePtr l = Table::make();
    t.set(i, Value(l));
    return l;
}

// A slot counts as met only for a drawn goal: the creation values (kind "", target 0) are no goal.
bool slotMet(const Table& g, int s) {
    if (goalKindNumber(g.str(goals::kindEntry(s))) == 0) return false;
    double target = g.num(goals::targetEntry(s), 0);
    return target >= 1 && g.num(goals::progressEntry(s), 0) >= target;
}

} // namespace

const std::array<std::string_view, 6>& listOfChallenges() { return kChallenges; }

int goalKindNumber(std::string_view kind) {
    for (std::size_t i = 0; i < kKinds.size(); ++i)
        if (kKinds[i] == kind) return static_cast<int>(i) + 1;
    return 0;
}

std::string_view goalText(int kind) { return kind >= 1 && kind <= goals::kindCount ? kTexts[kind - 1] : ""; }

const std::vector<int>& goalLevelTable(int kind) {
    static const std::vector<int> letters{5, 10, 15, 20, 25, 35, 45, 50, 75, 100, 150, 200, 225, 250};
    static const std::vector<int> games{5, 10, 15, 20, 25, 30, 35, 40, 50};
    static const std::vector<int> pointsTA{25, 45, 50, 75, 100, 125, 150, 200, 215, 225, 245, 250, 275, 300};
    static const std::vector<int> points3S{3, 5, 7, 10, 13, 15, 18, 20};
    static const std::vector<int> combTA{50,  100,  150,  250,  350,  500,  650,  750,  800,  1000, 1150,
                                         1200, 1250, 1500, 1750, 2000, 2200, 2250, 2500, 2750, 3000};
    static const std::vector<int> comb3S{10,  15,  25,  45,  50,  65,  75,  80,  100, 115,
                                         120, 125, 150, 175, 200, 220, 225, 250, 275, 300};
    static const std::vector<int> secrets{1, 2, 3};
    switch (kind) {
    case 1: case 2: return letters;
    case 3: case 4: return games;
    case 5: return pointsTA;
    case 6: return points3S;
    case 7: return combTA;
    case 8: return comb3S;
    case kSecButton: return secrets;
    // The one-off kinds have no levels. goalTarget returns before using this empty table, since
    // back() on it would be undefined.
    default: return emptyTable();
    }
}

std::int64_t overTableTarget(int last, int r, int levelsPast) {
    double grow = static_cast<double>(r) / 100.0;
    grow = grow * static_cast<double>(levelsPast);
    grow = 1.0 + grow;
    // Rounds up, so a product just above a whole number gains one: last 50, r 10 and one level
    // past give 50 * 1.1, which as a double is slightly over 55, so the target is 56.
    return static_cast<std::int64_t>(std::ceil(static_cast<double>(last) * grow));
}

// Levels inside the table give a fixed target: kind 3 at level 3 gives 15. Past its end, growth of
// 3 to 10 percent per extra level is drawn, and only then is the generator used.
std::int64_t goalTarget(int kind, std::int64_t level, plat::Random& rng) {
    level = std::clamp<std::int64_t>(level, 1, kMaxLevel);
    if (kind == kSecButton) return std::min<std::int64_t>(level, 3);
    if (kind < 1 || kind > 8) return 1;
    const auto& table = goalLevelTable(kind);
    const auto n = static_cast<std::int64_t>(table.size());
    if (level <= n) return table[static_cast<std::size_t>(level - 1)];
    int r = static_cast<int>(rng.range(3, 10));
    return overTableTarget(table.back(), r, static_cast<int>(level - n));
}

// Fills a pool of kind numbers and draws three positions from it. Each kind enters the pool at
// most once, so different positions mean different goals. With at least eleven kinds in the pool,
// three different ones can always be found.
std::array<std::string, 3> generateTasks(plat::Random& rng, bool dailyDoneToday, const Table* stats) {
    for (;;) {
        std::vector<int> pool;
        for (int k = 1; k <= 11; ++k) pool.push_back(k);
        if (!dailyDoneToday) pool.push_back(kSecButton);
        bool open = false;
        // Without statistics every challenge counts as open; otherwise one flag still at 0 is
        // enough.
        for (std::size_t c = 1; c <= kChallenges.size(); ++c)
            if (!stats || statEntry(*stats, stats::challengeFlag(c)) == 0) open = true;
        if (open) pool.push_back(kCompCha);
        if (rng.fraction() < 0.25) pool.push_back(kComplDa);
        std::array<int, 3> pos{};
        for (int& p : pos) p = static_cast<int>(rng.range(1, static_cast<std::int64_t>(pool.size())));
        // A repeat starts over from an empty pool, including the 25 percent roll above, so the
        // number of random draws varies from day to day.
        if (pos[0] == pos[1] || pos[0] == pos[2] || pos[1] == pos[2]) continue;
        std::array<std::string, 3> kinds;
        // Positions and kinds both count from 1. If the pool is 1 to 12 followed by 14, position
        // 13 picks kind 14, which is kKinds[13], "compCha".
        for (int s = 0; s < 3; ++s) kinds[s] = std::string(kKinds[pool[pos[s] - 1] - 1]);
        return kinds;
    }
}

bool goalsDayCheck(Records& records, plat::Random& rng, const std::string& todayKey) {
    plat::SaveBatch batch(records.store());  // the day's draw reaches the file whole
    // Fresh (or damaged) goals start both records over together.
    const bool fresh = !records.peek(keys::goalSaveTable);
    TablePtr g = records.read(keys::goalSaveTable);
    if (fresh) records.save(keys::operativeLetters, Records::defaultTable(keys::operativeLetters));
    TablePtr ops = records.read(keys::operativeLetters);
    // The same day ends here, leaving goals and progress as they are. A stored key that is not a
    // string also differs from today's and leads to a new draw.
    if (g->get(goals::dayKey) == Value(todayKey)) return false;

    // Only the daily entries are reset. The goals table is not cleared, because its level counters
    // and count of fully met days carry over, while the letters record below is emptied
    // completely.
    g->set(goals::todayAllMet, 0);
    for (int s = 1; s <= 3; ++s) {
        g->set(goals::targetEntry(s), 0);
        g->set(goals::progressEntry(s), 0);
    }
    ops->clear();
    ops->set(letters::front, "");
    ops->set(letters::back, "");
    ops->set(letters::secretsFound, Value(Table::make()));
    ops->set(letters::announced, Value(Table::make()));
    records.save(keys::operativeLetters);
    g->set(goals::dayKey, todayKey);

    auto saved = records.savedRandomSeed();
    TablePtr stats = records.peek(keys::statTable);
    auto kinds = generateTasks(rng, saved && *saved == todayKey, stats.get());
    TablePtr levels = ensureList(*g, goals::levels);
    std::array<std::int64_t, 3> level{};
    for (int s = 1; s <= 3; ++s) {
        g->set(goals::kindEntry(s), kinds[s - 1]);
        double counter = levels->num(static_cast<std::size_t>(goalKindNumber(kinds[s - 1])), 0);
        if (!std::isfinite(counter)) counter = 0;
        // The counter holds completed rounds, so 2 becomes level 3. Clamping comes before the cast
        // because converting a double that does not fit the integer type is undefined; the finite
        // check above covers NaN and infinity.
        level[s - 1] = static_cast<std::int64_t>(std::clamp(std::floor(counter), 0.0, double(kMaxLevel))) + 1;
    }
    // Letters are drawn before targets. With a fixed seed, swapping these two loops could change
    // the day's goals.
    for (int s = 1; s <= 3; ++s) {
        auto letter = [&] { return std::string(1, static_cast<char>('A' + rng.range(0, 25))); };
        if (kinds[s - 1] == "letterFront") ops->set(letters::front, letter());
        else if (kinds[s - 1] == "letterBack") ops->set(letters::back, letter());
    }
    records.save(keys::operativeLetters);
    for (int s = 1; s <= 3; ++s)
        g->set(goals::targetEntry(s), goalTarget(goalKindNumber(kinds[s - 1]), level[s - 1], rng));
    records.save(keys::goalSaveTable);
    return true;
}

// Applies one game event to the matching goal, then checks all three slots for new announcements
// and the daily reward. Those checks run even when the event matches no goal, so a slot already
// met but not yet announced is still reported.
GoalEventResult recordGoalEvent(Records& records, const std::string& kind, const Value& value, TablePtr themeOptions) {
    GoalEventResult result;
    // The reward's coins and the "today all met" mark reach the file together, never one alone.
    plat::SaveBatch batch(records.store());
    TablePtr g = records.read(keys::goalSaveTable);
    TablePtr ops = records.read(keys::operativeLetters);
    TablePtr stats = records.peek(keys::statTable); // a goal event never creates the statistics
    if (!ops->table(letters::announced)) {
        ops->set(letters::announced, Value(Table::make()));
        records.save(keys::operativeLetters);
    }
    // Missing statistics read as 0, so any score above zero beats the high score and every
    // challenge is still uncompleted.
    auto stat = [&](std::size_t i) { return stats ? statEntry(*stats, i) : 0.0; };

    int slot = 0;
    // Drawn kinds differ, so at most one slot matches. The empty test keeps an event without a
    // kind from matching slots that still hold "".
    for (int s = 1; s <= 3 && slot == 0; ++s)
        if (!kind.empty() && g->str(goals::kindEntry(s)) == kind) slot = s;
    // Once the day's reward is given, progress stays frozen until the next draw.
    if (slot != 0 && g->num(goals::todayAllMet, 0) != 1) {
        const std::size_t p = goals::progressEntry(slot);
        const double progress = g->num(p, 0);
        bool newPlace = false;
        switch (goalKindNumber(kind)) {
        case 1: {
            std::string word = value.asString();
            std::string letter = ops->str(letters::front);
            if (!word.empty() && !letter.empty() && upper(word[0]) == upper(letter[0])) g->set(p, progress + 1);
            break;
        }
        case 2:
            // A word counts once however often it contains the letter.
            if (containsIgnoringCase(value.asString(), ops->str(letters::back))) g->set(p, progress + 1);
            break;
        case 3: case 4: g->set(p, progress + 1); break;
        // Single-game goals take the latest score, while the combined ones below add up: scores of
        // 20 and then 10 leave 10 here but 30 there.
        case 5: case 6: g->set(p, value.asNumber(0)); break;
        case 7: case 8: g->set(p, progress + value.asNumber(0)); break;
        // The comparison is strict and uses the stored high score, so the event has to come before
        // the new score is saved; afterwards it would be compared with itself and fail.
        case 9: if (value.asNumber(0) > stat(stats::timescore)) g->set(p, 1); break;
        case 11: if (value.asNumber(0) > stat(stats::threeStrikesscore)) g->set(p, 1); break;
        // The event itself is the proof here; its value is not looked at.
        case 10: case kComplDa: g->set(p, 1); break;
        case kSecButton: {
            std::string place = value.asString();
            TablePtr found = ensureList(*ops, letters::secretsFound);
            // Each place counts once a day, because the day's draw empties this list. An empty or
            // non-string value is ignored.
            if (!place.empty() && !listHas(found.get(), place)) {
                g->set(p, progress + 1);
                found->append(place);
                newPlace = true;
            }
            break;
        }
        case kCompCha: {
            std::string name = value.asString();
            // Counts only while the challenge's flag is still 0, so the event must arrive before
            // the completion is recorded in the statistics.
            for (std::size_t c = 1; c <= kChallenges.size(); ++c)
                if (kChallenges[c - 1] == name && stat(stats::challengeFlag(c)) == 0) g->set(p, 1);
            break;
        }
        default: break;
        }
        records.save(keys::goalSaveTable);
        if (newPlace) records.save(keys::operativeLetters);
    }

    TablePtr announced = ensureList(*ops, letters::announced);
    for (int s = 1; s <= 3; ++s) {
        std::string label = "Goal " + std::to_string(s);
        // The label is stored with the day's letters, so each goal is reported once a day, by the
        // call that first sees it met.
        if (slotMet(*g, s) && !listHas(announced.get(), label)) {
            announced->append(label);
            records.save(keys::operativeLetters);
            result.announced.push_back(label);
        }
    }

    // The todayAllMet mark, set below, limits the reward to one a day.
    if (slotMet(*g, 1) && slotMet(*g, 2) && slotMet(*g, 3) && g->num(goals::todayAllMet, 0) == 0) {
        g->set(goals::daysAllMet, g->num(goals::daysAllMet, 0) + 1);
        // A table passed in by the caller is used in place of the stored one and is then saved
        // under the theme key, so it must hold the complete, current theme record.
        TablePtr themes = themeOptions ? themeOptions : records.read(keys::themeTable);
        themes->set(theme::coins, themes->num(theme::coins, 0) + kGoalReward);
        records.save(keys::themeTable, themes);
        g->set(goals::todayAllMet, 1);
        TablePtr levels = ensureList(*g, goals::levels);
        for (int s = 1; s <= 3; ++s) {
            int k = goalKindNumber(g->str(goals::kindEntry(s)));
            // Only kinds whose target depends on the level move up. For kind 1, a counter going
            // from 0 to 1 makes the next such goal level 2, with a target of 10 instead of 5.
            if ((k >= 1 && k <= 8) || k == kSecButton) levels->set(static_cast<std::size_t>(k), levels->num(k, 0) + 1);
        }
        records.save(keys::goalSaveTable);
        result.rewarded = true;
    }
    return result;
}

} // namespace rec
