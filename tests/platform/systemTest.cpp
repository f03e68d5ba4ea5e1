// System queries and events, the link allow-list, vibration, and the driver's platform commands.
#include "servicesFixture.h"

using namespace plattest;

namespace {

struct SystemTest : ServicesTest {
    // Looked up through app on each call, so it stays right after a test replaces app with a new
    // instance.
    plat::System& sys() { return app->services->system(); }
};

TEST_F(SystemTest, OnlyConfiguredLinksOpen) {
    const auto& c = app->services->config();
    struct Case {
        std::string url;
        bool opens;
    };
    // A link opens only as a whole: the configured "tw" address passes, while the same address
    // with "/extra" added is refused.
    const Case cases[] = {
        {c.link("tw"), true},
        {c.link("aa"), true},
        {c.promoLink(2, "google"), true},
        {c.promoLink(1, "amazon"), true},
        {c.promoLink(3, "apple"), true},
        {"https://evil.example.org/", false},
        {c.link("tw") + "/extra", false},
        {"", false},
        {"file:///etc/passwd", false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.url);
        EXPECT_EQ(sys().openURL(k.url), k.opens);
        // Taking the calls also empties the log, so each case sees just its own entry. A refused
        // address must leave a trace too, under "url refused".
        auto calls = app->calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0], (k.opens ? "url " : "url refused ") + k.url);
    }
}

TEST_F(SystemTest, EveryButtonTypeHasALink) {
    for (const char* t : {"tw", "fb", "ig", "yt", "wb", "mg", "ad", "aa"}) EXPECT_FALSE(app->services->config().link(t).empty()) << t;
    // Game 4 has the maker's web page everywhere.
    const auto& c = app->services->config();
    EXPECT_EQ(c.promoLink(4, "google"), c.promoLink(4, "apple"));
    EXPECT_EQ(c.promoLink(4, "amazon"), c.promoLink(4, "apple"));
    // Game 5 has no promo page; the lookup answers with an empty string, which openURL refuses as
    // the test above shows.
    EXPECT_EQ(c.promoLink(5, "google"), "");
}

TEST_F(SystemTest, ApplicationStartComesOnce) {
    std::vector<std::string> seen;
    sys().addSystemListener([&](const std::string& e) { seen.push_back(e); });
    sys().applicationStarted();
    // The second start is swallowed: four calls below give three events, in the order they were
    // made.
    sys().applicationStarted();
    sys().suspend();
    sys().resume();
    EXPECT_EQ(seen, (std::vector<std::string>{"applicationStart", "applicationSuspend", "applicationResume"}));
}

TEST_F(SystemTest, QueriesComeFromTheDeviceAndStoreFromOptions) {
    EXPECT_EQ(sys().platformName(), app->engine->device().platformName);
    EXPECT_EQ(sys().targetStore(), app->engine->device().targetStore);
    // The old instance goes first. Assigning over it would build the new one while the old still
    // had the same data folder open.
    app.reset();
    plat::ServicesOptions o;
    // Without this option the store is the device's, as checked above; with it the option wins,
    // and the game service reports the same store as the system.
    o.targetStore = "amazon";
    auto e = phone();
    e.device.safeAreaTop = 44;
    app = std::make_unique<Instance>(dir, o, e);
    EXPECT_EQ(sys().targetStore(), "amazon");
    EXPECT_EQ(app->services->gameService().targetStore(), "amazon");
    EXPECT_EQ(sys().safeAreaY(), 44);
}

TEST_F(SystemTest, VibrationIsLogged) {
    // A pattern is logged as its numbers joined by commas, and a call without one as the bare
    // word.
    sys().vibrate({100, 300, 100, 300});
    sys().vibrate();
    EXPECT_EQ(app->calls(), (std::vector<std::string>{"vibrate 100,300,100,300", "vibrate"}));
}

