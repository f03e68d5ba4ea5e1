/*
 * Pins the seeded draw of words, blank counts, layouts and filler letters to exact results, so
 * that one seed keeps giving one game. A generator is passed through the word draw, which takes
 * the drawn words out of the pool, and then on to the filler draw, which carries on from the state
 * left behind; the order of the calls is therefore part of the result. Several tests run a second
 * generator from the same seed by hand and compare final states, which exposes an extra or missing
 * draw. The remaining tests cover the filler spread rule, the blank layouts and the search for the
 * next unsolved word.
 */
#include "round/seededRandom.h"
#include "round/builtinWords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace qround {
namespace {

// One drawn word reduced to numbers. The pool shrinks with each draw, so the same index can come
// up twice for different words, as 105 does at both ends of the seed 21 road.
struct Position {
    int index;  // 1-based into the pool as it stood
    int blanks;
    int layout;
};

// Replays a pre-draw against a pool of position markers so the drawn indices
// can be read back whatever words the pool holds.
std::vector<Position> predraw(std::int64_t seed, std::size_t n) {
    std::vector<std::string> pool;
    // The pool size is the upper bound of each word draw, so it affects the indices. 200 matches
    // the built-in pool, which holds 175 words after 25 are drawn. The markers are all different,
    // so the search below finds exactly one entry.
    for (int i = 0; i < 200; ++i) pool.push_back(std::to_string(i));
    std::vector<std::string> before = pool;
    SeededGenerator gen(seed);
    const SeededDraw draw = chooseWords(gen, pool, n);
    std::vector<Position> out;
    for (std::size_t p = 0; p < draw.list25.size(); ++p) {
        const auto it = std::find(before.begin(), before.end(), draw.list25[p]);
        out.push_back({static_cast<int>(it - before.begin()) + 1, draw.dReps[p], draw.nReps[p]});
        // Removing the marker keeps this copy in step with the shrinking pool; without it, later
        // indices would be counted against the full list.
        before.erase(it);
    }
    return out;
}

TEST(SeededGenerator, DailySeedWorkedExample) {
    EXPECT_EQ(seedFromDayKey("20240503"), 20240503);
    const auto road = predraw(20240503, 3);
    ASSERT_EQ(road.size(), 3u);
    EXPECT_EQ(road[0].index, 3);
    EXPECT_EQ(road[0].blanks, 3);
    EXPECT_EQ(road[0].layout, 1);
    EXPECT_EQ(road[1].index, 82);
    EXPECT_EQ(road[1].blanks, 2);
    EXPECT_EQ(road[1].layout, 2);
    EXPECT_EQ(road[2].index, 105);
    EXPECT_EQ(road[2].blanks, 3);
    EXPECT_EQ(road[2].layout, 3);
}

// The fixed road of seed 21: all 25 positions, then the first two filler sets.
TEST(SeededGenerator, FixedRoadSeed21) {
    const int idx[25] = {105, 123, 157, 60, 97, 179, 135, 192, 41, 185, 17, 114, 141,
                         97, 127, 117, 41, 122, 115, 62, 57, 90, 119, 177, 105};
    const int layouts[4] = {3, 4, 1, 2};
    const auto road = predraw(21, 25);
    ASSERT_EQ(road.size(), 25u);
    for (int k = 0; k < 25; ++k) {
        EXPECT_EQ(road[k].index, idx[k]) << "word " << k + 1;
        // k is zero-based, so the odd-numbered words get 3 blanks and the even-numbered ones 2,
        // while the layouts repeat every four words.
        EXPECT_EQ(road[k].blanks, k % 2 == 0 ? 3 : 2) << "word " << k + 1;
        EXPECT_EQ(road[k].layout, layouts[k % 4]) << "word " << k + 1;
    }

    // A fresh generator is needed because predraw used up its own. The same one then serves the
    // fillers, whose expected letters hold only straight after the 25 words and in this order.
    SeededGenerator gen(21);
    auto pool = builtinWordPool();
    const SeededDraw draw = choose25(gen, pool);
    EXPECT_EQ(pool.size(), 175u);
    // The first index, 105, is 1-based, hence entry 104 here.
    EXPECT_EQ(draw.list25[0], builtinWords()[104]);
    // A set has 10 - blanks letters: 7 for three blanks and 8 for two.
    EXPECT_EQ(drawFillers(3, gen), "zinwnsx");
    EXPECT_EQ(drawFillers(2, gen), "gjujovgz");
}

TEST(SeededGenerator, SeedingAndRanges) {
    // Seeding reduces mod 2^31, so these seeds give the same sequence.
    SeededGenerator a(5), b((std::int64_t{1} << 31) + 5), c(-((std::int64_t{1} << 31) - 5));
    // The negative seed equals 5 - 2^31, so it must wrap round to 5 and not keep its sign.
    for (int i = 0; i < 10; ++i) {
        const int v = a.random(1, 1000);
        EXPECT_EQ(v, b.random(1, 1000));
        EXPECT_EQ(v, c.random(1, 1000));
    }
    SeededGenerator g(20240503);
    for (int i = 0; i < 2000; ++i) {
        const int v = g.random(1, 26);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 26);
        // The state stays within 16 bits, which is what lets the redraw test below try every
        // state.
        ASSERT_LT(g.state(), 65536u);
    }
    const auto before = g.state();
    EXPECT_EQ(g.random(5, 4), 5);  // empty range: no division by zero
    // Even an empty range advances the generator by one step, so it still counts as a draw for
    // whatever follows.
    EXPECT_NE(g.state(), before);
}

