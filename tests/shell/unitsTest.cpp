// The small units: stopwatch, number helpers, relay table, the text dialog.
#include "../support/gameFixture.h"
#include "popUp.h"
#include "platform/textBox.h"
#include "scripts/transitionScreen.h"
#include "stopwatch.h"
#include "theme.h"

namespace {

struct FakeClock {
    double ms = 0;
    quill::Stopwatch::NowMs now() {
        return [this] { return ms; };
    }
};

TEST(Stopwatch, FormatTable) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {-5, "0:00"}, {0, "0:00"}, {5, "0:05"}, {59, "0:59"}, {60, "1:00"}, {754, "12:34"}, {3600, "60:00"}};
    for (auto [s, want] : cases) EXPECT_EQ(quill::Stopwatch::format(s), want) << s;
}

TEST(Stopwatch, CountdownPausedKeepsItsRemainingTime) {
    FakeClock c;
    quill::Stopwatch w(c.now(), 10);
    c.ms = 3000;
    w.pause();
    for (double t = 3000; t <= 23000; t += 5000) {
        c.ms = t;
        EXPECT_FALSE(w.isElapsed());
        EXPECT_EQ(w.getRemainingSeconds(), 7);
    }
    w.resume();
    EXPECT_EQ(w.getRemainingSeconds(), 7);
    EXPECT_EQ(w.getElapsedSeconds(), 23); // a countdown's elapsed time counts the pause
    c.ms = 30000;
    EXPECT_TRUE(w.isElapsed());
    EXPECT_EQ(w.toRemainingString(), "0:00");
    c.ms = 30500;
    EXPECT_EQ(w.getRemainingSeconds(), -1); // rounded down, not toward zero
}

TEST(Stopwatch, StopwatchExtraTimePausesAndHours) {
    FakeClock c;
    quill::Stopwatch w(c.now());
    w.addTime(90);
    EXPECT_EQ(w.toElapsedString(), "1:30");
    EXPECT_EQ(w.toRemainingString(), "00:00");
    EXPECT_FALSE(w.isElapsed());
    c.ms = 10000;
    w.pause();
    w.pause(); // a second pause does not move the start
    c.ms = 20000;
    w.resume();
    w.resume();
    EXPECT_EQ(w.getElapsedSeconds(), 100);
    EXPECT_FALSE(w.isOver(1));
    c.ms = 20000 + 3500 * 1000.0;
    EXPECT_TRUE(w.isOver(1));
}

TEST(NumberHelpers, FormatNumberAndIsInListNum) {
    EXPECT_EQ(quill::App::formatNumber(7), "07");
    EXPECT_EQ(quill::App::formatNumber(0), "00");
    EXPECT_EQ(quill::App::formatNumber(10), "10");
    EXPECT_EQ(quill::App::formatNumber(2024), "2024");
    EXPECT_EQ(quill::App::isInListNum({4, 9, 1, 3, 9}, 9), 5); // the last match
    EXPECT_EQ(quill::App::isInListNum({4, 9}, 4), 1);
    EXPECT_EQ(quill::App::isInListNum({}, 9), -1);
    EXPECT_EQ(quill::App::isInListNum({1, 2}, 3), -1);
}

TEST(Relay, EveryReplayNameAndTheRest) {
    const std::pair<const char*, const char*> cases[] = {
        {"tutorial", "scripts.tutorial"},
        {"daily", "scripts.dailyPlay"},
        {"timed", "scripts.quickPlay"},
        {"tournament", "scripts.timeAttack"},
        {"enigma", "scripts.challengeRuns.enigma"},
        {"freestyle", "scripts.challengeRuns.freestyle"},
        {"tournament10", "scripts.challengeRuns.tournament10"},
        {"threestrikes", "scripts.threeStrikes"},
        {"onewayroad", "scripts.challengeRuns.oneWayRoad"},
        {"obscure", "scripts.challengeRuns.obscure"},
        {"hellmode", "scripts.challengeRuns.destruction"},
        {"crossword", "scripts.challengeRuns.crossWord"},
        {"combination", "scripts.playMenu"},
        {"multiplayer", "scripts.playMenu"},
        {"options", "scripts.playMenu"},
        {"CrossWord", "scripts.playMenu"},
        {"else", "scripts.playMenu"},
        {"", "scripts.playMenu"},
    };
    for (auto [name, scene] : cases) EXPECT_EQ(quill::relayTarget(name), scene) << name;
}

