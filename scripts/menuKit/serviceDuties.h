#pragma once
// The background duties of the menus: game-service sign-in, achievement reporting,
// the ad network start-up with the app's one ad listener, and the review prompt count.
#include "main.h"
#include "platform/value.h"

namespace quill::menus {

// Main menu sign-in: per target store, plus the application-start listeners (added once per run).
// `listenersAdded` is the caller's once-per-run flag.
void mainMenuSignIn(App& app, bool& listenersAdded);
// Play menu sign-in: a user-started login (Google) or Game Center start, then the local player.
void playMenuSignIn(App& app);

// Reports every "UnlockMe" slot of `achs` and saves achTable. A slot turns "Complete" only when
// the service confirms the unlock (Google keeps reporting it at every visit).
void unLockAch(App& app, plat::Table& achs);

// Starts the ad network once per run with the listener that shows the banner and pays the
// rewarded video: the prize spin, then `rewardGot` = today's padded day key, then the row greying.
void startAdNetwork(App& app, bool& started);
// Today's padded local day key (YYYYDDMM).
std::string todayKey(App& app);

// Counts a main-menu build in "settings.json" and offers the review at the fifth.
void appRun(App& app);

} // namespace quill::menus
