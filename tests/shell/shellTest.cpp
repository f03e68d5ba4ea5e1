// The shell played through the driver: start-up, themes and night mode on screen, daily goals,
// the relay, the splash, the cross-promotion banner and the menu entry step.
#include <SDL.h>
#include <SDL_image.h>

#include <fstream>
#include <set>

#include "../support/gameFixture.h"
#include "platform/json.h"
#include "records/goals.h"
#include "menuEntry.h"
#include "records/records.h"
#include "round/roundScene.h"
#include "scripts/navigation.h"
#include "scripts/registry.h"
#include "scripts/transitionScreen.h"
#include "theme.h"

namespace {

using gametest::GameFixture;

// A null table gives "null" and one that can't be written as JSON gives "?", so a test that
// compares text fails with a readable difference and not on an empty optional.
std::string json(const plat::TablePtr& t) { return t ? plat::toJson(plat::Value(t)).value_or("?") : "null"; }

// Plain signed ints, so near() can subtract channels in either direction and pixel() has -1 to
// return for a picture that did not load.
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Rgb& c) { return os << c.r << "," << c.g << "," << c.b; }
// Engine channels run from 0 to 1, so they are scaled to 255 and rounded to the nearest whole
// number. With `times` at 0.6 a full channel becomes 153. Alpha is left out because pixel()
// returns none.
Rgb rgbOf(eng::Color c, float times = 1) {
    auto ch = [&](float v) { return int(std::lround(v * times * 255)); };
    return {ch(c.r), ch(c.g), ch(c.b)};
}

// Pixel of a screenshot; channels compared within one step for rounding.
Rgb pixel(const std::string& file, int x, int y) {
    SDL_Surface* s = IMG_Load(file.c_str());
    if (!s) return {-1, -1, -1};
    // IMG_Load keeps whatever pixel layout the file has. The shifts by 16, 8 and 0 further down
    // hold only for ARGB8888, so the surface is converted first.
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    // The pitch is the length of a row in bytes, padding included, so it is divided by four to
    // step in 32-bit pixels. The value is copied out before both surfaces are freed.
    Uint32 p = static_cast<Uint32*>(c->pixels)[y * c->pitch / 4 + x];
    SDL_FreeSurface(c);
    SDL_FreeSurface(s);
    return {int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)};
}
// Each channel may differ by up to 2: 153 matches 155 but not 156. That leaves room for rounding
// in the blend and in rgbOf().
bool near(Rgb a, Rgb b) { return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2; }