TEST(SeededGenerator, DayKeySeed) {
    EXPECT_EQ(seedFromDayKey("20241511"), 20241511);
    EXPECT_EQ(seedFromDayKey(""), 0);
    EXPECT_EQ(seedFromDayKey("2024-05"), 0);
    EXPECT_EQ(seedFromDayKey("-2024"), 0);
}

// One blank count: no count is drawn, so the draws alternate between a word and its layout.
TEST(SeededDraw, OneBlankCountDrawsOnlyWordAndLayout) {
    for (std::int64_t seed : {21ll, 20240503ll, 1714726800ll}) {
        SCOPED_TRACE(seed);
        std::vector<std::string> pool, replayPool;
        for (int i = 0; i < 50; ++i) pool.push_back(std::to_string(i));
        replayPool = pool;
        SeededGenerator gen(seed), replay(seed);
        const SeededDraw draw = chooseWords(gen, pool, 10, {4});
        ASSERT_EQ(draw.list25.size(), 10u);
        for (std::size_t p = 0; p < 10; ++p) {
            const int i = replay.random(1, static_cast<int>(replayPool.size()));
            EXPECT_EQ(draw.list25[p], replayPool[std::size_t(i - 1)]);
            // Erasing in place keeps the order of the remaining words. Filling the gap with the
            // last word instead would change which word a later index means.
            replayPool.erase(replayPool.begin() + (i - 1));
            EXPECT_EQ(draw.dReps[p], 4);
            EXPECT_EQ(draw.nReps[p], replay.random(1, 4));
        }
        // Equal states show that no hidden draw was made, such as one for the blank count when
        // there is only one to pick.
        EXPECT_EQ(gen.state(), replay.state());
    }
}

TEST(SeededDraw, PoolRunningOutStopsTheDraw) {
    std::vector<std::string> pool = {"alpha", "bravo"};
    SeededGenerator gen(7);
    const SeededDraw draw = choose25(gen, pool);
    // The draw asks for 25 words but gets two, and the parallel lists must stop at the same
    // length.
    EXPECT_EQ(draw.list25.size(), 2u);
    EXPECT_EQ(draw.dReps.size(), 2u);
    EXPECT_TRUE(pool.empty());
}

TEST(SeededDraw, BothCopiesOfTheRepeatedEntryAreDrawable) {
    // Some seed must draw both "puppy" entries in one day.
    bool found = false;
    for (std::int64_t seed = 20240101; seed < 20243112 && !found; ++seed) {
        SeededGenerator gen(seed);
        // The pool is rebuilt for each seed because choose25 removes what it draws.
        auto pool = builtinWordPool();
        const auto draw = choose25(gen, pool);
        found = std::count(draw.list25.begin(), draw.list25.end(), "puppy") == 2;
    }
    EXPECT_TRUE(found);
}

TEST(FillerRule, SpreadTest) {
    struct Case {
        const char* fillers;
        int blanks;
        bool passes;
    };
    // Counting distinct letters is not enough for two blanks: "aabbcdef" and "aaabcdef" both have
    // six, yet only the first passes, because a letter may not appear three times.
    const Case cases[] = {
        {"aabbccde", 2, false},  // three letters twice
        {"aabbcdef", 2, true},   // two letters twice
        {"aaabcdef", 2, false},  // a letter three times
        {"aaaabcde", 2, false},  // four times
        {"abcdefgh", 2, true},
        {"aabbcde", 3, true},
        {"aabbccd", 3, false},
        {"aaaaabc", 3, false},  // five times: too few distinct letters
        {"abcdefg", 3, true},
    };
    for (const auto& c : cases) EXPECT_EQ(fillerSetPasses(c.fillers, c.blanks), c.passes) << c.fillers;
}

