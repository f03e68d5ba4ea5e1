/*
 * Forwards menu requests to the platform services that the App owns, keeping no state of its own.
 * Store-dependent identifiers are looked up through the target store, ad units through the
 * screen's image folder, so both follow the App passed in. Sign-in, ad and alert results come back
 * later through the caller's callbacks, which must stay valid until then. Music is the exception:
 * it is reached through the App's shared globals.
 */
#include "scripts/menuKit/menuServices.h"

#include "platform/services.h"
#include "screen.h"

namespace quill::menus::svc {

namespace {
plat::Services& S(App& app) { return app.services(); }

// The image folder of this screen, which also picks the ad units.
std::string swizzOf(App& app) { return app.screen().profile.swizz; }
} // namespace

void alert(App& app, const std::string& title, const std::string& message, const std::vector<std::string>& buttons,
           std::function<void(int)> onChoice) {
    S(app).alerts().show(title, message, buttons, std::move(onChoice));
}

// A type with no configured page yields an empty address, and the tap then does nothing.
void openLink(App& app, const std::string& type) {
    const std::string url = S(app).config().link(type);
    if (!url.empty()) S(app).system().openURL(url);
}

void rateApp(App& app) { S(app).gameService().rateApp(); }
void nativeReview(App& app) { S(app).gameService().requestReview(); }
std::string targetStore(App& app) { return S(app).system().targetStore(); }
std::string osVersion(App& app) { return S(app).system().osVersion(); }
bool isIOS(App& app) { return S(app).system().platformName() == "iPhone OS"; }
void vibrate(App& app, const std::vector<int>& patternMs) { S(app).system().vibrate(patternMs); }

// The player result is dropped: `done` runs after a failed login as well, so it must not be read
// as proof of a sign-in.
void googleLogin(App& app, bool /*userInitiated*/, std::function<void()> done) {
    S(app).gameService().login([done = std::move(done)](std::optional<plat::Player>) {
        if (done) done();
    });
}

void gameCenterInit(App& app, std::function<void(const std::string&, bool)> done) {
    auto& gs = S(app).gameService();
    // Login is started from the callback of init, so it cannot run before init has answered.
    // Init's own flag is ignored; the `signedIn` value passed on says whether login returned a
    // player.
    gs.init([&gs, done = std::move(done)](bool) {
        gs.login([done](std::optional<plat::Player> p) {
            if (done) done("init", p.has_value());
        });
    });
}

void loadLocalPlayer(App& app) { (void)S(app).gameService().localPlayer(); }
void startGameCircle(App& app) { S(app).gameService().init(); }
bool gameCircleReady(App& app) { return S(app).gameService().isReady(); }

void unlockAchievement(App& app, int slot, std::function<void(bool)> confirmed) {
    const auto ids = S(app).config().achievementIds(targetStore(app));
    // Slots count from 1: with 10 ids, slot 10 reads index 9, while slots 0 and 11 return without
    // `confirmed` ever running. The lower test matters because slot 0 would pass the size test and
    // then wrap to a huge index.
    if (slot < 1 || std::size_t(slot) > ids.size()) return;
    S(app).gameService().unlockAchievement(ids[std::size_t(slot) - 1], std::move(confirmed));
}

bool gameNetworkOnline(App& app) { return S(app).gameService().isOnline(); }
void showAllLeaderboards(App& app) { S(app).gameService().showLeaderboards(""); }

void showDailyLeaderboard(App& app, bool allTime) {
    const std::string id = S(app).config().leaderboardId("daily", targetStore(app));
    S(app).gameService().showLeaderboards(id, allTime ? plat::TimeScope::AllTime : plat::TimeScope::Today);
}

void showAchievements(App& app) { S(app).gameService().showAchievements(); }

void startAds(App& app, std::function<void(const AdEvent&)> listener) {
    const auto& units = S(app).config().adUnits(swizzOf(app));
    S(app).ads().init(units.appId, [listener = std::move(listener)](const plat::AdEvent& e) {
        if (listener) listener({e.phase, e.type});
    });
}

void loadBanner(App& app) {
    const auto& units = S(app).config().adUnits(swizzOf(app));
    S(app).ads().load("banner", units.banner);
}

void showBanner(App& app, float y, bool atDefault) {
    plat::BannerPlacement where;
    // With `atDefault` set, the caller's `y` is ignored and the placement keeps its default.
    if (!atDefault) where.y = y;
    S(app).ads().show("banner", where);
}

void hideBanner(App& app) { S(app).ads().hide(); }
float bannerHeight(App& app) { return S(app).ads().height(); }

void pauseMusic(App& app) {
    if (app.g.music) app.g.music->pause();
}
void playMusic(App& app) {
    if (app.g.music) app.g.music->play();
}

long long randomInt(App& app, long long lo, long long hi) { return S(app).random().range(lo, hi); }
double randomFraction(App& app) { return S(app).random().fraction(); }
// The cast drops any fraction of a second, so two reseeds within the same second restart the same
// sequence.
void reseedFromClock(App& app) { S(app).random().seed(std::uint64_t(app.engine().clock().epochSeconds())); }

plat::TablePtr loadTableFile(App& app, const std::string& name) { return S(app).tableFile().load(name); }
bool saveTableFile(App& app, const std::string& name, const plat::Table& t) {
    return S(app).tableFile().save(name, t);
}

} // namespace quill::menus::svc
