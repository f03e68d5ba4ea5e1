#pragma once
// The seeded generator and the seeded word draw: the repeatable sequences of
// Daily Play, One Way Road, the two-player match and the seeded runs. Every
// device must produce the same numbers from the same seed, so the arithmetic
// here is fixed bit for bit.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qround {

// 16-bit linear congruential generator. Seeding sets x = seed mod 2^31; each
// draw sets x = (1664525 x + 1013904223) mod 65536 and returns lo + x mod (hi - lo + 1).
class SeededGenerator {
public:
    explicit SeededGenerator(std::int64_t seed = 0) { setSeed(seed); }

    void setSeed(std::int64_t seed);
    // One draw in [lo, hi]. An empty range (hi < lo) still advances and gives lo.
    int random(int lo, int hi);
    std::uint32_t state() const { return x_; }

private:
    std::uint32_t x_ = 0;
};

// The Daily Play seed: the day key ("YYYYDDMM") read as a decimal number;
// 0 when the key is not all digits.
std::int64_t seedFromDayKey(std::string_view dayKey);

// The date product seed: year x day x month x day x 12 x year x 10, in 64 bits (above 2^32 on
// nearly every date).
std::uint64_t dateProductSeed(int year, int month, int day);

// Blank layouts: the layouts of `blanks` blanks (2 to 5), each the 0-based letter positions
// blanked, ascending; no layouts for other counts.
const std::vector<std::vector<std::size_t>>& blankLayouts(int blanks);
// Layout `layout` (1-based) of `blanks` blanks; out-of-range values give no positions.
std::vector<std::size_t> blankPositions(int blanks, int layout);
// A target with the given positions blanked.
struct SplicedWord;
SplicedWord splicePositions(std::string_view word, const std::vector<std::size_t>& positions);

// A target with its blanks (`spliceWord`): the pattern with "_" in the blanked
// positions and the blanked letters in position order.
struct SplicedWord {
    std::string pattern;
    std::vector<std::size_t> locationTable;  // 0-based positions
    std::string removedLetters;
};
SplicedWord spliceWord(std::string_view word, int blanks, int layout);

// The filler spread test: no letter exactly 3 or 4 times, fewer than three
// letters exactly twice, and at least 8 - blanks distinct letters.
bool fillerSetPasses(std::string_view fillers, int blanks);

// Draws the 10 - blanks filler letters (lower case), each random(1, 26) read as
// a to z, drawing the whole set again until it passes the spread test.
// `random(lo, hi)` is the generator in use. Gives up after `maxSets` sets and
// keeps the last one, so a broken generator cannot hang a screen; the seeded
// generator always passes long before that.
inline constexpr int maxFillerSets = 10000;
std::string drawFillers(int blanks, const std::function<int(int, int)>& random);
std::string drawFillers(int blanks, SeededGenerator& gen);
// Ten drawn letters with no target letters among them: the spread test of five blanks, and at
// least one of a, e, i, o, u; the whole set drawn again until it passes (at most `maxFillerSets`).
std::string drawVowelTiles(const std::function<int(int, int)>& random);

// The pre-draw (`choose25`, `chooseWords(n)`): for each position, three draws
// in this order: the word (a 1-based index into what is left of `pool`,
// which loses the entry), the blank count (one of `blankCounts`, drawn as
// random(0, n - 1); no draw when there is one), the layout random(1, 4) (1..the
// count's number of layouts when that differs). Stops early, with fewer
// positions, when the pool runs out.
struct SeededDraw {
    std::vector<std::string> list25;
    std::vector<int> dReps;  // blanks per position
    std::vector<int> nReps;  // layout per position
};
SeededDraw chooseWords(SeededGenerator& gen, std::vector<std::string>& pool, std::size_t count,
                       const std::vector<int>& blankCounts = {2, 3});
inline SeededDraw choose25(SeededGenerator& gen, std::vector<std::string>& pool) {
    return chooseWords(gen, pool, 25);
}

// `circulateCheck()`: the next position to show after position `shown`
// (0-based): the first incomplete one after it, wrapping round, `shown`
// itself last. None when every position is complete.
std::optional<std::size_t> circulateCheck(const std::vector<bool>& complete, std::size_t shown);

} // namespace qround
