/*
 * Runs the service work behind the menus: signing in, reporting earned achievements, showing the
 * ad banner, paying the video reward and asking for a review. Most steps branch on the target
 * store and finish in callbacks that hold a reference to the App, which must therefore outlive
 * them. Results go into the records, except the run count, which has its own table file. The
 * once-per-run flags belong to the callers, who must pass the same variable each time.
 */
#include "scripts/menuKit/serviceDuties.h"

#include <cstdlib>
#include <string>

#include "platform/kvStore.h"
#include "records/dayKey.h"
#include "records/records.h"
#include "scripts/menuKit/menuKit.h"
#include "scripts/menuKit/menuServices.h"

namespace quill::menus {

namespace {
void signInStep(App& app) {
    const std::string store = svc::targetStore(app);
    // Google logs in directly, Amazon is left out, and the remaining stores go through Game
    // Center, loading the local player after the login answer whether it succeeded or not.
    if (store == "google") svc::googleLogin(app, false);
    else if (store != "amazon") svc::gameCenterInit(app, [&app](const std::string&, bool) { svc::loadLocalPlayer(app); });
}
} // namespace

void mainMenuSignIn(App& app, bool& listenersAdded) {
    if (!listenersAdded) {
        // The flag guards just the listeners, which would otherwise pile up and repeat the sign-in
        // at each application start. The sign-in step below still runs on every call.
        listenersAdded = true;
        if (svc::targetStore(app) == "apple") {
            app.engine().addSystemListener([&app](const std::string& ev) {
                if (ev != "applicationStart") return;
                svc::gameCenterInit(app, [&app](const std::string& type, bool signedIn) {
                    if (type == "showSignIn") return;
                    app.records().setLoggedIn(signedIn);
                    if (signedIn) svc::alert(app, "Success!", "User has logged into Game Center", {"OK"});
                    else svc::alert(app, "Fail", "User is not logged into Game Center", {"OK"});
                });
            });
        }
        app.engine().addSystemListener([&app](const std::string& ev) {
            if (ev == "applicationStart") signInStep(app);
        });
    }
    signInStep(app);
}

void playMenuSignIn(App& app) {
    const std::string store = svc::targetStore(app);
    if (store == "amazon") return;
    if (store == "google") svc::googleLogin(app, true, [&app] { svc::loadLocalPlayer(app); });
    else svc::gameCenterInit(app, [&app](const std::string&, bool) { svc::loadLocalPlayer(app); });
}

void unLockAch(App& app, plat::Table& achs) {
    const std::string store = svc::targetStore(app);
    const bool amazon = store == "amazon";
    for (std::size_t n = 1; n <= rec::ach::count; ++n) {
        if (rec::achStatus(achs, n) != rec::ach::unlockMe) continue;
        // A slot skipped here keeps its mark, so a later call tries again once the service is
        // ready.
        if (amazon && !svc::gameCircleReady(app)) continue;
        const bool keepsReporting = store == "google";
        // The callback captures the slot number and not `achs`, because the answer may arrive
        // after the caller's table is gone; it looks the table up again in the records.
        svc::unlockAchievement(app, int(n), [&app, n, keepsReporting](bool ok) {
            if (!ok || keepsReporting) return;
            auto live = app.records().peek(rec::keys::achTable);
            // A rule may have re-marked it meanwhile; either way it has just been reported.
            if (live && rec::achStatus(*live, n) == rec::ach::unlockMe) {
                live->set(n, rec::ach::complete);
                app.records().save(rec::keys::achTable);
            }
        });
    }
    app.records().save(rec::keys::achTable);
}

std::string todayKey(App& app) {
    const auto d = app.engine().clock().local();
    return rec::dayKey(d.year, d.month, d.day);
}

void startAdNetwork(App& app, bool& started) {
    if (started) return;
    started = true;
    svc::startAds(app, [&app](const svc::AdEvent& ev) {
        if (ev.phase == "init") {
            svc::loadBanner(app);
        } else if (ev.phase == "loaded") {
            // On a notched screen the banner is loaded but not shown.
            if (app.g.isNotched) return;
            const float H = app.g.geo.screenHeight;
            const float h = svc::bannerHeight(app);
            // A banner taller than a twelfth of the screen gets an explicit y, which works out as
            // screenBottom - H / 12. With H and screenBottom 1200 and h 150, that is 1200 - 150 +
            // 50 = 1100. Lower banners use the default place.
            if (h > H / 12) svc::showBanner(app, app.g.geo.screenBottom - h + (h - H / 12), false);
            else svc::showBanner(app, 0, true);
        } else if (ev.phase == "reward") {
            // The prize owed and the day it was won reach the file together: apart, a kill between
            // them would leave a spin owed with the day's video still free, a second prize.
            plat::SaveBatch batch(app.records().store());
            // Both hooks are read when the reward arrives, not at start-up, so the ones set at
            // that moment run; either may be empty.
            if (app.g.mfunc) app.g.mfunc();
            app.records().setRewardGot(todayKey(app));
            if (app.g.gFunc) app.g.gFunc();
        }
    });
}

void appRun(App& app) {
    static constexpr char kFile[] = "settings.json";
    auto t = svc::loadTableFile(app, kFile);
    if (!t) {
        t = plat::Table::make();
        svc::saveTableFile(app, kFile, *t);
    }
    const plat::Value& v = t->field("timesRun");
    // A missing or non-numeric count starts again at 1, and that run ends here without a prompt.
    if (!v.isNumber()) {
        t->setField("timesRun", 1);
        svc::saveTableFile(app, kFile, *t);
        return;
    }
    const double timesRun = v.asNumber() + 1;
    t->setField("timesRun", timesRun);
    svc::saveTableFile(app, kFile, *t);
    // Tests for exactly 5, and the count is saved beforehand, so the prompt comes once: after OK
    // or No Thanks the count moves on to 6 and beyond.
    if (timesRun != 5) return;

    const std::string version = svc::osVersion(app).substr(0, 4);
    char* end = nullptr;
    const double number = version.empty() ? 0 : std::strtod(version.c_str(), &end);
    // The whole four-character prefix must parse. "10.3.1" is cut to "10.3" and passes, while
    // "9.3.5" becomes "9.3.", leaves a dot unread and falls through to the alert.
    const bool readsAsNumber = !version.empty() && end && *end == '\0';
    if (readsAsNumber && number >= 10.3 && svc::isIOS(app)) {
        svc::nativeReview(app);
        return;
    }
    svc::alert(app, "Like Quillora? Write a review!", "Please rate this app to help support future development!",
               {"OK", "No Thanks", "Later"}, [&app](int choice) {
                   if (choice == 1) svc::rateApp(app);
                   else if (choice == 3) {
                       auto t2 = svc::loadTableFile(app, kFile);
                       if (!t2) t2 = plat::Table::make();
                       // Later sets the count back to -10, so the next menu build makes it -9 and
                       // the fifteenth reaches 5 and asks again. The file is reloaded because the
                       // answer may come well after this function has returned.
                       t2->setField("timesRun", -10);
                       svc::saveTableFile(app, kFile, *t2);
                   }
               });
}

} // namespace quill::menus