// The fixture doesn't start the app by itself. A test writes its records first and then calls
// app().start(), because start-up chooses the scene, theme and music from what is already stored.
class ShellTest : public GameFixture {
protected:
    // The game's scenes, with stand-ins for the first scenes a player meets.
    void standInMenus() {
        quill::registerScenes(app());
        standIn("scripts.tutorial");
        standIn("scripts.mainMenu");
        standIn("scripts.playMenu");
    }
    std::string shot(const std::string& name) {
        return (dataDir() / (name + ".png")).string();  // the test's own: suites may run side by side
    }
    // Runs the script command `log` and splits what it printed into lines. It takes the output
    // with out(), so a test that also wants the text of an earlier command has to fetch that
    // first.
    std::vector<std::string> logLines() {
        EXPECT_EQ(run("log"), "");
        std::vector<std::string> lines;
        std::istringstream in(out());
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
};

TEST_F(ShellTest, FirstLaunchOpensTheTutorialWithDefaultRecords) {
    standInMenus();
    app().start();
    // No statTable exists yet, and that alone sends start-up to the tutorial; the tests that set
    // one before start() land on the main menu.
    EXPECT_EQ(run("wait 500\nexpect-scene scripts.tutorial\nexpect scripts.tutorial"), "");
    EXPECT_EQ(json(record("avatarTable")), R"(["default",false,false,false,false,false,false])");
    EXPECT_EQ(json(record("themeTable")), R"([100,0,false,false,false,false,false,false,false,false,false])");
    EXPECT_EQ(json(record("settingsTable")), R"([false,true,true])");
    // Start-up makes the avatar, theme and settings records but leaves the statistics out.
    // Creating them here would make the next launch skip the tutorial.
    EXPECT_EQ(record("statTable"), nullptr);
    auto log = logLines();
    std::vector<std::string> music;
    // rfind with position 0 can match only at the start of the line, so this is a prefix test.
    for (auto& l : log)
        if (l.rfind("music", 0) == 0) music.push_back(l);
    // The whole sequence is compared: the track goes in twice, and the volume is set before
    // playing starts.
    EXPECT_EQ(music, (std::vector<std::string>{"music add music/Jewels Everywhere.mp3", "music add music/Jewels Everywhere.mp3",
                                               "music volume 0.8", "music play"}));
    // Until the main menu has made the statistics, every launch opens the tutorial again.
    relaunch();
    // Scenes belong to one launch, so after relaunch() they are registered again before start().
    standInMenus();
    app().start();
    EXPECT_EQ(run("wait 500\nexpect-scene scripts.tutorial"), "");
}

TEST_F(ShellTest, LaunchWithStatisticsOpensTheMainMenuInTheThemeOfTheRecord) {
    // `colourRow` is the row whose colours should show, which differs from the stored theme when
    // that is damaged: theme 99 shows row 0. An empty `track` stands for an empty playlist.
    struct Case { std::string themeTable, settings; std::string track; bool plays; int colourRow; bool themed; };
    // themeTable holds the coins and then the active theme. settingsTable holds night mode, sound
    // effects and music, so [false,true,false] is the row that must stay silent. Theme 99 still
    // counts as themed while "x" does not, though both show the colours of row 0.
    const Case cases[] = {
        {"[100,5]", "[false,true,true]", "themes/Flower-Gameplay-Loop.mp3", true, 5, true},
        {"[100,8]", "[false,true,true]", "themes/Space-Gameplay-Loop.mp3", true, 8, true},
        {"[100,12]", "[false,true,false]", "themes/Circus-Menu-Loop.mp3", false, 12, true},
        {"[100,0]", "[true,false,true]", "music/Jewels Everywhere.mp3", true, 0, false},
        // A damaged theme: no track, and the colours fall back to the default look.
        {"[100,99]", "[false,true,true]", "", false, 0, true},
        {"[100,\"x\"]", "[false,true,true]", "", false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.themeTable);
        relaunch();
        standInMenus();
        // The records go in before start(), which reads them. The closing `log`, with out() after
        // it, clears away what has been printed so far.
        ASSERT_EQ(run("set-record statTable [0,0,0,0,0,0,0,0,0]\nset-record themeTable " + c.themeTable +
                      "\nset-record settingsTable " + c.settings + "\nlog"), "");
        out();
        app().start();
        EXPECT_EQ(run("wait 500\nexpect-scene scripts.mainMenu"), "");
        EXPECT_EQ(g().isThemed, c.themed);
        EXPECT_EQ(g().backCo, quill::themeRow(c.colourRow).background);
        EXPECT_EQ(g().mainCo, quill::themeRow(c.colourRow).main);
        // A playlist carries its one track twice, so a single name in the case becomes two entries
        // here.
        const std::vector<std::string> want = c.track.empty() ? std::vector<std::string>() : std::vector<std::string>{c.track, c.track};
        EXPECT_EQ(g().music->tracks(), want);
        EXPECT_EQ(g().music->isPlaying(), c.plays);
    }
}

TEST_F(ShellTest, DamagedDatabaseStartsWithDefaultsAndKeepsTheDamagedCopy) {
    {
        // The inner block closes the stream, which flushes the bytes to disk before standInMenus()
        // first touches the app and the database can be opened.
        std::ofstream f(dataDir() / "records.db", std::ios::binary);
        f << "this is not a database, it is a broken file left by a crash................";
    }
    standInMenus();
    app().start();
    EXPECT_EQ(run("wait 500\nexpect-scene scripts.tutorial"), "");
    EXPECT_EQ(json(record("themeTable")), R"([100,0,false,false,false,false,false,false,false,false,false])");
    bool kept = false;
    // Only the start of the name is compared, since whatever follows the dash is not fixed by this
    // test.
    for (auto& e : std::filesystem::directory_iterator(dataDir()))
        if (e.path().filename().string().rfind("records.db.damaged-", 0) == 0) kept = true;
    EXPECT_TRUE(kept);
}

TEST_F(ShellTest, WronglyTypedRecordsReadAsTheirDefaults) {
    standInMenus();
    // A string and a number stand where tables belong, so both give way to defaults. [1] is short
    // but still a table, which is enough for start-up to go to the main menu.
    ASSERT_EQ(run("set-record themeTable \"rich\"\nset-record settingsTable 7\nset-record statTable [1]"), "");
    app().start();
    EXPECT_EQ(run("wait 500\nexpect-scene scripts.mainMenu"), "");
    EXPECT_EQ(json(record("themeTable")), R"([100,0,false,false,false,false,false,false,false,false,false])");
    EXPECT_EQ(json(record("settingsTable")), R"([false,true,true])");
}

// A screen with one object per theme tag, coloured by setTheme and then by the night look.
class ThemedScene : public quill::GameScene {
public:
    using GameScene::GameScene;
    // Tags are set before setTheme(), which picks colours by tag. The veil is made last so that it
    // lies over all the other objects; made earlier, it would leave the later ones undarkened.
    void build(eng::Group& view) override {
        const float W = float(engine().width()), H = float(engine().height());
        auto bg = eng::newRect(view, W / 2, H / 2, W, H);
        bg->setTag("themeType", "background");
        auto button = eng::newRect(view, W / 4, H / 4, W / 4, H / 8);
        button->setTag("themeType", "buttons");
        auto fixed = eng::newRect(view, 3 * W / 4, H / 4, W / 4, H / 8);
        fixed->setTag("themeType", "button"); // singular: keeps its own colour
        // Blue is set by hand and must survive setTheme(), because the tag "button" is not the
        // "buttons" it recolours. The screenshot check looks for exactly this 0,0,255.
        fixed->setFillColor(0, 0, 1);
        auto title = eng::newText(view, {.text = "Quillora", .size = W / 10, .x = W / 2, .y = H / 2});
        title->setTag("themeType", "titleText");
        title->setFillColor(1, 0, 0);
        auto label = eng::newRect(view, W / 2, 3 * H / 4, W / 4, H / 8);
        label->setTag("themeType", "buttonText");
        app().setTheme({bg, button, fixed, title, label});
        // Night mode is read once, while the view is built. Changing the flag later does nothing
        // to a view that is already up, so the test leaves the scene and enters it again.
        veil = quill::newNightVeil(view, app().layoutScreen().geometry, g().isNightMode);
    }
    std::shared_ptr<eng::Rect> veil;
};

TEST_F(ShellTest, ThemeColoursAndNightModeRepaintTaggedObjectsOnScreen) {
    for (const char* device : {"android-540x960", "android-1080x1920"}) {
        SCOPED_TRACE(device);
        relaunch();
        // The device is chosen after relaunch() and before standInMenus() touches the app, so that
        // the new run starts on it.
        deviceName = device;
        standInMenus();
        engine().scenes().add("test.themed", std::make_unique<ThemedScene>(app()));
        ASSERT_EQ(run("set-record statTable [0]\nset-record themeTable [100,4]"), "");
        app().start();
        const int W = engine().width(), H = engine().height();
        const std::string day = shot(std::string("theme4-") + device), dark = shot(std::string("night-") + device);
        ASSERT_EQ(run("wait 500\ngoto test.themed\nwait 300\nshot " + day), "");
        const auto& row = quill::themeRow(4);
        // The sample points are the centres of the rectangles, plus a corner where only the
        // background lies. At 540 by 960 the button is centred on 135,240 and measures 135 by 120,
        // so its sample is far from any edge.
        EXPECT_TRUE(near(pixel(day, 5, 5), rgbOf(row.background))) << pixel(day, 5, 5);
        EXPECT_TRUE(near(pixel(day, W / 4, H / 4), rgbOf(row.main))) << pixel(day, W / 4, H / 4);
        EXPECT_TRUE(near(pixel(day, 3 * W / 4, H / 4), Rgb{0, 0, 255}));
        EXPECT_TRUE(near(pixel(day, W / 2, 3 * H / 4), rgbOf(row.buttonText)));

        g().isNightMode = true;
        // Going to the main menu first and then back makes the scene build again, which is when
        // the veil picks up the flag.
        ASSERT_EQ(run("goto scripts.mainMenu\nwait 300\ngoto test.themed\nwait 300\nshot " + dark), "");
        // The veil darkens everything under it to 60 %.
        EXPECT_TRUE(near(pixel(dark, 5, 5), rgbOf(row.background, 0.6f))) << pixel(dark, 5, 5);
        EXPECT_TRUE(near(pixel(dark, W / 4, H / 4), rgbOf(row.main, 0.6f)));
        // The flag lives in the shared globals, so it is put back before the next device is tried.
        g().isNightMode = false;
    }
}

TEST_F(ShellTest, SetThemeFollowsTheLiveThemeRecord) {
    standInMenus();
    ASSERT_EQ(run("set-record statTable [0]"), "");
    app().start();
    auto& stage = engine().stage();
    // Makes a tiny object with the given tag and a colour that none of the expected themes use, so
    // "left alone" and "painted" can't be mistaken for each other.
    auto obj = [&](const char* type) {
        auto r = eng::newRect(stage, 0, 0, 1, 1);
        r->setTag("themeType", type);
        r->setFillColor(0.1f, 0.2f, 0.3f);
        return r;
    };
    struct Case { int theme; const char* type; std::optional<eng::Color> want; };
    const eng::Color untouched{0.1f, 0.2f, 0.3f, 1};
    // Colours are compared exactly. The green of theme 12 is about 74.7 of 255, so it is written
    // as a fraction and would not match if it were rounded to a whole step. Tags that setTheme()
    // doesn't know keep the starting colour.
    const Case cases[] = {
        {0, "buttons", eng::rgb255(149, 41, 56)},
        {0, "buttonText", eng::Color{0, 0, 0, 1}},
        {0, "background", eng::rgb255(239, 250, 240)},
        {0, "titleText", untouched},
        {0, "button", untouched},
        {12, "buttons", eng::Color{67 / 255.f, float(0.29295774647887324), 177 / 255.f, 1}},
        {7, "backgroundR", eng::rgb255(255, 235, 205)},
        {18, "buttonText", eng::Color{0, 0, 0, 1}},
        {14, "backgroundR", untouched}, // picture themes keep their picture
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.theme) + " " + c.type);
        // Another screen's holder changes the record: the same live table reaches setTheme.
        app().records().read(rec::keys::themeTable)->set(rec::theme::active, c.theme);
        // A new object for each case, so a colour painted by an earlier theme can't pass for this
        // one's result.
        auto o = obj(c.type);
        app().setTheme({o});
        EXPECT_EQ(o->fill, *c.want);
    }
    // Theme 14: the background colours are refreshed even though the picture is kept.
    EXPECT_EQ(g().backCo, eng::rgb255(245, 222, 179));
    // Theme 14 was the last case of the loop, so the shared colours must now be that theme's, even
    // though its "backgroundR" object was not repainted.
    EXPECT_EQ(g().mainCo, eng::rgb255(160, 82, 45));
    // A list without a background leaves the shared colours as they were.
    app().records().read(rec::keys::themeTable)->set(rec::theme::active, 3);
    app().setTheme({obj("buttons")});
    // The record now says theme 3, but the list held only a button. The shared colours change only
    // along with a background, so theme 14's main colour is still there.
    EXPECT_EQ(g().mainCo, eng::rgb255(160, 82, 45));
    EXPECT_EQ(g().buttonColors.size(), 19u);
}

