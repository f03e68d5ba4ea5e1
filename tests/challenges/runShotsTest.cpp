// Every run on a phone and a tablet, day and night: as it opens, with tiles placed, and its results.
// The pictures are for a look by eye (in the temp folder's "quillora-challenges-shots").
#include <tuple>

#include "challengeFixture.h"

namespace {

class RunShots : public challengetest::ChallengesTest, public ::testing::WithParamInterface<std::tuple<const char*, bool>> {};

TEST_P(RunShots, EachRun) {
    const auto [device, night] = GetParam();
    deviceName = device;
    const std::string mode = std::string("-") + device + (night ? "-night" : "-day");
    struct Case { int card; const char* name; };
    const Case cases[] = {{4, "hell"}, {1, "obscure"}, {5, "enigma"}, {2, "sandbox"}, {3, "crossword"}, {6, "combo"}};
    boot(200, night);
    if (services().alerts().isShowing()) services().alerts().choose(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(run(std::string("goto ") + challengetest::kMenu + "\nwait 3000"), "");
        enter(c.card);
        if (c.card == 6) {
            g().myDecided = {1, 3, 3};  // hearts, four blanks: the fullest Combo screen
            ASSERT_EQ(run("goto scripts.challengeRuns.combination\nwait 100"), "");
        }
        ASSERT_EQ(run("wait 1000"), "");
        shot(std::string("run-") + c.name + mode);
        ASSERT_EQ(run("tap name:tile1\ntap name:tile2\ntap name:tile3\nwait 600"), "");
        shot(std::string("run-") + c.name + "-placed" + mode);
        if (night) {
            auto veil = driver().findName("nightVeil");
            EXPECT_TRUE(veil && veil->isShown());
        }
        ASSERT_EQ(run("tap name:xButton\nwait 6000"), "");
        closeAnyAd();
        ASSERT_EQ(run("tap Okay\nwait 50"), "");
        shot(std::string("run-") + c.name + "-results" + mode);
    }
}

INSTANTIATE_TEST_SUITE_P(PhoneAndTablet, RunShots,
                         ::testing::Combine(::testing::Values("android-540x960", "ipad-768x1024"), ::testing::Bool()));

} // namespace
