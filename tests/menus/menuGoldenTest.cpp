// The menus as they ship, against committed pictures: each reached the way a player reaches it, by
// day and by night, on a fresh data folder with the fixture's fixed clock and seed. A changed colour,
// backing disc, veil or layout on any of them fails here.
#include <filesystem>
#include <sstream>
#include <string>

#include "../support/gameFixture.h"
#include "golden.h"
#include "scripts/registry.h"

namespace {

struct MenuGoldenCase {
    std::string name;
    std::string route;  // driver lines from the main menu to the picture; {stats} taps the popup's statistics band
    bool night = false;
    friend void PrintTo(const MenuGoldenCase& c, std::ostream* os) { *os << c.name << (c.night ? " by night" : " by day"); }
};

class MenuGolden : public gametest::GameFixture, public ::testing::WithParamInterface<MenuGoldenCase> {};

TEST_P(MenuGolden, MatchesTheCommittedPicture) {
    const MenuGoldenCase& c = GetParam();
    quill::registerScenes(app());
    services().store().save("statTable", plat::Value(plat::Table::list({0, 0, 0, 0, 0, 0, 0, 0, 0})));
    services().store().save("settingsTable", plat::Value(plat::Table::list({c.night, true, true})));
    app().start();
    ASSERT_EQ(run("wait 600\nexpect-scene scripts.mainMenu"), "");
    std::string route = c.route;
    if (const auto at = route.find("{stats}"); at != std::string::npos) {
        std::ostringstream tap;
        tap << "tap " << engine().width() / 2.f << " " << 7.f * engine().height() / 11;
        route.replace(at, 7, tap.str());
    }
    ASSERT_EQ(run(route), "");

    const std::string file = c.name + (c.night ? "-night" : "-day") + ".png";
    // In the test's own folder: two runs of the suite side by side must not share a file.
    const auto shot = dataDir() / file;
    ASSERT_EQ(run("shot " + shot.string()), "");
    EXPECT_TRUE(gametest::matchesGolden(shot, std::filesystem::path(QUILLORA_MENUS_GOLDEN_DIR) / file));
}

std::vector<MenuGoldenCase> screens() {
    const std::string toPlayMenu = "tap name:playButton\nwait 100\n";
    const std::string toStore = toPlayMenu + "tap name:themeStoreButton\nwait 600\nexpect-scene scripts.themeStore";
    const MenuGoldenCase byDay[] = {
        {"mainMenu", "wait 1000"},
        {"playMenu", toPlayMenu + "wait 900\nexpect-scene scripts.playMenu"},
        {"options", "tap name:settingsButton\nwait 1000\nexpect-scene scripts.options"},
        {"statScreen", toPlayMenu + "tap name:leaderboardButton\nwait 400\n{stats}\nwait 4000\nexpect-scene scripts.statScreen"},
        {"challengesMenu", toPlayMenu + "tap name:challengesButton\nwait 3000\nexpect-scene scripts.challengeRuns.challengesMenu"},
        {"storeThemes", toStore},
        {"storeAvatars", toStore + "\ntap Avatars\nwait 500"},
        {"storeCoins", toStore + "\ntap name:coinText\nwait 500\nexpect COINS"},
    };
    std::vector<MenuGoldenCase> all;
    for (bool night : {false, true})
        for (MenuGoldenCase c : byDay) {
            c.night = night;
            all.push_back(c);
        }
    return all;
}

INSTANTIATE_TEST_SUITE_P(Screens, MenuGolden, ::testing::ValuesIn(screens()),
                         [](const auto& info) { return info.param.name + (info.param.night ? "Night" : "Day"); });

} // namespace