// Starts the app with a statTable, so these tests run from the main menu with the clock at 3 May
// 2024 and no goals drawn until decideGoals() is called.
class GoalsThroughApp : public ShellTest {
protected:
    void SetUp() override {
        standInMenus();
        ASSERT_EQ(run("set-record statTable [0]"), "");
        app().start();
        ASSERT_EQ(run("wait 500"), "");
    }
    // Positions 4 to 6 of goalSaveTable hold the kinds of the three goals, and 7 to 9 how many
    // events each still needs. The table must exist, so decideGoals() has to run before this.
    std::array<std::string, 3> kinds() {
        auto gs = record("goalSaveTable");
        return {gs->str(4), gs->str(5), gs->str(6)};
    }
};

TEST_F(GoalsThroughApp, ADayChangeRedrawsThreeDifferentGoals) {
    app().decideGoals(true, "");
    auto gs = record("goalSaveTable");
    ASSERT_NE(gs, nullptr);
    EXPECT_EQ(gs->str(1), "20240305"); // 3 May 2024: year, day, month
    auto first = kinds();
    // Same day, later: nothing is drawn again.
    engine().clock().setStart(engine().clock().epochMs() + 3600 * 1000);
    // The clock has moved on by one hour and the stored date still matches, so the draw must be
    // left as it was; a redraw would throw away a player's progress.
    app().decideGoals(true, "");
    EXPECT_EQ(kinds(), first);
    // Holds the triples in drawn order, so the same three kinds in another order count as a new
    // entry.
    std::set<std::array<std::string, 3>> seen{first};
    for (int day = 1; day <= 6; ++day) {
        engine().clock().setStart(engine().clock().epochMs() + 24LL * 3600 * 1000);
        app().decideGoals(true, "");
        auto k = kinds();
        EXPECT_NE(k[0], k[1]);
        EXPECT_NE(k[1], k[2]);
        EXPECT_NE(k[0], k[2]);
        seen.insert(k);
        // Position 3 must be back at zero after a new day's draw, or the new goals would start
        // with the old day's state.
        EXPECT_EQ(record("goalSaveTable")->num(3), 0);
    }
    // One repeated triple is allowed, but seven draws that all give the same one mean the day has
    // no effect. Six days after 3 May is the 9th, stored as 20240905.
    EXPECT_GT(seen.size(), 1u);
    EXPECT_EQ(record("goalSaveTable")->str(1), "20240905");
}

