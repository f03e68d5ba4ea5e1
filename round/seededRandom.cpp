/*
 * Turns a seed into repeatable draws and uses them to pick words, blank layouts and filler
 * letters. Each draw replaces the generator's one state value, so a result depends on the seed and
 * on how many draws came before it. chooseWords and the SeededGenerator form of drawFillers
 * advance the caller's generator, which makes the number and order of their draws part of the
 * result.
 */
#include "round/seededRandom.h"

#include <charconv>

namespace qround {

void SeededGenerator::setSeed(std::int64_t seed) {
    constexpr std::int64_t m = std::int64_t{1} << 31;
    // The remainder of a negative seed is negative, so m is added before the second remainder: -1
    // gives 2^31 - 1.
    x_ = static_cast<std::uint32_t>(((seed % m) + m) % m);
}

int SeededGenerator::random(int lo, int hi) {
    // 64-bit product: right after seeding x can be up to 2^31.
    x_ = static_cast<std::uint32_t>((std::uint64_t{1664525} * x_ + 1013904223u) % 65536u);
    // The state has already moved, so an empty range still uses up a draw. 64 bits keep hi - lo +
    // 1 from overflowing. From seed 0 the first x is 62303, and random(1, 26) gives 1 + 62303 % 26
    // = 8.
    const std::int64_t span = std::int64_t{hi} - lo + 1;
    if (span <= 0) return lo;
    return static_cast<int>(lo + static_cast<std::int64_t>(x_) % span);
}

std::int64_t seedFromDayKey(std::string_view dayKey) {
    std::int64_t value = 0;
    const char* first = dayKey.data();
    const char* last = first + dayKey.size();
    // from_chars would accept a leading minus, so the first character must be a digit.
    if (dayKey.empty() || dayKey.front() < '0' || dayKey.front() > '9') return 0;
    auto [ptr, ec] = std::from_chars(first, last, value);
    // Trailing characters leave ptr short of last, and overflow sets ec; both give 0.
    return (ec == std::errc{} && ptr == last) ? value : 0;
}

const std::vector<std::vector<std::size_t>>& blankLayouts(int blanks) {
    // Row = layout 1..4. No 4-blank layout shows the 4th letter; 5 blanks have one form.
    static const std::vector<std::vector<std::size_t>> none;
    static const std::vector<std::vector<std::size_t>> two{{2, 4}, {0, 2}, {1, 2}, {1, 4}};
    static const std::vector<std::vector<std::size_t>> three{{0, 2, 4}, {0, 2, 3}, {1, 2, 4}, {0, 1, 4}};
    static const std::vector<std::vector<std::size_t>> four{{1, 2, 3, 4}, {0, 2, 3, 4}, {0, 1, 3, 4}, {0, 1, 2, 3}};
    static const std::vector<std::vector<std::size_t>> five{{0, 1, 2, 3, 4}};
    switch (blanks) {
    case 2: return two;
    case 3: return three;
    case 4: return four;
    case 5: return five;
    default: return none;
    }
}

std::vector<std::size_t> blankPositions(int blanks, int layout) {
    const auto& rows = blankLayouts(blanks);
    if (layout < 1 || std::size_t(layout) > rows.size()) return {};
    return rows[std::size_t(layout - 1)];
}

SplicedWord spliceWord(std::string_view word, int blanks, int layout) {
    return splicePositions(word, blankPositions(blanks, layout));
}

SplicedWord splicePositions(std::string_view word, const std::vector<std::size_t>& positions) {
    SplicedWord out{std::string(word), {}, {}};
    for (std::size_t pos : positions) {
        // A position past the word is skipped in all three fields, so locationTable and
        // removedLetters stay in step. "house" with {2, 4} gives "ho_s_" and "ue".
        if (pos >= word.size()) continue;
        out.pattern[pos] = '_';
        out.locationTable.push_back(pos);
        out.removedLetters += word[pos];
    }
    return out;
}

bool fillerSetPasses(std::string_view fillers, int blanks) {
    std::array<int, 256> counts{};
    for (unsigned char c : fillers) ++counts[c];
    int distinct = 0;
    int twice = 0;
    for (int n : counts) {
        if (n == 3 || n == 4) return false;
        if (n == 2) ++twice;
        if (n > 0) ++distinct;
    }
    // Eight fillers for 2 blanks need 6 distinct letters: two pairs and four singles just pass.
    return twice < 3 && distinct >= 8 - blanks;
}

std::string drawFillers(int blanks, const std::function<int(int, int)>& random) {
    const int count = 10 - blanks;
    std::string set;
    for (int attempt = 0; attempt < maxFillerSets; ++attempt) {
        set.clear();
        for (int i = 0; i < count; ++i) set += static_cast<char>('a' + random(1, 26) - 1);
        // A rejected set has used up its draws too, so changing the test shifts whatever is drawn
        // afterwards.
        if (fillerSetPasses(set, blanks)) break;
    }
    return set;
}

std::string drawVowelTiles(const std::function<int(int, int)>& random) {
    std::string set;
    for (int attempt = 0; attempt < maxFillerSets; ++attempt) {
        set.clear();
        for (int i = 0; i < 10; ++i) set += static_cast<char>('a' + random(1, 26) - 1);
        if (fillerSetPasses(set, 5) && set.find_first_of("aeiou") != std::string::npos) break;
    }
    return set;
}

std::string drawFillers(int blanks, SeededGenerator& gen) {
    // Captured by reference: a copy would leave the caller's generator where it was, and its next
    // draws would repeat these.
    return drawFillers(blanks, [&gen](int lo, int hi) { return gen.random(lo, hi); });
}

SeededDraw chooseWords(SeededGenerator& gen, std::vector<std::string>& pool, std::size_t count,
                       const std::vector<int>& blankCounts) {
    SeededDraw draw;
    const int counts = static_cast<int>(blankCounts.size());
    for (std::size_t p = 0; p < count && !pool.empty(); ++p) {
        const int i = gen.random(1, static_cast<int>(pool.size()));
        const auto at = pool.begin() + (i - 1);
        draw.list25.push_back(std::move(*at));
        // Erasing keeps the rest in order; swapping in the last entry would change which words
        // later draws pick.
        pool.erase(at);
        // random(0, 1) over {2, 3} moves the generator exactly as random(2, 3) does.
        const int blanks = counts == 0 ? 2 : counts == 1 ? blankCounts[0] : blankCounts[std::size_t(gen.random(0, counts - 1))];
        draw.dReps.push_back(blanks);
        const int layouts = blankLayouts(blanks).empty() ? 4 : static_cast<int>(blankLayouts(blanks).size());
        // Drawn even when there is a single layout, as with 5 blanks, so each position still
        // advances the generator here.
        draw.nReps.push_back(gen.random(1, layouts));
    }
    return draw;
}

std::uint64_t dateProductSeed(int year, int month, int day) {
    const auto y = std::uint64_t(year), m = std::uint64_t(month), d = std::uint64_t(day);
    return y * d * m * d * 12 * y * 10;
}

std::optional<std::size_t> circulateCheck(const std::vector<bool>& complete, std::size_t shown) {
    const std::size_t n = complete.size();
    // With no positions the loop never runs, so n = 0 is never a divisor.
    for (std::size_t step = 1; step <= n; ++step) {
        const std::size_t pos = (shown + step) % n;
        if (!complete[pos]) return pos;
    }
    return std::nullopt;
}

} // namespace qround
