/*
 * Checks that taking the calls hands them over in order and empties the log, and that a full log
 * drops its oldest lines and counts them.
 */
#include <gtest/gtest.h>

#include "platform/callLog.h"

TEST(CallLog, TakeGivesCallsInOrderOnce) {
    plat::CallLog log;
    log.logCall("sound soundFx/correct.mp3");
    log.logCall("ad show interstitial");
    using Lines = std::vector<std::string>;
    EXPECT_EQ(log.takeCalls(), (Lines{"sound soundFx/correct.mp3", "ad show interstitial"}));
    EXPECT_TRUE(log.takeCalls().empty());
    log.logCall("music play");
    EXPECT_EQ(log.takeCalls(), Lines{"music play"});
}

TEST(CallLog, KeepsOnlyTheLatestCalls) {
    plat::CallLog log;
    const std::size_t n = 3 * plat::CallLog::maxCalls + 7;
    for (std::size_t i = 1; i <= n; ++i) log.logCall("call " + std::to_string(i));
    EXPECT_EQ(log.calls().size(), plat::CallLog::maxCalls);
    EXPECT_EQ(log.dropped(), n - plat::CallLog::maxCalls);
    auto lines = log.takeCalls();
    ASSERT_EQ(lines.size(), plat::CallLog::maxCalls);
    EXPECT_EQ(lines.back(), "call " + std::to_string(n));
    // If the limit were 100, n would be 307, 207 calls would be dropped and "call 208" would come
    // first.
    EXPECT_EQ(lines.front(), "call " + std::to_string(n - plat::CallLog::maxCalls + 1));
    // Taking the calls also resets the dropped count.
    EXPECT_EQ(log.dropped(), 0u);
}
