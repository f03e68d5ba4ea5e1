/*
 * Feeds short scripts to an engine driver and checks the return code, the error text and what the
 * commands did to a two-scene game. The fixture builds a menu and a game scene, and the menu's
 * Play text counts its taps and fades to the game. Scripts reach the driver through a pipe, while
 * one test calls it directly with single commands. Engine, scenes and tap count last for a whole
 * test, so a later script in the same test carries on from where the last one stopped.
 */
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <sstream>

#include "engine/driver.h"
#include "fixture.h"

using namespace eng;
using enginetest::EngineFixture;
using enginetest::LambdaScene;

namespace {
struct DriverFixture : EngineFixture {
    // Base members are built first, so the engine exists here; the driver is also destroyed before
    // it.
    Driver driver{*engine};
    int playTaps = 0;
    void SetUp() override {
        auto* menu = addScene("menu");
        auto* game = addScene("game");
        menu->onBuild = [this](LambdaScene&, Group& v) {
            auto bg = newRect(v, 100, 150, 200, 300);
            bg->fill = {0.9f, 0.95f, 0.9f, 1};
            auto play = newText(v, {.text = "Play", .size = 30, .x = 100, .y = 150});
            play->name = "playButton";
            play->onTap([this](const TapEvent&) {
                ++playTaps;
                engine->scenes().gotoScene("game", "fade");
                return true;
            });
            // Fully transparent, so expect-not, tap and the dump can each be checked against a
            // text that is in the tree but not shown.
            newText(v, {.text = "Hidden", .x = 100, .y = 50})->alpha = 0;
        };
        game->onBuild = [](LambdaScene&, Group& v) { newText(v, {.text = "Score: 0", .x = 100, .y = 40}); };
    }
    // Runs `text` as a script read from a pipe, as the game reads one.
    int script(const std::string& text, std::string* errOut = nullptr) {
        int fds[2];
        if (::pipe(fds) != 0) return -1;
        // The whole script is written before anything reads it, so it must fit in the pipe's
        // buffer or this call would block for good.
        if (::write(fds[1], text.data(), text.size()) != ssize_t(text.size())) return -1;
        ::close(fds[1]);
        std::ostringstream out, err;
        // The write end is closed by now, so the reader meets end of file after the last command
        // instead of waiting for more.
        const int rc = driver.runScript(fds[0], out, err);
        ::close(fds[0]);
        if (errOut) *errOut = err.str();
        return rc;
    }
};
} // namespace

TEST_F(DriverFixture, ScriptPlaysThroughAFadeAsAPersonWould) {
    EXPECT_EQ(script("goto menu\nwait 100\n# a comment\n\nexpect Play\nexpect-not Hidden\ntap Play\n"
                     "tap Play\nwait 500\nexpect-scene game\nexpect Score: 0\n"),
              0);
    EXPECT_EQ(playTaps, 1); // the second tap fell inside the fade and was swallowed
}

TEST_F(DriverFixture, FailingCommandStopsTheRunNamingItsLine) {
    std::string err;
    // The tap is the third line, after goto and wait, which is the number looked for in the error.
    EXPECT_EQ(script("goto menu\nwait 100\ntap Nowhere\nquit\n", &err), 1);
    EXPECT_NE(err.find("line 3"), std::string::npos) << err;
    EXPECT_EQ(script("frobnicate\n", &err), 1);
    EXPECT_EQ(script("wait soon\n", &err), 1);
    EXPECT_EQ(script("goto nowhere\n", &err), 1);
    EXPECT_EQ(script("goto menu\nwait 100\ntap Hidden\n", &err), 1); // transparent texts cannot be found
}

// Numbers the run cannot use are script errors: a wait of a fraction of a millisecond, or of ages
// (the last never ended), and a point of no place (NaN would stay in what a drag moves).
TEST_F(DriverFixture, UnusableNumbersAreScriptErrorsNamingTheirLine) {
    const std::string wait = "wait needs a whole number of milliseconds, at most a week (604800000)";
    // 604800001 is one past the limit, the twenty-digit wait overflows 64 bits, and 1e39 is beyond
    // a float. The refused tap points are reported as labels that match nothing.
    const struct {
        std::string line, error;
    } cases[] = {
        {"wait 1.5", wait},
        {"wait -3", wait},
        {"wait", wait},
        {"wait abc", wait},
        {"wait 1e3", wait},
        {"wait 604800001", wait},
        {"tap nan nan", "nothing on screen matches \"nan nan\""},
        {"tap 1e39 10", "nothing on screen matches \"1e39 10\""},
        {"touch moved 10 inf", "touch needs began|moved|ended X Y"},
        {"wait 99999999999999999999", wait},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::string err;
        EXPECT_EQ(script("wait 1500\n" + c.line + "\n", &err), 1);
        EXPECT_EQ(err, "line 2: " + c.line + ": " + c.error + "\n");
    }
    EXPECT_EQ(script("wait 0\nwait 604800\ntap 100 150.5\n"), 0);
}

TEST_F(DriverFixture, TapsByNameAndPointGoThroughTheHitTest) {
    ASSERT_EQ(script("goto menu\nwait 100\ntap name:playButton\nwait 500\n"), 0);
    EXPECT_EQ(playTaps, 1);
    // The first tap left the game scene showing, so the menu is entered again; the count runs on
    // from 1 to 2.
    ASSERT_EQ(script("goto menu\nwait 500\ntap 100 150\n"), 0);
    EXPECT_EQ(playTaps, 2);
}

TEST_F(DriverFixture, DumpListsTheShownTreeAsJson) {
    ASSERT_EQ(script("goto menu\nwait 100\n"), 0);
    const auto j = nlohmann::json::parse(driver.dump());
    EXPECT_EQ(j["scene"], "menu");
    const std::string flat = j.dump();
    EXPECT_NE(flat.find("\"text\":\"Play\""), std::string::npos);
    EXPECT_NE(flat.find("\"name\":\"playButton\""), std::string::npos);
    EXPECT_EQ(flat.find("Hidden"), std::string::npos);
}

TEST_F(DriverFixture, ExtraCommandsCanBeAdded) {
    driver.addCommand("hello", [](const std::string& args, std::ostream& out) {
        out << "hi " << args;
        return args.empty() ? std::string("needs a name") : std::string();
    });
    std::ostringstream out;
    // An empty return means success, and any other string is the error. The output is compared
    // before the second run, which adds to the same stream.
    EXPECT_EQ(driver.run("hello you", out), "");
    EXPECT_EQ(out.str(), "hi you");
    EXPECT_EQ(driver.run("hello", out), "needs a name");
}