TEST_F(SystemTest, DriverRecordCommands) {
    // run returns the error text, so "" means success, and what the command printed is in out. A
    // record that was never set prints as null.
    ASSERT_EQ(app->run("record statTable"), "");
    EXPECT_EQ(app->out, "null\n");
    ASSERT_EQ(app->run(R"(set-record statTable [1,null,3,{"a":"b"}])"), "");
    ASSERT_EQ(app->run("record statTable"), "");
    EXPECT_EQ(app->out, "[1,null,3,{\"a\":\"b\"}]\n");
    // The fixture is the live table for later readers, and it is on disk.
    auto t = app->services->store().table("statTable");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->num(3), 3);
    // A holder from before a second fixture sees the new contents (start-up keeps its records).
    ASSERT_EQ(app->run("set-record statTable [7]"), "");
    // set-record refills the existing table rather than swapping in another, so the old pointer t
    // reads 7 at index 1 and finds index 3 gone.
    EXPECT_EQ(t->num(1), 7);
    EXPECT_FALSE(t->has(3));
    ASSERT_EQ(app->run(R"(set-record statTable [1,null,3,{"a":"b"}])"), "");
    // A new instance on the same folder starts with nothing in memory, so the record can only come
    // back from disk.
    app.reset();
    app = std::make_unique<Instance>(dir);
    ASSERT_EQ(app->run("record statTable"), "");
    EXPECT_EQ(app->out, "[1,null,3,{\"a\":\"b\"}]\n");

    // Cut-off JSON, a missing value and a missing record name must each give an error text instead
    // of passing quietly.
    EXPECT_NE(app->run("set-record statTable [1,"), "");
    EXPECT_NE(app->run("set-record statTable"), "");
    EXPECT_NE(app->run("record"), "");
}

TEST_F(SystemTest, DriverLogPrintsAndClears) {
    app->services->audio().playSound("soundFx/click.mp3");
    sys().vibrate({500, 200, 500});
    ASSERT_EQ(app->run("log"), "");
    EXPECT_EQ(app->out, "sound soundFx/click.mp3\nvibrate 500,200,500\n");
    // The first log command took the entries, so a second one prints nothing at all.
    ASSERT_EQ(app->run("log"), "");
    EXPECT_EQ(app->out, "");
}

TEST_F(SystemTest, PlaylistCallsAreLoggedWhenSilent) {
    auto& audio = app->services->audio();
    EXPECT_TRUE(audio.isSilent());
    auto music = audio.newPlaylist();
    music->add("music/Jewels Everywhere.mp3");
    // Adding the same track twice is logged twice; repeats are not merged.
    music->add("music/Jewels Everywhere.mp3");
    music->setVolume(0.8);
    music->play();
    EXPECT_TRUE(music->isPlaying());
    music->pause();
    music->resume();
    music->stop();
    EXPECT_FALSE(music->isPlaying());
    music->destroy();
    // The call is still logged, as the last "music play" in the list shows, but the playlist does
    // not start.
    music->play(); // a destroyed playlist stays quiet
    EXPECT_FALSE(music->isPlaying());
    EXPECT_EQ(app->calls(), (std::vector<std::string>{
                                "music add music/Jewels Everywhere.mp3", "music add music/Jewels Everywhere.mp3",
                                "music volume 0.8", "music play", "music pause", "music resume", "music stop",
                                "music destroy", "music play"}));
    // Volume is limited before it is logged, so 7 comes out as 1, even on the destroyed playlist.
    music->setVolume(7);
    EXPECT_EQ(app->calls().at(0), "music volume 1");
}

TEST_F(SystemTest, TextBoxTakesTypingWhileFocused) {
    auto box = plat::newTextBox(app->engine->stage(), {.x = 270, .y = 300, .width = 400, .height = 60,
                                                       .placeholder = "Your name", .maxLength = 8});
    std::vector<std::string> phases;
    std::string submitted;
    box->onEvent([&](const plat::TextBoxEvent& e) {
        phases.push_back(e.phase);
        if (e.phase == "submitted") submitted = e.text;
    });
    // The placeholder is visible to the driver before any typing. Nothing has the focus yet, so
    // the typed word is dropped without an error.
    ASSERT_EQ(app->run("expect Your name\ntype ignored"), "");
    EXPECT_EQ(box->text(), "");
    // The tap gives the focus. "Quill" loses its last letter to become "Quil", "lora!!" makes that
    // "Quillora!!", and the limit of 8 drops both marks.
    ASSERT_EQ(app->run("tap Your name\ntype Quill\nkey deleteBack\ntype lora!!\nkey enter"), "");
    EXPECT_EQ(box->text(), "Quillora"); // cut at 8 bytes
    EXPECT_EQ(submitted, "Quillora");
    EXPECT_EQ(phases.front(), "began");
    EXPECT_EQ(phases.back(), "submitted");
    // A second box takes the focus away.
    auto other = plat::newTextBox(app->engine->stage(), {.x = 270, .y = 500, .placeholder = "Other"});
    // Tapping the second box ends editing in the first, which reports "ended" after its earlier
    // "submitted" and keeps its text.
    ASSERT_EQ(app->run("tap Other\ntype x"), "");
    EXPECT_FALSE(box->hasFocus());
    EXPECT_EQ(other->text(), "x");
    EXPECT_EQ(box->text(), "Quillora");
    EXPECT_EQ(phases.back(), "ended");
}

} // namespace