TEST(Themes, MusicGroupsAndOutOfRange) {
    EXPECT_EQ(quill::themeMusic(0), "music/Jewels Everywhere.mp3");
    EXPECT_EQ(quill::themeMusic(3), "themes/Underwater-Gameplay-Loop.mp3");
    EXPECT_EQ(quill::themeMusic(7), "themes/Ukulele-Menu-v1-Loop.mp3");
    EXPECT_EQ(quill::themeMusic(15), "themes/Clumsy-Gameplay-Loop.mp3");
    EXPECT_EQ(quill::themeMusic(18), "themes/Banjo-Menu-Loop.mp3");
    EXPECT_EQ(quill::themeMusic(19), "");
    EXPECT_EQ(quill::themeMusic(-1), "");
    EXPECT_EQ(quill::themeRow(-3).main, quill::themeRow(0).main);
    EXPECT_EQ(quill::themeRow(40).background, quill::themeRow(0).background);
    EXPECT_EQ(quill::themeBackground(8), "images/spaceBackground.png");
    EXPECT_EQ(quill::themeBackground(13), "images/halBackground.png");
    EXPECT_EQ(quill::themeBackground(18), "images/easterBackground.png");
    EXPECT_EQ(quill::themeBackground(9), "");
}

TEST(PopUpText, Utf8TruncateNeverSplitsACharacter) {
    EXPECT_EQ(quill::utf8Truncate("abcdefghijklm", 12), "abcdefghijkl");
    EXPECT_EQ(quill::utf8Truncate("short", 12), "short");
    // "é" is two bytes: eleven letters and an é make 13 bytes, cut before the é.
    EXPECT_EQ(quill::utf8Truncate("abcdefghijk\xC3\xA9", 12), "abcdefghijk");
    EXPECT_EQ(quill::utf8Truncate("abcdefghij\xC3\xA9z", 12), "abcdefghij\xC3\xA9");
    EXPECT_EQ(quill::utf8Truncate("\xE2\x82\xAC\xE2\x82\xAC", 4), "\xE2\x82\xAC");
}

class PopUpTest : public gametest::GameFixture {
protected:
    void SetUp() override {
        standIn("scripts.tutorial");
        app().start();
        ASSERT_EQ(run("wait 500"), "");
    }
    std::shared_ptr<quill::PopUp> open(quill::PopUpOptions o) {
        return quill::newPopUp(app(), *engine().scenes().find("scripts.tutorial")->view().parent(), o);
    }
    void tapBand(const quill::PopUp& p, float x) {
        auto b = p.divider->screenBounds();
        engine().tap(x, (b.yMin + b.yMax) / 2);
        engine().advance(20);
    }
};

TEST_F(PopUpTest, SingleLineInputIsCutToTwelveBytes) {
    auto p = open({.kind = "Single", .title = "Your Name", .placeholder = "Name", .firstLabel = "OK"});
    EXPECT_TRUE(p->input->hasFocus());
    EXPECT_FALSE(g().isBarActive);
    ASSERT_EQ(run("expect Your Name\ntype abcdefghijklm"), "");
    EXPECT_EQ(p->returnText(), "abcdefghijkl");
    EXPECT_EQ(p->input->text(), "abcdefghijkl");
    ASSERT_EQ(run("shot " + (std::filesystem::temp_directory_path() / "quillora-popup.png").string()), "");
}

TEST_F(PopUpTest, OneButtonClosesOnlyOnTheCentredLabel) {
    int ran = 0;
    auto p = open({.kind = "Regular", .title = "Note", .text = "Hello there", .firstLabel = "Okay", .firstAction = [&] { ++ran; }});
    EXPECT_EQ(p->returnText(), "Hello there");
    const float W = float(engine().width());
    tapBand(*p, W * 0.1f);
    tapBand(*p, W * 0.9f);
    EXPECT_EQ(ran, 0);
    EXPECT_FALSE(p->isRemoved());
    tapBand(*p, W / 2);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(p->isRemoved());
    EXPECT_TRUE(g().isBarActive);
}

TEST_F(PopUpTest, TwoButtonsSplitTheBandAtTheMiddle) {
    std::string ran;
    auto p = open({.kind = "Double", .title = "Edit", .text = "draft", .placeholder = "type", .firstLabel = "Cancel",
                   .secondLabel = "Save", .firstAction = [&] { ran += "first"; }, .secondAction = [&] { ran += "second"; }});
    EXPECT_EQ(p->returnText(), "draft");
    ASSERT_EQ(run("expect Cancel\nexpect Save"), "");
    // A tap on the panel outside the band does nothing.
    engine().tap(engine().width() / 2.f, engine().height() / 2.f);
    EXPECT_EQ(ran, "");
    tapBand(*p, engine().width() * 0.8f);
    EXPECT_EQ(ran, "second");
    auto q = open({.kind = "none", .title = "Sure?", .firstLabel = "No", .secondLabel = "Yes", .firstAction = [&] { ran += "+no"; }});
    // A second label without a second action: only the middle closes, with the first action.
    tapBand(*q, engine().width() * 0.8f);
    EXPECT_FALSE(q->isRemoved());
    tapBand(*q, engine().width() / 2.f);
    EXPECT_EQ(ran, "second+no");
    auto r = open({.kind = "Regular", .title = "Last", .firstLabel = "Ok"});
    quill::closePopUp(app());
    EXPECT_TRUE(r->isRemoved());
}

} // namespace
