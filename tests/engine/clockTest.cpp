#include <gtest/gtest.h>

#include "engine/clock.h"
#include "engine/engine.h"

#include <SDL.h>

#include <functional>
#include <vector>

using eng::Clock;

TEST(Clock, ParsesLocalTimeInItsZone) {
    int64_t ms = 0;
    ASSERT_TRUE(Clock::parseLocal("2024-05-03T09:30:00", 120, ms));
    Clock c(ms, 120);
    const auto local = c.local(), utc = c.utc();
    EXPECT_EQ(local.year, 2024);
    EXPECT_EQ(local.month, 5);
    EXPECT_EQ(local.day, 3);
    EXPECT_EQ(local.hour, 9);
    EXPECT_EQ(utc.hour, 7);
}

TEST(Clock, RejectsMalformedTimes) {
    int64_t ms = 0;
    for (const char* bad : {"", "2024-05-03", "2024-13-01T00:00:00", "2024-04-31T00:00:00", "2024-05-03T24:00:00",
                            "2024-05-03T10:00:00Z", "yesterday"})
        EXPECT_FALSE(Clock::parseLocal(bad, 0, ms)) << bad;
}

TEST(Clock, LocalAndUtcDatesDifferAcrossMidnight) {
    int64_t ms = 0;
    // 23:30 on 31 December local, 8 hours ahead of UTC: UTC is still the afternoon.
    ASSERT_TRUE(Clock::parseLocal("2023-12-31T23:30:00", 480, ms));
    Clock c(ms, 480);
    c.advance(60 * 60 * 1000.0); // one hour later: a new year locally
    EXPECT_EQ(c.local().year, 2024);
    EXPECT_EQ(c.local().day, 1);
    EXPECT_EQ(c.utc().year, 2023);
    EXPECT_EQ(c.utc().day, 31);
    // West of UTC the other way round.
    ASSERT_TRUE(Clock::parseLocal("2024-02-28T20:00:00", -300, ms));
    Clock west(ms, -300);
    EXPECT_EQ(west.utc().month, 2);
    EXPECT_EQ(west.utc().day, 29); // leap day in UTC
    EXPECT_EQ(west.local().day, 28);
}

TEST(Clock, CivilRoundTripsOverCenturies) {
    for (int64_t s = -5'000'000'000LL; s < 9'000'000'000LL; s += 86'400LL * 97 + 3601)
        EXPECT_EQ(eng::epochSecondsFromCivil(eng::civilFromEpochSeconds(s)), s);
}

TEST(Clock, EngineAdvancesInWholeFrames) {
    eng::EngineOptions o;
    o.device.width = 32;
    o.device.height = 32;
    eng::Engine e(o);
    e.advance(10); // short of a frame: nothing moves yet
    EXPECT_DOUBLE_EQ(e.clock().nowMs(), 0);
    e.advance(10);
    EXPECT_NEAR(e.clock().nowMs(), 1000.0 / 60, 1e-9);
    e.advance(1000);
    EXPECT_NEAR(e.clock().nowMs(), 61 * 1000.0 / 60, 1e-6); // 1020 ms asked: 61 frames
}

// Set-up steps headless: all of them, in order, with no frame in between (no time passes and no
// frame listener runs), so a scripted run starts exactly as before.
TEST(Clock, SetUpStepsRunInOrderWithoutFrames) {
    eng::EngineOptions o;
    o.device.width = 32;
    o.device.height = 32;
    eng::Engine e(o);
    int frames = 0;
    e.appSched().onFrame([&](double) { ++frames; });
    std::vector<int> order;
    std::vector<std::function<void()>> steps;
    for (int i = 0; i < 4; ++i)
        steps.push_back([&order, i] {
            SDL_Delay(i == 1 ? 5 : 0);  // over the budget: a window would show a frame here
            order.push_back(i);
        });
    e.runSteps(steps, 1.0);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_DOUBLE_EQ(e.clock().nowMs(), 0);
    EXPECT_EQ(frames, 0);
}
