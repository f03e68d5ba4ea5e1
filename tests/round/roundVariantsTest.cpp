// Round variants made only of settings: clock changes per judged word and skip, ends that combine
// conditions, 4 and 5 blanks, any number of hearts, and a judge that refuses real words.
#include "roundFixture.h"

#include "round/roundScene.h"

namespace roundtest {
namespace {

constexpr const char* kVariant = "test.variant";

class RoundVariant : public RoundGame {
protected:
    // Fills in the labels and name fields that every variant shares, so a test sets only the rules
    // it is about. The settings are then moved into a new scene registered under kVariant, and
    // that registration has to come before open(), which looks the scene up by the same key.
    void openWith(qround::ModeSettings m) {
        m.title = m.bannerTitle = "Variant";
        m.replayName = "variant";
        m.screenTag = "variant";
        m.praise = {"Great!"};
        m.rejection = {"Nope!"};
        engine().scenes().add(kVariant, std::make_unique<qround::RoundScene>(app(), std::move(m)));
        open(kVariant);
    }
    // Waits out the accepted word's move to the next target.
    void nextWord() { ASSERT_EQ(run("wait 1200"), ""); }
};

TEST_F(RoundVariant, ClockChangesOnAcceptRejectAndSkip) {
    qround::ModeSettings m;
    m.clockRule = {.start = 15, .step = -1, .resetEachWord = false, .onAccept = 10, .onReject = -5, .onSkip = -2};
    m.endRule = {.clockOut = true};
    openWith(m);
    // The clock is read again just before each action, because the waits in between let it tick
    // and would otherwise blur the exact differences of +10, -5 and -2.
    int t = round().state().totTime;
    solve();
    EXPECT_EQ(round().state().totTime, t + 10) << "an accepted word";
    nextWord();
    t = round().state().totTime;
    ASSERT_TRUE(guessWrong());
    EXPECT_EQ(round().state().totTime, t - 5) << "a wrong word";
    ASSERT_EQ(run("wait 1100"), "");
    t = round().state().totTime;
    ASSERT_EQ(run("tap name:skipButton"), "");
    EXPECT_EQ(round().state().totTime, t - 2) << "a skip";
    // With no floor the clock runs out below zero and the game ends once.
    ASSERT_EQ(run("wait 40000"), "");
    // The three changes leave at most 15 + 10 - 5 - 2 = 18 on the clock, so the long wait is
    // enough to run it out.
    EXPECT_TRUE(round().hasEnded());
    EXPECT_FALSE(round().won());
}

TEST_F(RoundVariant, EndsAtWordsToWinOnTheNextTickAndCountsAsWon) {
    qround::ModeSettings m;
    m.clockRule = {.start = 300, .resetEachWord = false};
    // Two end conditions are set together. With 300 on the clock the zero condition stays far off,
    // so the ending seen here comes from the second word.
    m.endRule = {.clockZero = true, .wordsToWin = 2};
    m.wordsOutOf = 2;
    openWith(m);
    solve();
    nextWord();
    EXPECT_FALSE(round().hasEnded());
    solve();
    ASSERT_EQ(run("wait 1000"), "");
    EXPECT_TRUE(round().hasEnded());
    EXPECT_TRUE(round().won());
    EXPECT_EQ(round().state().numWords, 2);
}

class ManyBlanks : public RoundVariant, public ::testing::WithParamInterface<int> {};

TEST_P(ManyBlanks, EveryWordHasThemAndNeverShowsTheFourthLetter) {
    const int blanks = GetParam();
    qround::ModeSettings m;
    m.clockRule = {.start = 300, .resetEachWord = false};
    // A single entry in counts leaves nothing to choose, so each word must have exactly this many
    // blanks.
    m.blankRule.counts = {blanks};
    openWith(m);
    for (int word = 0; word < 4; ++word) {
        const std::string p = pattern();
        EXPECT_EQ(std::count(p.begin(), p.end(), '_'), blanks) << p;
        // Index 3 is the fourth letter. With 5 blanks this follows from the whole word being
        // hidden; with 4 it depends on which letter the layout leaves visible.
        EXPECT_EQ(p[3], '_') << "the 4th letter is never shown: " << p;
        const int before = round().state().numWords;
        solve();
        EXPECT_EQ(round().state().numWords, before + 1);
        nextWord();
    }
}
INSTANTIATE_TEST_SUITE_P(Blanks, ManyBlanks, ::testing::Values(4, 5));

TEST_F(RoundVariant, FiveHeartsBreakOneByOneAndEndTheGame) {
    qround::ModeSettings m;
    m.clockRule = {.start = 300, .resetEachWord = false};
    m.livesRule = {.hearts = 5, .mendAfter = 5};
    // The clock condition is set as well, but 300 outlasts the short waits, so the fifth broken
    // heart is what ends the game.
    m.endRule = {.clockOut = true, .heartsGone = true};
    openWith(m);
    for (int i = 1; i <= 5; ++i) ASSERT_NE(driver().findName("heart" + std::to_string(i)), nullptr) << i;
    for (int broken = 1; broken <= 5; ++broken) {
        ASSERT_TRUE(guessWrong());
        EXPECT_NE(driver().findName("brokenHeart" + std::to_string(broken)), nullptr) << broken;
        if (broken < 5) {
            ASSERT_EQ(run("wait 1100"), "");
        }
    }
    ASSERT_EQ(run("wait 1100"), "");
    EXPECT_TRUE(round().hasEnded());
}

TEST_F(RoundVariant, AJudgeRefusesARealWordWithItsMessageAndNoClockChange) {
    qround::ModeSettings m;
    // The reject penalty of -5 is there to be skipped: an unchanged clock below shows that a
    // refusal does not take the ordinary wrong-word path.
    m.clockRule = {.start = 300, .resetEachWord = false, .onReject = -5};
    int judged = 0;
    // The lambda holds a reference to the local counter, so judged must outlive every call the
    // round makes to the judge.
    m.judge = [&judged](qround::RoundContext&, const std::string&) {
        ++judged;
        return qround::Judgement{.verdict = qround::Verdict::Refused, .message = "Not that one!"};
    };
    openWith(m);
    const int t = round().state().totTime;
    ASSERT_TRUE(guessWrong());
    EXPECT_EQ(judged, 1);
    EXPECT_EQ(help(), "Not that one!");
    EXPECT_EQ(round().state().totTime, t);
    EXPECT_EQ(round().state().numWords, 0);
    ASSERT_EQ(run("wait 1100"), "");
    solve();  // the target itself is never put to the judge
    EXPECT_EQ(judged, 1);
    EXPECT_EQ(round().state().numWords, 1);
}

} // namespace
} // namespace roundtest