TEST_F(GoalsThroughApp, EventsAnnounceEachGoalOnceAndPayFiveCoinsOnce) {
    app().decideGoals(true, "");
    auto gs = record("goalSaveTable");
    // The random draw is overwritten with known kinds and counts so the test can name the events:
    // Goal 1 needs two of them, Goals 2 and 3 one each.
    gs->set(4, "XGamesTA");
    gs->set(5, "complDa");
    gs->set(6, "secButton");
    gs->set(7, 2);
    gs->set(8, 1);
    gs->set(9, 1);
    app().records().save(rec::keys::goalSaveTable);

    // The first of the two events Goal 1 needs, so no banner may show yet; the second one brings
    // it out.
    app().decideGoals(false, "XGamesTA");
    EXPECT_EQ(run("wait 100\nexpect-not Goal 1"), "");
    app().decideGoals(false, "XGamesTA");
    EXPECT_EQ(run("wait 1200\nexpect Goal 1\nshot " + shot("goal-banner")), "");
    // 1200 and 1500 ms add up to 2700, just past the banner's 2500.
    EXPECT_EQ(run("wait 1500\nexpect-not Goal 1"), ""); // gone after 2500 ms
    app().decideGoals(false, "complDa");
    EXPECT_EQ(run("wait 2600"), "");
    // Two of three goals are done and the coins are still 100. The five coins are for the full
    // set, not for each goal.
    EXPECT_EQ(record("themeTable")->num(1), 100);
    // The last open goal: its event completes the set, and the coins go from 100 to 105.
    app().decideGoals(false, "secButton", "mainMenu");
    EXPECT_EQ(run("wait 1200\nexpect Goal 3\nexpect-not Goal 1\nrecord themeTable"), "");
    EXPECT_EQ(out(), "[105,0,false,false,false,false,false,false,false,false,false]\n");
    // Events for goals already met are sent again, from another screen too. Neither may pay or
    // announce a second time.
    app().decideGoals(false, "secButton", "playMenu");
    app().decideGoals(false, "XGamesTA");
    EXPECT_EQ(record("themeTable")->num(1), 105);
    EXPECT_EQ(json(record("operativeLetters")->table(4)), R"(["Goal 1","Goal 2","Goal 3"])");
    // A scene change while a banner is out takes the banner with the old screen.
    gs->set(3, 0);
    // With the list of announced goals emptied and position 3 back at 0, the same event can bring
    // Goal 1's banner out again.
    record("operativeLetters")->set(4, plat::Value(plat::Table::make()));
    app().decideGoals(false, "XGamesTA");
    // Only 1100 ms pass before the check, well inside the banner's 2500, so it must be the scene
    // change that removed it. The last 3000 ms let any timer of the old banner run out over the
    // new screen.
    EXPECT_EQ(run("wait 500\ngoto scripts.playMenu\nwait 600\nexpect-not Goal 1\nwait 3000"), "");
}

// The banner drops from above the top edge by half a screen width, and takes the night look.
TEST_F(GoalsThroughApp, GoalBannerDropsFromAboveInTheDayOrNightLook) {
    struct Case { bool night; eng::Color box, text; };
    const Case cases[] = {{false, {1, 1, 1, 1}, g().mainCo}, {true, {0.5f, 0.5f, 0.5f, 1}, quill::kNightAccent}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.night ? "night" : "day");
        g().isNightMode = c.night;
        app().popUpBoys("Goal 2");
        std::shared_ptr<eng::Group> banner;
        // The banner hangs on the stage and not in a scene's view, so it is looked for there by
        // name. The one from the previous pass has been checked as removed by then.
        for (const auto& o : engine().stage().children())
            if (o->name == "goalBanner") banner = std::dynamic_pointer_cast<eng::Group>(o);
        ASSERT_NE(banner, nullptr);
        auto box = std::dynamic_pointer_cast<eng::Rect>(banner->child(0));
        auto label = std::dynamic_pointer_cast<eng::Text>(banner->child(1));
        ASSERT_TRUE(box && label);
        const auto& geo = g().geo;
        // The start lies half a screen width above the resting place at a eleventh of the height.
        // For 1080 by 1920 that is 174.5 - 540 = -365.5, out of sight, and the slide ends at
        // 174.5.
        const float top = geo.screenHeight / 11 - geo.screenWidth / 2;
        EXPECT_FLOAT_EQ(box->y, top);
        EXPECT_FLOAT_EQ(box->x, geo.centerX);
        EXPECT_EQ(box->fill, c.box);
        EXPECT_EQ(label->fill, c.text);
        EXPECT_EQ(label->text(), "Goal 2");
        // The start position is read before this wait, because script waits are what move the
        // animation on. After 1000 ms the slide is over, and 1600 more pass the 2500 ms at which
        // the banner goes.
        ASSERT_EQ(run("wait 1000"), "");
        EXPECT_FLOAT_EQ(label->y, top + geo.screenWidth / 2);
        ASSERT_EQ(run("wait 1600"), "");
        EXPECT_TRUE(banner->isRemoved());
    }
    g().isNightMode = false;
}

