#include <gtest/gtest.h>

#include <array>
#include <map>

#include "platform/random.h"

using plat::Random;

// The raw stream is pinned: a change here would change every player's draws
// on some platform but not another. Values from an independent reference
// implementation of splitmix64 + xoshiro256**.
TEST(Random, FixedSequenceForASeed) {
    Random r(20240503);
    const std::array<std::uint64_t, 4> expected = {0x8B9E59D2C9646E5EULL, 0x0F5FF0F56BC73338ULL, 0xEF56CDCC6A884D96ULL, 0xCD1E3A330FF88308ULL};
    for (std::uint64_t e : expected) EXPECT_EQ(r.next(), e);

    Random d(1);
    const std::array<std::int64_t, 8> dice = {2, 5, 3, 6, 6, 5, 3, 4};
    for (std::int64_t e : dice) EXPECT_EQ(d.range(1, 6), e);
}

TEST(Random, ReseedRestartsTheSequence) {
    Random a(7), b(99);
    b.seed(7);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(a.range(1, 26), b.range(1, 26));
}

TEST(Random, RangesStayInBoundsAndCoverThem) {
    Random r(42);
    struct Case {
        std::int64_t lo, hi;
    };
    const Case cases[] = {{1, 26}, {3, 10}, {0, 1}, {-5, 5}, {1, 100}, {7, 7}};
    for (const Case& c : cases) {
        std::map<std::int64_t, int> seen;
        for (int i = 0; i < 5000; ++i) {
            std::int64_t v = r.range(c.lo, c.hi);
            ASSERT_GE(v, c.lo);
            ASSERT_LE(v, c.hi);
            ++seen[v];
        }
        EXPECT_EQ(static_cast<std::int64_t>(seen.size()), c.hi - c.lo + 1) << c.lo << ".." << c.hi;
    }
    // The extremes of the type do not overflow.
    const std::int64_t lo = INT64_MIN, hi = INT64_MAX;
    for (int i = 0; i < 100; ++i) (void)r.range(lo, hi);
    EXPECT_EQ(r.range(hi, hi), hi);
    EXPECT_EQ(r.range(5, 4), 5);  // empty range gives lo
}

TEST(Random, RangeIsNotSkewed) {
    // Six outcomes over 60000 draws: each within 5 % of 10000.
    Random r(3);
    std::array<int, 6> counts{};
    for (int i = 0; i < 60000; ++i) ++counts[static_cast<std::size_t>(r.range(1, 6) - 1)];
    for (int c : counts) {
        EXPECT_GT(c, 9500);
        EXPECT_LT(c, 10500);
    }
}

TEST(Random, FractionInHalfOpenUnitInterval) {
    Random r(11);
    double sum = 0;
    for (int i = 0; i < 10000; ++i) {
        double f = r.fraction();
        ASSERT_GE(f, 0.0);
        ASSERT_LT(f, 1.0);
        sum += f;
    }
    EXPECT_NEAR(sum / 10000, 0.5, 0.02);
}

TEST(Random, FixedSeedMakesClockReseedsRepeatable) {
    auto drawAfterReseeds = [] {
        Random r;
        std::vector<std::int64_t> out;
        for (std::uint64_t clockSeconds : {1700000000ULL, 1700000001ULL, 1700000001ULL}) {
            r.seed(clockSeconds);
            out.push_back(r.range(1, 1000000));
        }
        return out;
    };
    auto plain = drawAfterReseeds();

    Random::fixSeed(5);
    auto fixedA = drawAfterReseeds();
    auto fixedB = drawAfterReseeds();
    Random::fixSeed(6);
    auto otherFixed = drawAfterReseeds();
    Random::fixSeed(std::nullopt);

    EXPECT_EQ(fixedA, fixedB);
    EXPECT_NE(fixedA, plain);
    EXPECT_NE(fixedA, otherFixed);
    EXPECT_NE(fixedA[0], fixedA[1]);  // different seconds stay different
    EXPECT_EQ(fixedA[1], fixedA[2]);  // the same second gives the same draw, as without the override
    EXPECT_EQ(drawAfterReseeds(), plain);
}