// The seeded redraw loop is unbounded in principle; from every one of the
// generator's 65536 states it ends within a handful of sets.
TEST(FillerRule, SeededRedrawAlwaysEnds) {
    for (int blanks = 2; blanks <= 3; ++blanks) {
        for (std::int64_t s = 0; s < 65536; ++s) {
            SeededGenerator replay(s);
            std::string set;
            int sets = 0;
            do {
                // Fails on reaching the 50th set, so a state that kept being rejected would stop
                // the test instead of hanging it.
                ASSERT_LT(++sets, 50) << "state " << s;
                set.clear();
                // A rejected set is thrown away whole, but its draws still advance the state. A
                // draw of 1 gives 'a' and 26 gives 'z'.
                for (int i = 0; i < 10 - blanks; ++i) set += static_cast<char>('a' + replay.random(1, 26) - 1);
            } while (!fillerSetPasses(set, blanks));
            SeededGenerator gen(s);
            ASSERT_EQ(drawFillers(blanks, gen), set);
            ASSERT_EQ(gen.state(), replay.state());
        }
    }
}

TEST(FillerRule, BrokenGeneratorCannotHang) {
    // The stub returns the low bound each time, so every set is all 'a' and fails the spread rule.
    // drawFillers must give up at some point and return a set that does not pass.
    const auto fillers = drawFillers(2, [](int lo, int) { return lo; });
    EXPECT_EQ(fillers, "aaaaaaaa");
}

TEST(BlankLayouts, TableAndSplice) {
    using P = std::vector<std::size_t>;
    // Layout numbers start at 1 while the positions inside a layout start at 0. A layout of 0, or
    // a blank count without a table such as 1 or 6, gives an empty list.
    EXPECT_EQ(blankPositions(2, 1), (P{2, 4}));
    EXPECT_EQ(blankPositions(2, 2), (P{0, 2}));
    EXPECT_EQ(blankPositions(2, 3), (P{1, 2}));
    EXPECT_EQ(blankPositions(2, 4), (P{1, 4}));
    EXPECT_EQ(blankPositions(3, 1), (P{0, 2, 4}));
    EXPECT_EQ(blankPositions(3, 2), (P{0, 2, 3}));
    EXPECT_EQ(blankPositions(3, 3), (P{1, 2, 4}));
    EXPECT_EQ(blankPositions(3, 4), (P{0, 1, 4}));
    EXPECT_EQ(blankPositions(4, 1), (P{1, 2, 3, 4}));
    EXPECT_EQ(blankPositions(4, 4), (P{0, 1, 2, 3}));
    for (const auto& row : blankLayouts(4)) EXPECT_EQ(std::count(row.begin(), row.end(), 3u), 1) << "letter 4 is never shown";
    EXPECT_EQ(blankLayouts(5), (std::vector<P>{{0, 1, 2, 3, 4}}));
    EXPECT_TRUE(blankPositions(6, 1).empty());
    EXPECT_TRUE(blankPositions(1, 1).empty());
    EXPECT_TRUE(blankPositions(2, 0).empty());

    // Layout 1 for two blanks is {2, 4}, so "apple" loses its second 'p' and its 'e', and the
    // removed letters keep the order of their positions.
    const auto apple = spliceWord("apple", 2, 1);
    EXPECT_EQ(apple.pattern, "ap_l_");
    EXPECT_EQ(apple.locationTable, (P{2, 4}));
    EXPECT_EQ(apple.removedLetters, "pe");
    // Equal letters at positions 1 and 3 are both dealt.
    EXPECT_EQ(spliceWord("eject", 3, 2).removedLetters, "eec");
}

TEST(CirculateCheck, NextIncompletePosition) {
    // Builds 25 solved flags and clears the listed 1-based positions, so an empty list means every
    // word is solved.
    auto table = [](std::initializer_list<int> incomplete1Based) {
        std::vector<bool> done(25, true);
        for (int p : incomplete1Based) done[p - 1] = false;
        return done;
    };
    struct Case {
        std::vector<bool> done;
        std::size_t shown;  // 1-based
        std::optional<std::size_t> next;
    };
    // The search starts after the shown word and wraps past the end: from 25 with 3 and 7 open it
    // gives 3. The shown word is considered last, so from 10 with 2 to 10 open the answer is 2,
    // not 10.
    const Case cases[] = {
        {table({3, 7}), 25, 3},
        {table({4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}), 20, 4},
        {table({10}), 10, 10},  // the only unsolved word comes back at once
        {table({2, 3, 4, 5, 6, 7, 8, 9, 10}), 10, 2},
        {table({}), 12, std::nullopt},
    };
    for (const auto& c : cases) {
        // The function works with zero-based positions, so the shown word is lowered by one here
        // and the result raised by one below.
        const auto got = circulateCheck(c.done, c.shown - 1);
        if (c.next) {
            ASSERT_TRUE(got.has_value()) << "shown " << c.shown;
            EXPECT_EQ(*got + 1, *c.next) << "shown " << c.shown;
        } else {
            EXPECT_FALSE(got.has_value());
        }
    }
    // With no words at all there is nothing to return, although index 0 is passed as the shown
    // word.
    EXPECT_FALSE(circulateCheck({}, 0).has_value());
}

} // namespace
} // namespace qround
