// The round's small rules that the game tests cannot reach cheaply: the
// streak's day gap, the coins for words and the results' paging.
#include <gtest/gtest.h>

#include "round/results.h"
#include "round/wordRound.h"

namespace {

TEST(DayGap, StreakContinuesOnlyOnTheNextCalendarDay) {
    struct Case { const char* stored; const char* today; bool next; };
    const Case cases[] = {
        {"20232802", "20230103", true},   // 28 Feb 2023 -> 1 Mar
        {"20242802", "20240103", false},  // 2024 has a 29 February
        {"20242902", "20240103", true},
        {"20233112", "20240101", true},   // New Year
        {"20240305", "20240406", false},  // 3 May -> 4 June
        {"20243101", "20241503", false},
        {"20230305", "20240305", false},  // a year later
        {"20240305", "20240405", true},
        {"20240305", "20240305", false},  // same day
        {"20240305", "20240205", false},  // earlier
        {"junk", "20240305", false},
    };
    for (const auto& c : cases) EXPECT_EQ(qround::isNextDay(c.stored, c.today), c.next) << c.stored << " -> " << c.today;
}

TEST(Coins, TenWordsOverTwelveCappedAtTen) {
    const int expected[] = {0, 0, 1, 2, 3, 4, 5, 5, 6, 7, 8, 9, 10, 10, 10};
    for (int w = 0; w < 15; ++w) EXPECT_EQ(qround::coinsForWords(w), expected[w]) << w << " words";
}

TEST(Interstitial, DrawAndCounterDecideTheAd) {
    struct Case { int draw, counter; bool shown; int after; };
    const Case cases[] = {
        {1, 3, false, 2},    // just after an ad: the next three ends pass
        {100, 1, false, 0},
        {70, 0, true, 3},    // 70 in 100
        {71, 0, false, -1},
        {71, -1, false, -2},
        {100, -2, true, 3},  // the third miss in a row always shows
        {100, -5, true, 3},
        {1, -3, true, 3},
    };
    for (const Case& c : cases) {
        int counter = c.counter;
        EXPECT_EQ(qround::paceInterstitial(c.draw, counter), c.shown) << c.draw << " " << c.counter;
        EXPECT_EQ(counter, c.after) << c.draw << " " << c.counter;
    }
}

TEST(Pages, RowsFillPagesInOrder) {
    EXPECT_EQ(qround::pageCount(12, 12), 1);
    EXPECT_EQ(qround::pageCount(13, 12), 2);
    EXPECT_EQ(qround::pageCount(25, 12), 3);
    EXPECT_EQ(qround::pageCount(10, 9), 2);
    EXPECT_EQ(qround::pagePlace(13, 12).page, 2);
    EXPECT_EQ(qround::pagePlace(13, 12).row, 1);
    EXPECT_EQ(qround::pagePlace(12, 12).page, 1);
    EXPECT_EQ(qround::pagePlace(12, 12).row, 12);
    EXPECT_EQ(qround::pagePlace(10, 9).page, 2);
}

TEST(DayKey, PaddedYearDayMonth) {
    EXPECT_EQ(qround::dayKeyFromDate({"2024", "03", "05"}), "20240503");
    EXPECT_EQ(qround::dayKeyFromDate({"2024", "11", "15"}), "20241511");
    EXPECT_EQ(qround::dayKeyFromDate({"2024", "3", "5"}), "20240503");
    EXPECT_EQ(qround::dayKeyFromDate({}), "");
}

} // namespace
