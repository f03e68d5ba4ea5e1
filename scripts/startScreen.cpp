/*
 * Resets the shared game state and plays the opening splash. load puts the globals back to their
 * starting values and then takes night mode, sound and music from the saved settings table. build
 * lays out the logo and the two words of the name, starts their tweens and sets the timer that
 * moves on to the main menu.
 */
#include "scripts/startScreen.h"

#include "platform/services.h"
#include "records/records.h"
#include "sceneNames.h"
#include "theme.h"

namespace quill {

void StartScreen::load() {
    app().layoutScreen();
    Globals& gl = g();
    gl.currentScreen = "mainMenu";
    gl.rSeed = 0;
    gl.myName.clear();
    gl.theirName.clear();
    gl.universalPause = false;
    gl.isNightMode = false;
    gl.isSoundFxOn = true;
    gl.isMusicOn = true;
    plat::TablePtr settings = app().records().read(rec::keys::settingsTable);
    // The saved values replace the defaults just set; the second argument repeats the same default
    // for a table without that entry.
    gl.isNightMode = settings->flag(rec::settings::nightMode, false);
    gl.isSoundFxOn = settings->flag(rec::settings::soundFx, true);
    gl.isMusicOn = settings->flag(rec::settings::music, true);
    gl.myDate = {};
}

void StartScreen::build(eng::Group& view) {
    const Geometry& geo = g().geo;
    const float W = geo.screenWidth, H = geo.screenHeight;
    auto bg = eng::newRect(view, geo.centerX, geo.centerY, float(engine().width()), float(engine().height()));
    bg->setFillColor(kDayBackground);

    auto logo = eng::newCircle(view, geo.centerX, 0.3f * H, W / 3);
    logo->fillImage = "images/corvaneLogo.png";
    logo->name = "corvaneLogo";
    logo->alpha = 0;

    // The big tablets, by height and width.
    const int h = engine().height(), w = engine().width();
    // Only these three exact portrait sizes count; there both words sit H / 11 lower, and at other
    // sizes d is 0.
    const bool tablet = (h == 2732 && w == 2048) || (h == 2048 && w == 1536) || (h == 1024 && w == 768);
    const float d = tablet ? H / 11 : 0;

    const std::string second = app().services().config().studioSecondWord;
    // Both words start one screen width left of centre, out of view until their tweens bring them
    // in.
    auto word1 = eng::newText(view, {.text = "Corvane", .font = "GeosansLight", .size = W / 9,
                                     .x = geo.centerX - W, .y = 0.55f * H + d, .align = eng::Align::Center});
    auto word2 = eng::newText(view, {.text = second, .font = "GeosansLight", .size = W / 9,
                                     .x = geo.centerX - W, .y = 0.65f * H + d, .align = eng::Align::Center});
    word1->setFillColor(0, 0, 0);
    word2->setFillColor(0, 0, 0);

    sched().tween(logo, {.alpha = 1.f, .time = 500, .delay = 10, .ease = eng::Ease::InExpo});
    sched().tween(word1, {.x = geo.centerX, .time = 1000, .delay = 100, .ease = eng::Ease::InExpo});
    sched().tween(word2, {.x = geo.centerX, .time = 1000, .delay = 600, .ease = eng::Ease::InExpo});
    // The second word arrives last, at 600 + 1000 = 1600 ms, so the finished picture stands for
    // 1400 ms.
    sched().after(3000, [this] { engine().scenes().gotoScene(scene::kMainMenu); });
}

} // namespace quill