TEST_F(ShellTest, PlayAgainThroughTheRelayRunsTheTargetsSetUpAgain) {
    standInMenus();
    auto* timeAttack = standIn("scripts.timeAttack");
    auto* crossWord = standIn("scripts.challengeRuns.crossWord");
    auto* playMenu = dynamic_cast<gametest::StandInScene*>(engine().scenes().find("scripts.playMenu"));
    ASSERT_EQ(run("set-record statTable [0]"), "");
    app().start();
    // Loads timeAttack once before the relay is used. A replay then has to raise its count again,
    // which shows that the set-up reran and was not skipped for a scene already loaded.
    ASSERT_EQ(run("wait 500\ngoto scripts.timeAttack fade\nwait 500"), "");
    ASSERT_EQ(timeAttack->loads, 1);
    struct Case { std::string replay; std::string scene; };
    // Replay names are matched exactly, so "Tournament" with a capital goes to the play menu just
    // like an unknown or empty name.
    std::vector<Case> cases = {
        {"tournament", "scripts.timeAttack"},
        {"tournament", "scripts.timeAttack"}, // twice in a row: each entry forwards
        {"crossword", "scripts.challengeRuns.crossWord"},
        {"Tournament", "scripts.playMenu"},
        {"combination", "scripts.playMenu"},
        {"multiplayer", "scripts.playMenu"},
        {"", "scripts.playMenu"},
    };
    // A relayed mode whose scene this game lacks leads to the play menu too.
    for (const auto& row : quill::sceneTable())
        if (row.relayed && !engine().scenes().has(row.name)) cases.push_back({row.replay, "scripts.playMenu"});
    // Expected load counts, raised by one for the case's own target. All three are compared after
    // each pass, so a relay that also loads a wrong scene is caught.
    int taLoads = 1, cwLoads = 0, pmLoads = playMenu->loads;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.replay);
        g().lastScreen = c.replay;
        // The relay must still be on screen after 60 ms and must have moved on 600 ms later.
        ASSERT_EQ(run("goto scripts.transitionScreen\nwait 60\nexpect-scene scripts.transitionScreen\nwait 600"), "");
        EXPECT_EQ(run("expect-scene " + c.scene), "");
        // The relay replaces the replay name once it has used it, so each case has to set
        // lastScreen anew.
        EXPECT_EQ(g().lastScreen, "else");
        if (c.scene == "scripts.timeAttack") ++taLoads;
        else if (c.scene == "scripts.playMenu") ++pmLoads;
        else ++cwLoads;
        EXPECT_EQ(timeAttack->loads, taLoads);
        EXPECT_EQ(crossWord->loads, cwLoads);
        EXPECT_EQ(playMenu->loads, pmLoads);
    }
}

TEST_F(ShellTest, SplashShowsTheStudioAndOpensTheMainMenuOnce) {
    for (const char* device : {"android-540x960", "android-1080x1920"}) {
        SCOPED_TRACE(device);
        relaunch();
        deviceName = device;
        standInMenus();
        auto* menu = dynamic_cast<gametest::StandInScene*>(engine().scenes().find("scripts.mainMenu"));
        // The splash is entered without app().start(), so the settings record checked below has to
        // come from the splash itself.
        ASSERT_EQ(run("goto scripts.startScreen\nwait 1700\nexpect Corvane\nshot " + shot(std::string("splash-") + device)), "");
        EXPECT_EQ(g().currentScreen, "mainMenu");
        EXPECT_NE(record("settingsTable"), nullptr);
        // At 2900 ms the splash is still up and at 3100 ms the main menu has replaced it, which
        // pins the change to a window of 200 ms.
        EXPECT_EQ(run("wait 1200\nexpect-scene scripts.startScreen\nwait 200\nexpect-scene scripts.mainMenu"), "");
        // Four more seconds would let a second timer fire; the load count of 1 shows that the menu
        // was opened a single time.
        EXPECT_EQ(run("wait 4000\nexpect-scene scripts.mainMenu"), "");
        EXPECT_EQ(menu->loads, 1);
    }
}

