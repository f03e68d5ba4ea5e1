#pragma once
// The menus' one doorway to the platform services (alerts, links, game service, ads, review).
// Keeping every call here means the scenes read as the game's rules, not as adapter plumbing.
#include <functional>
#include <string>
#include <vector>

#include "main.h"

namespace quill::menus::svc {

// A native alert; `onChoice` gets the 1-based index of the chosen button.
void alert(App& app, const std::string& title, const std::string& message, const std::vector<std::string>& buttons,
           std::function<void(int)> onChoice = {});
// Opens the configured page of a link type ("tw", "fb", "ig", "yt", "wb", "mg", "ad", "aa").
void openLink(App& app, const std::string& type);
// The rate-this-app popup and the operating system's in-app review prompt.
void rateApp(App& app);
void nativeReview(App& app);
std::string targetStore(App& app);
std::string osVersion(App& app);
bool isIOS(App& app);
void vibrate(App& app, const std::vector<int>& patternMs);

// Game service.
void googleLogin(App& app, bool userInitiated, std::function<void()> done = {});
// Starts Game Center; the callback gets (type, signedIn).
void gameCenterInit(App& app, std::function<void(const std::string& type, bool signedIn)> done);
void loadLocalPlayer(App& app);
void startGameCircle(App& app);
bool gameCircleReady(App& app);
// Reports achievement slot n (1-based); `confirmed` runs with the service's answer.
void unlockAchievement(App& app, int slot, std::function<void(bool ok)> confirmed);
// False while the game network cannot be reached (the game goes on without it).
bool gameNetworkOnline(App& app);
void showAllLeaderboards(App& app);
// The Daily Play board, on today's scores or (allTime) on every day's.
void showDailyLeaderboard(App& app, bool allTime = false);
void showAchievements(App& app);

// Ads: start once per run with the one listener; the banner's controls.
struct AdEvent {
    std::string phase;  // "init", "loaded", "reward", ...
    std::string type;   // "banner", "interstitial", "rewardedVideo"
};
void startAds(App& app, std::function<void(const AdEvent&)> listener);
void loadBanner(App& app);
void showBanner(App& app, float y, bool atDefault);
void hideBanner(App& app);
float bannerHeight(App& app);

// The playlist.
void pauseMusic(App& app);
void playMusic(App& app);

// Random draws of the general generator.
long long randomInt(App& app, long long lo, long long hi);
double randomFraction(App& app);
void reseedFromClock(App& app);

// "settings.json" through the table-file store.
plat::TablePtr loadTableFile(App& app, const std::string& name);
bool saveTableFile(App& app, const std::string& name, const plat::Table& t);

} // namespace quill::menus::svc
