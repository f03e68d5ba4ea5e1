// The small units: stopwatch, number helpers, relay table, the text dialog.
#include <map>

#include "../support/gameFixture.h"
#include "popUp.h"
#include "platform/textBox.h"
#include "scripts/navigation.h"
#include "scripts/registry.h"
#include "scripts/transitionScreen.h"
#include "stopwatch.h"
#include "theme.h"

namespace {

struct FakeClock {
    double ms = 0;
    // The closure keeps this, so a later write to ms shows at the stopwatch's next read. The clock
    // has to outlive the stopwatch and stay where it is, which is why each test declares it first.
    quill::Stopwatch::NowMs now() {
        return [this] { return ms; };
    }
};

TEST(Stopwatch, FormatTable) {
    // Minutes are not carried into hours: 754 s is 12 * 60 + 34, so "12:34", and 3600 s stays
    // "60:00". A negative time shows as "0:00".
    const std::pair<std::int64_t, const char*> cases[] = {
        {-5, "0:00"}, {0, "0:00"}, {5, "0:05"}, {59, "0:59"}, {60, "1:00"}, {754, "12:34"}, {3600, "60:00"}};
    for (auto [s, want] : cases) EXPECT_EQ(quill::Stopwatch::format(s), want) << s;
}

TEST(Stopwatch, CountdownPausedKeepsItsRemainingTime) {
    FakeClock c;
    quill::Stopwatch w(c.now(), 10);
    c.ms = 3000;
    w.pause();
    // The pause came at 3 s of a 10 s countdown, so 7 s must remain while the clock runs on from
    // 3000 to 23000 ms.
    for (double t = 3000; t <= 23000; t += 5000) {
        c.ms = t;
        EXPECT_FALSE(w.isElapsed());
        EXPECT_EQ(w.getRemainingSeconds(), 7);
    }
    w.resume();
    EXPECT_EQ(w.getRemainingSeconds(), 7);
    EXPECT_EQ(w.getElapsedSeconds(), 23); // a countdown's elapsed time counts the pause
    // The 20 s pause moved the end from 10000 to 30000 ms. At exactly that moment the countdown
    // counts as elapsed with zero left; half a second later the remainder is -0.5 s, which gives
    // -1.
    c.ms = 30000;
    EXPECT_TRUE(w.isElapsed());
    EXPECT_EQ(w.toRemainingString(), "0:00");
    c.ms = 30500;
    EXPECT_EQ(w.getRemainingSeconds(), -1); // rounded down, not toward zero
}

TEST(Stopwatch, StopwatchExtraTimePausesAndHours) {
    FakeClock c;
    // Without a limit the stopwatch only counts up: its remaining text stays "00:00" and it does
    // not elapse, even with extra time added.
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
    // The second resume must not take the pause off again. The clock stands at 20 s, 10 s of it
    // paused, and addTime gave 90 s, so elapsed is 20 - 10 + 90 = 100.
    w.resume();
    EXPECT_EQ(w.getElapsedSeconds(), 100);
    EXPECT_FALSE(w.isOver(1));
    // Another 3500 s on top of the 100 makes exactly 3600, so isOver(1) is already true when the
    // full hour is reached, not only after it.
    c.ms = 20000 + 3500 * 1000.0;
    EXPECT_TRUE(w.isOver(1));
}

TEST(NumberHelpers, FormatNumberAndIsInListNum) {
    EXPECT_EQ(quill::App::formatNumber(7), "07");
    EXPECT_EQ(quill::App::formatNumber(0), "00");
    EXPECT_EQ(quill::App::formatNumber(10), "10");
    EXPECT_EQ(quill::App::formatNumber(2024), "2024");
    // The text form: a one-character text gets its zero, anything longer stays as it is.
    EXPECT_EQ(quill::App::formatNumber(std::string("3")), "03");
    EXPECT_EQ(quill::App::formatNumber(std::string("12")), "12");
    EXPECT_EQ(quill::App::formatNumber(std::string("")), "");
    // Positions count from 1. The 9 stands at positions 2 and 5 and the later one wins; an absent
    // number or an empty list gives -1.
    EXPECT_EQ(quill::App::isInListNum({4, 9, 1, 3, 9}, 9), 5); // the last match
    EXPECT_EQ(quill::App::isInListNum({4, 9}, 4), 1);
    EXPECT_EQ(quill::App::isInListNum({}, 9), -1);
    EXPECT_EQ(quill::App::isInListNum({1, 2}, 3), -1);
}

TEST(Relay, EveryReplayNameAndTheRest) {
    // Names match exactly, including case: "crossword" has its own scene while "CrossWord" falls
    // through to the play menu, as do unknown and empty names. Some targets differ from the replay
    // name, such as "hellmode", so a new row can't be derived from its name.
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

// The table of names and the makers speak of the same scenes, each once: a row without a maker is a
// scene every change to lands on the play menu, a maker without a row one that no game screen's names
// or relay lookup can reach.
TEST(SceneRegistry, EveryRowHasOneMakerAndEveryMakerARow) {
    std::map<std::string, int> makers;
    for (const auto& m : quill::sceneMakers()) {
        // A maker whose name has no row makes sceneRow throw, which is reported here by name
        // without ending the loop.
        EXPECT_NO_THROW(quill::sceneRow(m.name)) << m.name;
        ++makers[m.name];
    }
    // Reading the map with [] yields 0 for a row that has no maker, and a maker entered twice
    // yields 2, so comparing with 1 catches both mistakes.
    for (const auto& row : quill::sceneTable()) EXPECT_EQ(makers[row.name], 1) << row.name;
}

// Every screen's colours come from these rows, so each entry is written out here on its own rather
// than read back from the palette: one wrong digit would repaint a whole theme.
TEST(Themes, PalettesRowByRow) {
    struct Rgb { int r, g, b; };
    struct Row { Rgb background, main, buttonText, backing; };
    constexpr Rgb k0{0, 0, 0}, k1{255, 255, 255};
    // The rows are indexed by theme number, so their order matters. A new theme needs a row here
    // too: one left out would be zero-filled and compared as black. The backing circle equals the
    // background up to theme 12 and has its own colour from 13 on.
    const Row rows[quill::kThemeCount] = {
        {{239, 250, 240}, {149, 41, 56}, k0, {239, 250, 240}},   // 0
        {{247, 202, 201}, {240, 116, 104}, k0, {247, 202, 201}}, // 1
        {{145, 168, 208}, {3, 79, 132}, k1, {145, 168, 208}},    // 2
        {{250, 224, 60}, {250, 139, 60}, k0, {250, 224, 60}},    // 3
        {{118, 206, 148}, {0, 93, 38}, k1, {118, 206, 148}},     // 4
        {{240, 128, 128}, {178, 34, 34}, k1, {240, 128, 128}},   // 5
        {{216, 191, 216}, {147, 112, 219}, k1, {216, 191, 216}}, // 6
        {{255, 235, 205}, {9, 135, 149}, k0, {255, 235, 205}},   // 7
        {{216, 191, 216}, {149, 41, 56}, k1, {216, 191, 216}},   // 8
        {{245, 222, 179}, {139, 69, 19}, k0, {245, 222, 179}},   // 9
        {{230, 193, 92}, {137, 50, 57}, k0, {230, 193, 92}},     // 10
        {{115, 250, 194}, {92, 27, 122}, k0, {115, 250, 194}},   // 11
        {{77, 184, 72}, {67, -1, 177}, k0, {77, 184, 72}},       // 12: green checked below
        {{222, 184, 135}, {210, 105, 30}, k1, {64, 64, 65}},     // 13
        {{245, 222, 179}, {160, 82, 45}, k1, {178, 162, 138}},   // 14
        {{218, 165, 32}, {243, 196, 115}, k1, {59, 85, 97}},     // 15
        {{221, 160, 221}, {216, 191, 216}, k1, {121, 71, 136}},  // 16
        {{204, 255, 153}, {102, 51, 0}, k0, {179, 163, 139}},    // 17
        {{255, 255, 255}, {121, 71, 136}, k0, {93, 186, 184}},   // 18
    };
    auto expectRgb = [](eng::Color got, Rgb want, const char* what) {
        EXPECT_FLOAT_EQ(got.r, want.r / 255.f) << what;
        // A negative green marks a component that is not a whole number of 255ths. It is skipped
        // here and checked by itself after the loop.
        if (want.g >= 0) {
            EXPECT_FLOAT_EQ(got.g, want.g / 255.f) << what;
        }
        EXPECT_FLOAT_EQ(got.b, want.b / 255.f) << what;
        EXPECT_FLOAT_EQ(got.a, 1.f) << what;
    };
    for (int t = 0; t < quill::kThemeCount; ++t) {
        SCOPED_TRACE("theme " + std::to_string(t));
        const quill::ThemeRow& row = quill::themeRow(t);
        expectRgb(row.background, rows[t].background, "background");
        expectRgb(row.main, rows[t].main, "main");
        expectRgb(row.buttonText, rows[t].buttonText, "button text");
        expectRgb(quill::backingCircleColor(t), rows[t].backing, "backing circle");
    }
    // Theme 12's main green is a raw fraction, a little under 75/255.
    EXPECT_FLOAT_EQ(quill::themeRow(12).main.g, float(0.29295774647887324));
    // 0.29295774 * 255 is about 74.7, so writing this colour as 75 would shift it slightly. This
    // check fails if someone rounds it.
    EXPECT_NE(quill::themeRow(12).main.g, 75 / 255.f);
}

TEST(Themes, MusicGroupsAndOutOfRange) {
    // Neighbouring themes share a loop, for example 1 to 3. The store leaves the music running
    // when a change of theme stays inside such a group, so moving a theme to another track also
    // changes when the music restarts.
    const char* const tracks[quill::kThemeCount] = {
        "music/Jewels Everywhere.mp3",
        "themes/Underwater-Gameplay-Loop.mp3", "themes/Underwater-Gameplay-Loop.mp3", "themes/Underwater-Gameplay-Loop.mp3",
        "themes/Flower-Gameplay-Loop.mp3", "themes/Flower-Gameplay-Loop.mp3", "themes/Flower-Gameplay-Loop.mp3",
        "themes/Ukulele-Menu-v1-Loop.mp3",
        "themes/Space-Gameplay-Loop.mp3",
        "themes/Jungle-Gameplay-Loop.mp3",
        "themes/Circus-Menu-Loop.mp3", "themes/Circus-Menu-Loop.mp3", "themes/Circus-Menu-Loop.mp3",
        "themes/Clumsy-Gameplay-Loop.mp3", "themes/Clumsy-Gameplay-Loop.mp3", "themes/Clumsy-Gameplay-Loop.mp3",
        "themes/Banjo-Menu-Loop.mp3", "themes/Banjo-Menu-Loop.mp3", "themes/Banjo-Menu-Loop.mp3",
    };
    for (int t = 0; t < quill::kThemeCount; ++t) EXPECT_EQ(quill::themeMusic(t), tracks[t]) << t;
    // The last theme is 18, so 19 is the first number past the end. Music answers an unknown theme
    // with an empty name, while the colour rows below fall back to theme 0, so a screen still has
    // colours to draw with.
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
    // The limit counts bytes: ten letters and the two-byte é fill 12 exactly, so the é stays and
    // only the z goes. In the next case four bytes hold one three-byte euro sign and a piece of
    // the second, and that piece is dropped.
    EXPECT_EQ(quill::utf8Truncate("abcdefghij\xC3\xA9z", 12), "abcdefghij\xC3\xA9");
    EXPECT_EQ(quill::utf8Truncate("\xE2\x82\xAC\xE2\x82\xAC", 4), "\xE2\x82\xAC");
}

class PopUpTest : public gametest::GameFixture {
protected:
    void SetUp() override {
        standIn("scripts.tutorial");
        app().start();
        // run() gives back an empty string when all its lines succeed, and otherwise the error. A
        // failed ASSERT in SetUp keeps the test body from running on a half-started game.
        ASSERT_EQ(run("wait 500"), "");
    }
    // The dialog goes into the parent of the scene's view. The scene is looked up under the name
    // given to standIn in SetUp, so the two names must stay the same.
    std::shared_ptr<quill::PopUp> open(quill::PopUpOptions o) {
        return quill::newPopUp(app(), *engine().scenes().find("scripts.tutorial")->view().parent(), o);
    }
    // The tap height is the middle of the divider's bounds, so it follows the panel's layout; only
    // x is the caller's choice. The 20 ms let the tap take effect before the test looks.
    void tapBand(const quill::PopUp& p, float x) {
        auto b = p.divider->screenBounds();
        engine().tap(x, (b.yMin + b.yMax) / 2);
        engine().advance(20);
    }
};

TEST_F(PopUpTest, SingleLineInputIsCutToTwelveBytes) {
    auto p = open({.kind = "Single", .title = "Your Name", .placeholder = "Name", .firstLabel = "OK"});
    // The field has focus as soon as the dialog opens, so the script below can type without
    // tapping it first. The bar flag is off while a dialog is open and comes back on when it
    // closes.
    EXPECT_TRUE(p->input->hasFocus());
    EXPECT_FALSE(g().isBarActive);
    ASSERT_EQ(run("expect Your Name\ntype abcdefghijklm"), "");
    EXPECT_EQ(p->returnText(), "abcdefghijkl");
    EXPECT_EQ(p->input->text(), "abcdefghijkl");
    // The field's text is in the background colour (the day background here), on the panel.
    const eng::Text* typed = nullptr;
    // The kind is compared before the cast, because static_cast does not check that the object
    // really is a text.
    eng::walk(engine().stage(), [&](const eng::DisplayObject& o) {
        if (o.kind() == eng::Kind::Text && static_cast<const eng::Text&>(o).text() == "abcdefghijkl")
            typed = static_cast<const eng::Text*>(&o);
    }, true);
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->fill, g().backCo);
    lookShot("popup-typed");
}

TEST_F(PopUpTest, OneButtonClosesOnlyOnTheCentredLabel) {
    int ran = 0;
    auto p = open({.kind = "Regular", .title = "Note", .text = "Hello there", .firstLabel = "Okay", .firstAction = [&] { ++ran; }});
    EXPECT_EQ(p->returnText(), "Hello there");
    const float W = float(engine().width());
    // With a single label the ends of the band are dead: taps at 10% and 90% of the width neither
    // run the action nor close the dialog.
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
    // Designated initialisers have to follow the order in which PopUpOptions declares its members,
    // so reordering that struct breaks these calls.
    auto p = open({.kind = "Double", .title = "Edit", .text = "draft", .placeholder = "type", .firstLabel = "Cancel",
                   .secondLabel = "Save", .firstAction = [&] { ran += "first"; }, .secondAction = [&] { ran += "second"; }});
    EXPECT_EQ(p->returnText(), "draft");
    ASSERT_EQ(run("expect Cancel\nexpect Save"), "");
    // A tap on the panel outside the band does nothing.
    engine().tap(engine().width() / 2.f, engine().height() / 2.f);
    EXPECT_EQ(ran, "");
    tapBand(*p, engine().width() * 0.8f);
    EXPECT_EQ(ran, "second");
    // The string still holds "second" from the first dialog, so the final "second+no" shows both
    // which actions ran and that each ran once.
    auto q = open({.kind = "none", .title = "Sure?", .firstLabel = "No", .secondLabel = "Yes", .firstAction = [&] { ran += "+no"; }});
    // A second label without a second action: only the middle closes, with the first action.
    tapBand(*q, engine().width() * 0.8f);
    EXPECT_FALSE(q->isRemoved());
    tapBand(*q, engine().width() / 2.f);
    EXPECT_EQ(ran, "second+no");
    auto r = open({.kind = "Regular", .title = "Last", .firstLabel = "Ok"});
    // This closes the dialog from outside, with no tap and no dialog named, so the open one has to
    // be found through the app.
    quill::closePopUp(app());
    EXPECT_TRUE(r->isRemoved());
}

} // namespace