TEST_F(ShellTest, NewSongReplacesThePlaylistAndPlaysOnlyWithMusicOn) {
    standInMenus();
    ASSERT_EQ(run("set-record statTable [0]\nset-record settingsTable [false,true,false]"), "");
    app().start();
    ASSERT_EQ(run("wait 500"), "");
    struct Case { bool musicOn; std::string track; };
    const Case cases[] = {{false, "themes/Space-Gameplay-Loop.mp3"}, {true, "themes/Jungle-Gameplay-Loop.mp3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.track);
        // Only the live flag changes. The stored settings keep music off, so the second case shows
        // that newSong() goes by the flag and not by the record.
        g().isMusicOn = c.musicOn;
        auto old = g().music;
        const bool oldPlaying = old->isPlaying();
        app().newSong(c.track);
        ASSERT_NE(g().music, old);
        EXPECT_EQ(g().music->tracks(), (std::vector<std::string>{c.track, c.track}));
        EXPECT_DOUBLE_EQ(g().music->volume(), 0.8);
        EXPECT_EQ(g().music->isPlaying(), c.musicOn);
        // Stopping the old playlist is the caller's job.
        EXPECT_EQ(old->isPlaying(), oldPlaying);
        EXPECT_FALSE(old->isDestroyed());
    }
}

// The studio's name sits lower on the three big tablet screens, and slides in from one screen
// width to the left.
TEST_F(ShellTest, SplashNameLinesSitLowerOnTheBigTablets) {
    struct Case { const char* device; bool lower; };
    const Case cases[] = {{"android-1080x1920", false}, {"android-540x960", false}, {"ipad-1536x2048", true},
                          {"ipad-768x1024", true}, {"ipad-2048x2732", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        relaunch();
        deviceName = c.device;
        standInMenus();
        ASSERT_EQ(run("goto scripts.startScreen\nwait 60"), "");
        std::shared_ptr<eng::Text> first;
        for (const auto& o : engine().scenes().find("scripts.startScreen")->view().children())
            if (auto t = std::dynamic_pointer_cast<eng::Text>(o); t && t->text() == "Corvane") first = t;
        ASSERT_NE(first, nullptr);
        const auto& geo = g().geo;
        // The big tablets move the line down by an eleventh of the height: at 2048 high, from
        // 1126.4 to about 1312.6.
        const float d = c.lower ? geo.screenHeight / 11 : 0;
        EXPECT_FLOAT_EQ(first->y, 0.55f * geo.screenHeight + d);
        // After 60 ms the name must still wait one screen width left of the centre. It is in place
        // 1700 ms later.
        EXPECT_FLOAT_EQ(first->x, geo.centerX - geo.screenWidth);
        ASSERT_EQ(run("wait 1700"), "");
        EXPECT_FLOAT_EQ(first->x, geo.centerX);
    }
}

TEST_F(ShellTest, CrossPromotionBannerPicksByMonthAndOpensTheStoresLink) {
    struct Case { std::string start; std::string store; };
    const Case cases[] = {{"2024-03-10T09:00:00", "google"}, {"2024-09-10T09:00:00", "amazon"}, {"2024-10-01T09:00:00", "windows"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start + " " + c.store);
        relaunch();
        // Date and store are set before standInMenus() first touches the app, so that the launch
        // sees them.
        startTime = c.start;
        targetStore = c.store;
        standInMenus();
        ASSERT_EQ(run("set-record statTable [0]"), "");
        app().start();
        ASSERT_EQ(run("wait 500\nlog"), "");
        // Takes away what start-up logged. The loop compares the whole output with one url line,
        // so anything left over would fail the first tap.
        out();
        std::set<std::string> pictures;
        auto& cfg = services().config();
        // Pictures vary from banner to banner, so many are drawn to collect the full set. Only the
        // first 40 are tapped, as each tap costs a script run.
        for (int i = 0; i < 200; ++i) {
            auto& view = engine().stage();
            auto group = eng::newGroup(view);
            app().inHouseAd(*group);
            auto banner = std::dynamic_pointer_cast<eng::Rect>(group->child(0));
            ASSERT_NE(banner, nullptr);
            pictures.insert(banner->tag("picture"));
            // The banner must sit flush with the bottom of the screen, with no gap and no
            // overhang.
            EXPECT_EQ(banner->screenBounds().yMax, float(engine().height()));
            if (i == 0) lookShot("promo-" + c.store);
            if (i < 40) {
                ASSERT_EQ(run("tap name:inHouseAd\nlog"), "");
                const std::string p = banner->tag("picture");
                // Pictures 02 and 04 advertise game 1, 01 game 3, 06 game 4, and the two left, 03
                // and 05, game 2. The numbers start at 1, hence the `game - 1` when promoGames is
                // indexed.
                const int game = p == "ad-02" || p == "ad-04" ? 1 : p == "ad-01" ? 3 : p == "ad-06" ? 4 : 2;
                const std::string want = c.store == "google" ? cfg.promoGames[game - 1].googleLink
                                         : c.store == "amazon" ? cfg.promoGames[game - 1].amazonLink
                                                               : cfg.promoGames[game - 1].webLink;
                EXPECT_EQ(out(), "url " + want + "\n") << p;
                if (game == 4) {
                    // Game 4 must lead to its web link whichever store is set, so its google and
                    // amazon entries have to hold that same link.
                    EXPECT_EQ(want, cfg.promoGames[3].webLink);
                }
            }
            // The tap finds its target by name, so the old banner must go before the next one is
            // made.
            group->removeSelf();
        }
        // Characters 5 and 6 of the start time are the month: "2024-09-10" gives "09". Pictures 02
        // and 04 may turn up in September and October only, the other four in each of the three
        // months tried.
        const bool autumn = c.start.substr(5, 2) == "09" || c.start.substr(5, 2) == "10";
        EXPECT_EQ(pictures.count("ad-02") + pictures.count("ad-04") > 0, autumn);
        EXPECT_TRUE(pictures.count("ad-01") && pictures.count("ad-03") && pictures.count("ad-05") && pictures.count("ad-06"));
    }
}

// Each screen's part of the entry step on a fresh install (no start-up), with the local date
// already a day ahead of UTC: the defaults it creates, its date, its game service.
TEST_F(ShellTest, EachScreensEntryStepMakesItsOwnDefaults) {
    using V = quill::ServiceVariant;
    // What one screen's entry step leaves behind. The optional fields tell "does not touch it"
    // from "sets it to something", which matters because a step must not create a record that
    // start-up uses to choose its first scene.
    struct Case {
        std::string screen, store;
        std::size_t achLength;
        std::optional<std::size_t> statLength; // none: the step leaves statTable alone
        bool makesRewardGot, makesScreenShots, startsGameCircle;
        std::optional<quill::MyDate> date;       // none: the step leaves myDate alone
        V variant;
    };
    // The clock says 00:30 on 4 May at two hours ahead of UTC, which is 22:30 on 3 May there. The
    // main menu stores the UTC day and the play menu the local one.
    const quill::MyDate utcDay{"2024", "05", "03"}, localDay{"2024", "05", "04"}, emptied{};
    const Case cases[] = {
        {"main", "google", 15, 22, true, true, false, utcDay, V::GooglePlay},
        {"main", "amazon", 15, 22, true, true, true, utcDay, V::GameCircle},
        {"play", "amazon", 20, 15, false, true, true, localDay, V::GameCircle},
        {"play", "apple", 20, 15, false, true, false, localDay, V::GameCenter},
        {"options", "amazon", 20, std::nullopt, false, false, true, emptied, V::GameCircle},
        {"stat", "windows", 20, std::nullopt, false, false, false, emptied, V::GameCenter},
        {"tutorial", "amazon", 15, std::nullopt, false, false, false, std::nullopt, V::GameCircle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen + " on " + c.store);
        relaunch();
        // Emptying the folder makes each case a fresh install; a table left by the previous screen
        // would hide a default that this one fails to make.
        for (const auto& entry : std::filesystem::directory_iterator(dataDir())) std::filesystem::remove_all(entry.path());
        startTime = "2024-05-04T00:30:00";
        tzOffsetMinutes = 120;
        targetStore = c.store;
        ASSERT_EQ(run("set-record loggedInVar true\nlog"), "");
        out();
        // A date no step would write, so a step that leaves myDate alone can be told from one that
        // sets or empties it.
        const quill::MyDate untouched{"1999", "12", "31"};
        g().myDate = untouched;
        quill::MenuEntryState st;
        if (c.screen == "main") st = quill::menuEntryMain(app());
        else if (c.screen == "play") st = quill::menuEntryPlayMenu(app());
        else if (c.screen == "options") st = quill::menuEntryOptions(app());
        else if (c.screen == "stat") st = quill::menuEntryStatScreen(app(), "mainMenu");
        else st = quill::menuEntryTutorial(app());

        // Builds the expected JSON by length: for 2 it would be ["incomplete","incomplete"].
        std::string incomplete = "[";
        for (std::size_t i = 1; i <= c.achLength; ++i) incomplete += std::string(i > 1 ? "," : "") + "\"incomplete\"";
        EXPECT_EQ(json(record("achTable")), incomplete + "]");
        // The state must hold the stored table itself, so that marks made through it reach the
        // record.
        EXPECT_EQ(st.achs, record("achTable"));
        EXPECT_EQ(json(record("settingsTable")), "[false,true,true]");
        if (c.statLength) {
            ASSERT_NE(record("statTable"), nullptr);
            EXPECT_EQ(record("statTable")->length(), *c.statLength);
        } else {
            EXPECT_EQ(record("statTable"), nullptr);
        }
        EXPECT_EQ(services().store().has("rewardGot"), c.makesRewardGot);
        EXPECT_EQ(services().store().has("myScreenShots"), c.makesScreenShots);
        EXPECT_TRUE(st.loggedIntoGC);
        EXPECT_EQ(st.variant, c.variant);
        ASSERT_EQ(run("log"), "");
        EXPECT_EQ(out().find("game service init") != std::string::npos, c.startsGameCircle);
        if (c.screen != "tutorial") {
            EXPECT_EQ(g().testAmazon, c.store == "amazon");
        }
        const quill::MyDate want = c.date.value_or(untouched);
        // The three parts are joined for one comparison; the emptied date gives an empty string on
        // both sides.
        EXPECT_EQ(g().myDate.year + g().myDate.month + g().myDate.day, want.year + want.month + want.day);
        EXPECT_EQ(g().geo.screenYNotch.has_value(), c.screen == "main");
        if (c.screen == "play") {
            EXPECT_EQ(st.tempString, "20240405"); // the local day, day before month
        }
    }
}

// No statTable is set here, so start-up opens the tutorial and leaves the statistics for the first
// menu entry to create.
class MenuEntryTest : public ShellTest {
protected:
    void SetUp() override {
        standInMenus();
        app().start();
        ASSERT_EQ(run("wait 500"), "");
    }
};

TEST_F(MenuEntryTest, FirstMainMenuEntryCreatesTheRecordsAndMarksNothing) {
    auto st = quill::menuEntryMain(app());
    // 22 positions: fifteen zeros, six left unset, then a zero in the last. Position 22 has to
    // exist because a value of 30 there can earn achievement 4 by itself.
    EXPECT_EQ(json(record("statTable")), "[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,null,null,null,null,null,null,0]");
    EXPECT_EQ(services().store().get("rewardGot"), plat::Value(""));
    EXPECT_EQ(json(record("myScreenShots")), "[false,false]");
    EXPECT_EQ(json(record("achTable")), json(rec::Records::defaultTable("achTable")));
    EXPECT_EQ(st.achs, record("achTable"));
    EXPECT_EQ(g().currentScreen, "mainMenu");
    EXPECT_EQ(g().myDate.year, "2024");
    EXPECT_EQ(g().myDate.month, "05");
    EXPECT_EQ(g().myDate.day, "03");
    EXPECT_EQ(st.variant, quill::ServiceVariant::GooglePlay);
}

TEST_F(MenuEntryTest, StatisticAchievementsFollowTheirRulesOnEveryEntry) {
    struct Case { std::string stats; bool main; std::vector<std::size_t> marked; };
    // Several rows sit right at a limit: 29 and 30 for the streak, and the last two rows 14 and
    // 15, 199 and 200, 4 and 5, 99 and 100. The first three numbers of [40,40,20] and of [60,5,35]
    // both add up to 100 and mark 16 and 18.
    const Case cases[] = {
        {"[0,10]", true, {6}},
        {"[0,0,0,0,0,0,30]", true, {4}},
        {"[0,0,0,0,0,0,30]", false, {}}, // the streak is the main menu's alone
        {"[0,0,0,0,0,0,29,0,0,0,0,0,0,0,0,0,0,0,0,0,0,30]", true, {4}},
        {"[40,40,20]", true, {6, 16, 18}},
        {"[60,5,35]", false, {16, 18}},
        {"[0,0,14,0,199,0,0,4,99]", true, {}},
        {"[0,0,15,0,200,0,0,5,100]", false, {7, 16, 17, 19}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stats + (c.main ? " main" : " play"));
        // A reported "Complete" is marked again when its test still holds.
        ASSERT_EQ(run("set-record statTable " + c.stats + "\nset-record achTable " +
                      "[\"Complete\",\"Complete\",\"Complete\",\"Complete\",\"Complete\",\"Complete\",\"Complete\"]"), "");
        auto st = c.main ? quill::menuEntryMain(app()) : quill::menuEntryPlayMenu(app());
        std::vector<std::size_t> marked;
        // Goes well past the seven entries stored above, so a mark in a place the case did not
        // list is caught too.
        for (std::size_t i = 1; i <= 26; ++i)
            if (st.achs->str(i) == "UnlockMe") marked.push_back(i);
        EXPECT_EQ(marked, c.marked);
        // The first achievement has no rule among these cases, so its "Complete" must come through
        // untouched.
        EXPECT_EQ(record("achTable")->str(1), "Complete");
    }
}

TEST_F(MenuEntryTest, ReturnFromTheStoreEarnsItsAchievementAndKeepsTheWayBack) {
    struct Case { std::string screen; std::string lastScreen; bool marks; std::string after; };
    const Case cases[] = {
        {"main", "themeStore", true, "mainMenu"},
        {"play", "themeStore", true, "playMenu"},
        {"options", "themeStore", true, "options"},
        {"stat", "themeStore", true, "challengeRuns.challengesMenu"},
        {"main", "statScreen", false, "statScreen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        // An empty table means that a mark at position 13 can only come from this entry.
        ASSERT_EQ(run("set-record achTable []"), "");
        g().lastScreen = c.lastScreen;
        quill::MenuEntryState st;
        if (c.screen == "main") st = quill::menuEntryMain(app());
        else if (c.screen == "play") st = quill::menuEntryPlayMenu(app());
        else if (c.screen == "options") st = quill::menuEntryOptions(app());
        else st = quill::menuEntryStatScreen(app(), "challengeRuns.challengesMenu");
        EXPECT_EQ(record("achTable")->str(13) == "UnlockMe", c.marks);
        // Coming from the store, lastScreen becomes the entered screen's own name, or for the
        // statistics screen the name passed in. Any other value, like "statScreen", stays as it
        // was.
        EXPECT_EQ(g().lastScreen, c.after);
    }
}

TEST_F(MenuEntryTest, ResetsTheHandOverValuesAndSilencesMusicWhenOff) {
    g().rSeed = 77;
    g().myName = "Ann";
    g().universalPause = true;
    g().isHost = 1;
    g().matchId = "room";
    g().numMode = 3;
    // Without music playing now, the silence checked further down would prove nothing.
    ASSERT_TRUE(g().music->isPlaying());
    quill::menuEntryPlayMenu(app());
    EXPECT_TRUE(g().music->isPlaying());
    EXPECT_EQ(g().rSeed, 0);
    EXPECT_EQ(g().myName, "");
    EXPECT_FALSE(g().universalPause);
    EXPECT_EQ(g().isHost, 0);
    EXPECT_FALSE(g().matchId.has_value());
    // This one goes back to 5 and not to zero like the values around it.
    EXPECT_EQ(g().numMode, 5);
    EXPECT_EQ(g().currentScreen, "playMenu");
    ASSERT_EQ(run("set-record settingsTable [true,false,false]"), "");
    auto st = quill::menuEntryPlayMenu(app());
    // The third setting is now false, so the same entry step that left the music running before
    // must stop it, and take over night mode and sound effects as well.
    EXPECT_FALSE(g().music->isPlaying());
    EXPECT_TRUE(g().isNightMode);
    EXPECT_FALSE(g().isSoundFxOn);
    EXPECT_EQ(st.tempString, "20240305");
    EXPECT_FALSE(st.lastSavedRandomSeed.has_value());
}

} // namespace

// Every game screen in the scene table shows under its row's screen tag and plays with its row's
// replay name and leaderboard; the relay starts a relayed row again by its replay name and sends the
// others' (Combo's) to the play menu.
TEST_F(ShellTest, GameScreensCarryTheirRowsNames) {
    quill::registerScenes(app());
    ASSERT_EQ(run("set-record statTable [0]"), "");
    app().start();
    ASSERT_EQ(run("wait 600"), "");
    std::set<std::string> names;
    for (const auto& row : quill::sceneTable()) {
        // insert() reports false for a name already in the set, which is how a doubled row shows.
        EXPECT_TRUE(names.insert(row.name).second) << "twice in the table: " << row.name;
        // The names are C strings, so this looks at the first character and skips rows with an
        // empty replay name.
        if (*row.replay) {
            EXPECT_EQ(quill::relayTarget(row.replay), row.relayed ? row.name : "scripts.playMenu") << row.replay;
        }
        // Rows without a screen tag are not game screens and would fail the RoundScene cast below.
        if (!*row.screenTag) continue;
        SCOPED_TRACE(row.name);
        ASSERT_EQ(run(std::string("goto ") + row.name + "\nwait 300\nexpect-scene " + row.name), "");
        EXPECT_EQ(g().currentScreen, row.screenTag);
        auto* game = dynamic_cast<qround::RoundScene*>(engine().scenes().find(row.name));
        ASSERT_NE(game, nullptr) << "a screen tag on a scene that is no game screen";
        EXPECT_EQ(game->round().settings().replayName, row.replay);
        EXPECT_EQ(game->round().settings().leaderboard, row.leaderboard);
    }
}

// Every screen entered again onto itself, with each effect, while its own parts are busy (the hearts
// beating, a clock ticking, a results overlay with its coin count running, a menu's pulses): the
// rebuild stops the old visit's work, so nothing of it reaches parts the new build replaced (under
// the sanitizers a late callback into a replaced part is a use after free).
TEST_F(ShellTest, EveryScreenEnteredAgainOntoItselfWhileBusy) {
    quill::registerScenes(app());
    ASSERT_EQ(run("set-record statTable [0]\nset-record themeTable [500]"), "");
    app().start();
    ASSERT_EQ(run("wait 600"), "");
    for (const auto& row : quill::sceneTable()) {
        // The splash and the relay move on by themselves within the waits.
        if (row.name == std::string(quill::scene::kStartScreen) || row.name == std::string(quill::scene::kTransitionScreen)) continue;
        SCOPED_TRACE(row.name);
        const std::string enter = std::string("goto ") + row.name;
        for (const char* effect : {"", " fade", " moveFromRight"}) {
            SCOPED_TRACE(effect);
            // The first entry is plain; the next two land on the same scene with the effect under
            // test. One comes after 300 ms, while things are still starting, and one after 1500
            // ms, when the timers are in full run.
            ASSERT_EQ(run(enter + "\nwait 300" + "\n" + enter + effect + "\nwait 1500\n" + enter + effect + "\nwait 700"), "");
            // A game screen: once more over its results, the coin count running.
            if (*row.screenTag && driver().findName("xButton")) {
                // The tap ends the round, and 700 ms later the results are up with the coins still
                // counting. Entering again at that moment replaces the parts the count is writing
                // to.
                ASSERT_EQ(run("tap name:xButton\nwait 700\n" + enter + effect + "\nwait 1000"), "");
            }
        }
    }
}
