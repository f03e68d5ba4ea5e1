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
