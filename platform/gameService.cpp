/*
 * Runs the game service as the game sees it: sign-in, leaderboards, achievements, rating prompts,
 * invitations and rooms, with their overlay screens. Shared data goes through one backend, Redis
 * or local, whose events come back through Sink, while achievements stay in the service's own
 * SQLite database. Most answers and events pass through later(), which delays them on the app
 * scheduler and drops them once the service is gone. The card screens share one slot, screen_, so
 * opening a card closes the one before, and late replies compare their card with that slot before
 * drawing. A waiting room is held in waiting_ until enough players join, it is cancelled, the room
 * is left or the connection drops.
 */
#include "platform/gameService.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

#include "engine/engine.h"
#include "engine/scrollView.h"
#include "platform/alerts.h"
#include "platform/callLog.h"
#include "platform/localBackend.h"
#include "platform/redisBackend.h"
#include "platform/sqliteStmt.h"

namespace plat {

namespace {

// Pads to two digits: 7 gives "07", 12 stays "12".
std::string pad2(int n) { return std::string(n < 10 ? "0" : "").append(std::to_string(n)); }

constexpr char kOffline[] = "Game Network Offline";

} // namespace

// The backend's events, handed on with the service's answer timing.
struct GameService::Sink : BackendEvents {
    GameService& gs;
    explicit Sink(GameService& g) : gs(g) {}
    void backendRoomEvent(const RoomEvent& e) override { gs.roomEvent(e); }
    void backendMessage(const RoomMessage& m) override { gs.receive(m); }
    void backendInvitation(const Invitation& inv) override { gs.invited(inv); }
    void backendOnline(bool online) override { gs.connectionChanged(online); }
};

// The layout of one open screen in pixels, with u as the sizing unit. Callbacks capture it by
// value, which keeps the group alive, so comparing it with screen_ tells reliably whether that
// same card is still up.
struct GameService::Card {
    std::shared_ptr<eng::Group> group;
    float left = 0, top = 0, width = 0, height = 0, u = 0;
    float bodyTop = 0, bodyBottom = 0; // the space between the title and the close control
};

// The order in the body matters: the database must be open before the local backend receives db_,
// and me_ must be filled before enter() announces this player. With Redis, the identity comes from
// serviceIdentity() and replaces the configured local player.
GameService::GameService(eng::Engine& engine, CallLog& log, Alerts& alerts, const Config& config,
                         std::string targetStore, std::filesystem::path dbFile, std::shared_ptr<RoomHub> hub,
                         const ServiceSettings& service, KeyValueStore* records)
    : engine_(engine), log_(log), alerts_(alerts), config_(config), store_(std::move(targetStore)),
      dbFile_(std::move(dbFile)), sink_(std::make_unique<Sink>(*this)) {
    openDb();
    me_ = {config_.localPlayerId, config_.localPlayerName};
    if (service.isRedis()) {
        me_ = serviceIdentity(records);
        backend_ = std::make_unique<RedisBackend>(engine_, *sink_, service);
    } else {
        backend_ = std::make_unique<LocalBackend>(*sink_, std::move(hub), db_,
                                                  [this] { return engine_.clock().epochMs(); });
    }
    // The backend may give back a different id from the one wanted, since the local hub keeps ids
    // unique. Later comparisons such as "is this row mine" rely on the id stored here.
    me_.playerId = backend_->enter(me_);
}

// Clearing the flag comes first, so callbacks still queued in the engine's scheduler, which can
// outlast this object, find it false and do nothing. Events the backend raises while it is being
// torn down are dropped the same way.
GameService::~GameService() {
    *alive_ = false;
    backend_.reset(); // leaves its rooms while the service is still whole
    if (screen_) screen_->removeSelf();
    // Closed last, because the local backend was given this same handle and had to be destroyed
    // first.
    if (db_) sqlite3_close(db_);
}

// Opens the score and achievement database, falling back to one in memory when the file cannot be
// opened, so the rest of the code still has a handle to work with.
void GameService::openDb() {
    if (sqlite3_open(dbFile_.string().c_str(), &db_) != SQLITE_OK) {
        std::fprintf(stderr, "game service: cannot open %s (%s); scores are kept for this run only\n",
                     dbFile_.string().c_str(), db_ ? sqlite3_errmsg(db_) : "out of memory");
        // SQLite usually hands out a handle even when opening fails, and it must be closed before
        // db_ is reused; closing a null one does nothing. The error text above has to be read
        // before this, as it belongs to the handle.
        sqlite3_close(db_);
        db_ = nullptr;
        sqlite3_open(":memory:", &db_);
    }
    // Runs at every start, so each CREATE is conditional. The timeout makes a statement wait up to
    // 2000 ms for a lock held by another connection. The primary key on player and id is what lets
    // unlockAchievement() repeat an unlock without adding a second row.
    const char* schema =
        "PRAGMA busy_timeout=2000;"
        "CREATE TABLE IF NOT EXISTS scores(board TEXT NOT NULL, player TEXT NOT NULL, alias TEXT NOT NULL,"
        " score INTEGER NOT NULL, day TEXT NOT NULL, at INTEGER NOT NULL);"
        "CREATE INDEX IF NOT EXISTS scoresByBoard ON scores(board, day);"
        "CREATE TABLE IF NOT EXISTS achievements(player TEXT NOT NULL, id TEXT NOT NULL, at INTEGER NOT NULL,"
        " PRIMARY KEY(player, id));";
    char* err = nullptr;
    if (sqlite3_exec(db_, schema, nullptr, nullptr, &err) != SQLITE_OK) {
        // SQLite may leave the message null on failure, hence the substitute text. The message is
        // allocated by SQLite and has to be released with sqlite3_free, which accepts null.
        std::fprintf(stderr, "game service: %s\n", err ? err : "schema failed");
        sqlite3_free(err);
    }
}

// Runs fn after settings_.answerMs on the app scheduler, so callers get their answer after the
// call has returned. The shared flag is captured by value and checked before fn runs; that is why
// functions passed here may use `this` without a check of their own.
void GameService::later(std::function<void()> fn) {
    auto alive = alive_;
    engine_.appSched().after(settings_.answerMs, [alive, fn = std::move(fn)] {
        if (*alive) fn();
    });
}

// The day key for the "today" scores, from the engine's local clock. Month and day are padded to
// two digits (month 3 becomes "03"), so one day has one spelling. submitScore() and
// fetchTopScores() must both use it, or today's scores would not be found.
std::string GameService::today() const {
    const auto d = engine_.clock().local();
    return std::to_string(d.year) + "-" + pad2(d.month) + "-" + pad2(d.day);
}

bool GameService::isOnline() const { return backend_->isOnline(); }

// Reports true after the answer delay; nothing is contacted here, as the backend was already
// entered in the constructor.
void GameService::init(std::function<void(bool)> done) {
    log_.logCall("game service init");
    later([this, done = std::move(done)] {
        ready_ = true;
        if (done) done(true);
    });
}

void GameService::login(std::function<void(std::optional<Player>)> done) {
    log_.logCall("login");
    later([this, done = std::move(done)] {
        // Read when the answer comes, not when login() is called, so changing failSignIn in
        // between still takes effect. A failed sign-in answers with no player.
        loggedIn_ = !settings_.failSignIn;
        if (done) done(loggedIn_ ? std::optional<Player>(me_) : std::nullopt);
    });
}

// Enters the backend again under the new identity and keeps the id it returns, which may differ
// from playerId. Achievements are stored per player id, so the unlocked set follows this change.
void GameService::setLocalPlayer(const std::string& playerId, const std::string& alias) {
    me_.alias = alias;
    me_.playerId = backend_->enter({playerId, alias});
}

// ---- leaderboards

void GameService::submitScore(const std::string& boardId, std::int64_t score, std::function<void(bool)> done) {
    log_.logCall("leaderboard " + boardId + " " + std::to_string(score));
    // The flag is checked in the backend's callback, before later() is called: later() itself
    // touches the service, so its own check would come too late if the answer arrived after
    // destruction.
    auto alive = alive_;
    backend_->submitScore(boardId, score, today(), config_.isLowerBetter(boardId),
                          [this, alive, done = std::move(done)](bool ok) {
                              if (*alive && done) later([done, ok] { done(ok); });
                          });
}

// Passes an empty day for all-time scores and today's key otherwise. The callback goes straight to
// the backend without the answer delay, so rows may arrive before this call returns.
void GameService::fetchTopScores(const std::string& boardId, TimeScope scope, int limit,
                                 std::function<void(std::vector<ScoreEntry>)> done) const {
    backend_->topScores(boardId, scope == TimeScope::Today ? today() : "", config_.isLowerBetter(boardId), limit,
                        std::move(done));
}

// The blocking form of fetchTopScores(). The result slot is shared with the callback, so an answer
// that comes after this function gave up still has somewhere valid to write. The wait of at most
// 1000 ms is skipped when the rows are already there; with no answer in time the list is empty.
std::vector<ScoreEntry> GameService::topScores(const std::string& boardId, TimeScope scope, int limit) const {
    auto got = std::make_shared<std::optional<std::vector<ScoreEntry>>>();
    fetchTopScores(boardId, scope, limit, [got](std::vector<ScoreEntry> rows) { *got = std::move(rows); });
    if (!*got) backend_->settle(1000);
    return got->value_or(std::vector<ScoreEntry>{});
}

// Builds the frame common to the service's screens and makes it the current one. On a 1000 x 2000
// screen with u = 1000, no safe area and heightFraction 0.8, the card is 880 wide and 1600 high
// with its top at 200, and the body runs from 350 to 1650. On wide screens the 0.9 u limit sets
// the width instead, and the height leaves room for margins and the top safe area.
GameService::Card GameService::openCard(const std::string& title, float heightFraction, const std::string& closeLabel,
                                        std::function<void()> onClose) {
    closeScreen();
    Card c;
    const float W = static_cast<float>(engine_.width()), H = static_cast<float>(engine_.height());
    c.u = ui::unit(engine_);
    c.width = std::min(W * 0.88f, c.u * 0.9f);
    c.height = std::min(H * heightFraction, H - 2 * c.u * 0.06f - static_cast<float>(engine_.device().safeAreaTop));
    c.left = W / 2 - c.width / 2;
    c.top = H / 2 - c.height / 2;
    c.group = ui::newLayer(engine_, "gameServiceScreen");
    ui::newCover(*c.group, engine_, 0.55f);
    ui::newCard(*c.group, W / 2, H / 2, c.width, c.height);
    ui::newLabel(*c.group, title, W / 2, c.top + c.u * 0.08f, c.u / 17, ui::kInk, c.width * 0.9f);
    const float rowH = c.u * 0.13f;
    ui::newDivider(*c.group, W / 2, c.top + c.height - rowH, c.width, 1);
    auto alive = alive_;
    ui::newButton(*c.group, closeLabel, W / 2, c.top + c.height - rowH / 2, c.width, rowH, c.u / 19, ui::kAction,
                  [this, alive, onClose = std::move(onClose)] {
                      if (!*alive) return;
                      // The handler is copied to a local because closeScreen() removes the card
                      // that owns this button. Closing comes before the call so that the handler
                      // can open another screen, as "Back" does, without having it closed again.
                      auto keep = onClose;
                      closeScreen();
                      if (keep) keep();
                  });
    c.bodyTop = c.top + c.u * 0.15f;
    c.bodyBottom = c.top + c.height - rowH - c.u * 0.02f;
    screen_ = c.group;
    return c;
}

// Fills a card with up to five tappable rows, or emptyText when there are no labels. onPick gets
// the 0-based index into labels, so a caller must keep its own list in the same order. It may be
// empty when labels is, since no row is there to call it.
void GameService::addPickRows(const Card& c, const std::vector<std::string>& labels, const std::string& emptyText,
                              const std::function<void(size_t)>& onPick) {
    const float rowH = c.u * 0.12f, cx = c.left + c.width / 2;
    if (labels.empty()) ui::newLabel(*c.group, emptyText, cx, c.bodyTop + rowH, c.u / 24, ui::kSubtle);
    for (size_t i = 0; i < labels.size() && i < 5; ++i) {
        const float y = c.bodyTop + rowH * (static_cast<float>(i) + 0.5f);
        auto bg = eng::newRoundedRect(*c.group, cx, y, c.width * 0.86f, rowH * 0.82f, rowH * 0.2f);
        bg->fill = {0.95f, 0.96f, 0.98f, 1};
        ui::newButton(*c.group, labels[i], cx, y, c.width * 0.86f, rowH * 0.82f, c.u / 22, ui::kInk,
                      [onPick, i] { onPick(i); });
    }
}

// Takes the card off the overlay without calling its close handler; callers that owe an answer
// give it themselves. Does nothing when no screen is open.
void GameService::closeScreen() {
    if (screen_) screen_->removeSelf();
    screen_.reset();
}

void GameService::showLeaderboards(const std::string& boardId, TimeScope scope) {
    log_.logCall("show leaderboards" + (boardId.empty() ? "" : " " + boardId));
    if (boardId.empty()) boardListScreen();
    else boardScreen(boardId, scope, false);
}

void GameService::boardListScreen() {
    const auto ids = config_.leaderboardIds(store_);
    // Sized to its rows: the title, one row per board, the close control.
    const float u = ui::unit(engine_), H = static_cast<float>(engine_.height());
    // openCard() takes a share of the screen's height, hence the division by H. Four boards need
    // 0.34 u + 4 x 0.13 u = 0.86 u: title, close row and gaps use 0.30 u of the fixed part, which
    // leaves 0.04 u to spare. A longer list has to fit under openCard()'s height limit.
    auto c = openCard("Leaderboards", (u * 0.34f + u * 0.13f * static_cast<float>(ids.size())) / H, "Close", {});
    const float rowH = c.u * 0.13f;
    auto alive = alive_;
    for (size_t i = 0; i < ids.size(); ++i) {
        const float y = c.bodyTop + rowH * (static_cast<float>(i) + 0.5f);
        auto bg = eng::newRoundedRect(*c.group, c.left + c.width / 2, y, c.width * 0.86f, rowH * 0.82f, rowH * 0.2f);
        bg->fill = {0.95f, 0.96f, 0.98f, 1};
        const std::string id = ids[i];
        ui::newButton(*c.group, config_.leaderboardTitle(id), c.left + c.width / 2, y, c.width * 0.86f, rowH * 0.82f,
                      c.u / 20, ui::kInk, [this, alive, id] {
                          if (*alive) boardScreen(id, TimeScope::AllTime, true);
                      });
    }
}

// Shows one board's scores. A tap on a tab opens the whole card anew with the other scope and
// hands backToList on, so the close control keeps its "Back" or "Close" meaning across tabs.
void GameService::boardScreen(const std::string& boardId, TimeScope scope, bool backToList) {
    auto alive = alive_;
    auto c = openCard(config_.leaderboardTitle(boardId), 0.8f, backToList ? "Back" : "Close",
                      backToList ? std::function<void()>([this, alive] {
                          if (*alive) boardListScreen();
                      })
                                 : std::function<void()>{});
    const float cx = c.left + c.width / 2;
    // The two scopes as tabs.
    const float tabY = c.bodyTop + c.u * 0.04f, tabW = c.width * 0.36f, tabH = c.u * 0.08f;
    const std::pair<TimeScope, const char*> tabs[] = {{TimeScope::AllTime, "All Time"}, {TimeScope::Today, "Today"}};
    for (int i = 0; i < 2; ++i) {
        const float tx = cx + (i == 0 ? -tabW / 2 : tabW / 2);
        const bool on = tabs[i].first == scope;
        auto pill = eng::newRoundedRect(*c.group, tx, tabY, tabW, tabH, tabH / 2);
        pill->fill = on ? ui::kAction : eng::Color{0.93f, 0.94f, 0.96f, 1};
        const TimeScope s = tabs[i].first;
        ui::newButton(*c.group, tabs[i].second, tx, tabY, tabW, tabH, c.u / 26, on ? eng::Color{1, 1, 1, 1} : ui::kInk,
                      [this, alive, boardId, s, backToList] {
                          if (*alive) boardScreen(boardId, s, backToList);
                      });
    }
    const float listTop = tabY + tabH / 2 + c.u * 0.03f;
    const float listH = c.bodyBottom - listTop;
    auto view = eng::newScrollView(*c.group, engine_.appSched(),
                                   {.left = c.left + c.width * 0.05f, .top = listTop, .width = c.width * 0.9f,
                                    .height = listH, .bounce = true});
    const float rowH = c.u * 0.085f, w = c.width * 0.9f;
    if (!backend_->isOnline()) {
        ui::newLabel(view->content(), kOffline, w / 2, rowH, c.u / 24, ui::kSubtle);
        return;
    }
    // Filled when the rows come (at once locally), unless the screen was closed or changed by then.
    fetchTopScores(boardId, scope, 100, [this, alive, c, view, rowH, w](std::vector<ScoreEntry> rows) {
        // The player may have switched tabs or closed the card while the rows were on their way.
        // The captured card keeps its group alive, so a new screen cannot share its address and
        // pass this test by accident.
        if (!*alive || screen_ != c.group) return;
        auto& content = view->content();
        if (rows.empty()) {
            ui::newLabel(content, "No scores yet", w / 2, rowH, c.u / 24, ui::kSubtle);
        }
        for (size_t i = 0; i < rows.size(); ++i) {
            const float y = rowH * (static_cast<float>(i) + 0.5f);
            if (i % 2 == 0) {
                auto band = eng::newRect(content, w / 2, y, w, rowH);
                band->fill = {0.96f, 0.97f, 0.98f, 1};
            }
            // The player's own row is found by id, not by alias, because two players may carry the
            // same name.
            const bool mine = rows[i].playerId == me_.playerId;
            auto rank = eng::newText(content, {.text = std::to_string(rows[i].rank), .font = ui::kFont,
                                               .size = c.u / 24, .x = w * 0.08f, .y = y, .align = eng::Align::Center});
            rank->fill = ui::kSubtle;
            auto name = eng::newText(content, {.text = rows[i].alias, .font = ui::kFont, .size = c.u / 24,
                                               .x = w * 0.18f, .y = y, .align = eng::Align::Left});
            name->anchorX = 0;
            name->fill = mine ? ui::kAction : ui::kInk;
            auto score = eng::newText(content, {.text = std::to_string(rows[i].score), .font = ui::kFont,
                                                .size = c.u / 24, .x = w * 0.95f, .y = y, .align = eng::Align::Right});
            // Anchored at its right edge so that scores of different lengths end on one line;
            // names are anchored at the left for the same reason.
            score->anchorX = 1;
            score->fill = ui::kInk;
        }
        view->setScrollHeight(rowH * static_cast<float>(rows.size()));
    });
}

// ---- achievements

void GameService::unlockAchievement(const std::string& id, std::function<void(bool)> done) {
    log_.logCall("achievement " + id);
    // Decided when the answer comes, so a test can switch failures on between the call and it.
    later([this, id, done = std::move(done)] {
        bool ok = !settings_.failAchievements && !id.empty();
        if (ok) {
            // An unlock already recorded is skipped by OR IGNORE without an error, so the first
            // time stays in the row.
            Stmt st(db_, "INSERT OR IGNORE INTO achievements(player, id, at) VALUES(?, ?, ?)");
            ok = st && st.text(1, me_.playerId).text(2, id).integer(3, engine_.clock().epochMs()).run();
        }
        if (done) done(ok);
    });
}

// A row for this player and id means unlocked; a statement that cannot be prepared counts as
// locked.
bool GameService::isUnlocked(const std::string& id) const {
    Stmt st(db_, "SELECT 1 FROM achievements WHERE player = ? AND id = ?");
    if (!st) return false;
    st.text(1, me_.playerId).text(2, id);
    return st.step();
}

// Lists the store's achievements in slot order, asking the database once per id. The count label
// is added after the loop because its number is known only then; the list starts 0.05 u below the
// body's top to leave it room.
void GameService::showAchievements() {
    log_.logCall("show achievements");
    auto c = openCard("Achievements", 0.8f, "Close", {});
    const auto ids = config_.achievementIds(store_);
    const float listTop = c.bodyTop + c.u * 0.05f;
    auto view = eng::newScrollView(*c.group, engine_.appSched(),
                                   {.left = c.left + c.width * 0.05f, .top = listTop, .width = c.width * 0.9f,
                                    .height = c.bodyBottom - listTop, .bounce = true});
    auto& content = view->content();
    const float rowH = c.u * 0.1f, w = c.width * 0.9f;
    int unlocked = 0;
    for (size_t i = 0; i < ids.size(); ++i) {
        const float y = rowH * (static_cast<float>(i) + 0.5f);
        const bool on = isUnlocked(ids[i]);
        unlocked += on;
        auto dot = eng::newCircle(content, w * 0.07f, y, rowH * 0.22f);
        dot->fill = on ? eng::Color{0.98f, 0.75f, 0.2f, 1} : ui::kDivider;
        auto name = eng::newText(content, {.text = config_.achievementTitle(ids[i]), .font = ui::kFont,
                                           .size = c.u / 24, .x = w * 0.16f, .y = y, .align = eng::Align::Left});
        name->anchorX = 0;
        name->fill = on ? ui::kInk : ui::kSubtle;
        auto state = eng::newText(content, {.text = on ? "Unlocked" : "Locked", .font = ui::kFont, .size = c.u / 30,
                                            .x = w * 0.97f, .y = y, .align = eng::Align::Right});
        state->anchorX = 1;
        state->fill = on ? ui::kAction : ui::kSubtle;
    }
    view->setScrollHeight(rowH * static_cast<float>(ids.size()));
    ui::newLabel(*c.group, std::to_string(unlocked) + " of " + std::to_string(ids.size()) + " unlocked",
                 c.left + c.width / 2, c.bodyTop + c.u * 0.005f, c.u / 30, ui::kSubtle);
}

// ---- review

void GameService::requestReview() {
    log_.logCall("review prompt");
    alerts_.show("Enjoying Quillora?", "Tap Rate to rate it in the store. Thanks for playing!", {"Rate", "Not Now"},
                 [this, alive = alive_](int i) {
                     // Alert buttons count from 1, so 1 is "Rate". "Not Now" leaves no further log
                     // line.
                     if (*alive && i == 1) log_.logCall("review rated");
                 });
}

void GameService::rateApp() {
    log_.logCall("rate app");
    // Stores other than google and amazon get the Apple link. It is chosen before the alert is
    // shown and captured by value, since the answer comes after this function has returned.
    const std::string link = store_ == "google"   ? config_.rateLinkGoogle
                             : store_ == "amazon" ? config_.rateLinkAmazon
                                                  : config_.rateLinkApple;
    alerts_.show("Rate Quillora", "If you enjoy Quillora, would you take a moment to rate it?",
                 {"Rate Now", "Remind Me Later", "No, Thanks"}, [this, alive = alive_, link](int i) {
                     if (*alive && i == 1) log_.logCall("url " + link);
                 });
}

// ---- rooms

std::vector<std::string> GameService::rooms() const { return backend_->rooms(); }

std::vector<std::string> GameService::participants(const std::string& roomId) const {
    return backend_->participants(roomId);
}

// Hands the event to the listener after the answer delay, then checks whether a waiting room is
// now full. The listener goes first, so it learns of a join before the waiting room reports
// "start". It is called through a copy, so it may replace roomListener_ while it runs.
void GameService::roomEvent(const RoomEvent& e) {
    later([this, e] {
        if (roomListener_) {
            auto l = roomListener_;
            l(e);
        }
        tryStartWaiting();
    });
}

// Messages skip the answerMs delay but still wait for the scheduler, so a listener is not called
// from inside the backend's own delivery. One that finds no listener set is not kept for later.
void GameService::receive(const RoomMessage& m) {
    auto alive = alive_;
    // Reliable and in order: every message goes through the same FIFO of the app scheduler.
    engine_.appSched().after(0, [this, alive, m] {
        if (*alive && messageListener_) {
            auto l = messageListener_;
            l(m);
        }
    });
}

void GameService::invited(const Invitation& inv) {
    later([this, inv] {
        if (invitationListener_) {
            auto l = invitationListener_;
            l(inv);
        }
    });
}

void GameService::connectionChanged(bool online) {
    log_.logCall(online ? "game network online" : "game network offline");
    // A waiting room cannot fill while the service is gone: it ends as if left.
    if (!online && waiting_) {
        // The wait is moved out and cleared at once, so no room event that follows can also start
        // it, and its callback gets one outcome. That callback is told "cancelled" with no
        // participants, after the usual delay.
        auto w = std::move(*waiting_);
        waiting_.reset();
        closeScreen();
        later([w] {
            if (w.done) w.done({"cancelled", w.roomId, {}});
        });
    }
}

// Lets the player pick one opponent from those present and answers with a list holding that id, or
// an empty list on "Cancel".
void GameService::selectPlayers(int minPlayers, int maxPlayers, std::function<void(std::vector<std::string>)> done) {
    log_.logCall("select players");
    auto alive = alive_;
    // Shared because both the cancel control and the rows, which are built later, must reach the
    // same callback.
    auto cb = std::make_shared<std::function<void(std::vector<std::string>)>>(std::move(done));
    auto c = openCard("Invite a Player", 0.6f, "Cancel", [cb] {
        if (*cb) (*cb)({});
    });
    (void)minPlayers;
    (void)maxPlayers; // one pick completes the choice: the game's matches are for two
    if (!backend_->isOnline()) {
        addPickRows(c, {}, kOffline, {});
        return;
    }
    backend_->players([this, alive, cb, c](std::vector<Player> present) {
        if (!*alive || screen_ != c.group) return; // the picker was closed meanwhile
        std::vector<Player> others;
        // This player is left out. The labels are made from the filtered list in the same order,
        // so a row's index also picks the right id from it.
        for (const auto& p : present)
            if (p.playerId != me_.playerId) others.push_back(p);
        std::vector<std::string> labels;
        for (const auto& p : others) labels.push_back(p.alias);
        addPickRows(c, labels, "No players nearby", [this, alive, cb, others](size_t i) {
            if (!*alive) return;
            closeScreen();
            if (*cb) (*cb)({others[i].playerId});
        });
    });
}

// Nothing is returned here: the backend answers with a "createRoom" event, which reaches the room
// listener through roomEvent().
void GameService::createRoom(const std::vector<std::string>& invitees, int autoMatchMin, int autoMatchMax) {
    log_.logCall("room create");
    (void)autoMatchMin;
    backend_->createRoom(invitees, autoMatchMax);
}

std::vector<Invitation> GameService::invitations() const { return backend_->invitations(); }

// Answers with the invitation tapped, or nothing when the card is closed. It asks the backend for
// invitations checked against their rooms, whereas invitations() returns those already known.
// Picking one does not join the room; the caller does that with joinRoom().
void GameService::showInvitations(std::function<void(std::optional<Invitation>)> done) {
    log_.logCall("show invitations");
    auto alive = alive_;
    auto cb = std::make_shared<std::function<void(std::optional<Invitation>)>>(std::move(done));
    auto c = openCard("Invitations", 0.6f, "Close", [cb] {
        if (*cb) (*cb)(std::nullopt);
    });
    if (!backend_->isOnline()) {
        addPickRows(c, {}, kOffline, {});
        return;
    }
    backend_->freshInvitations([this, alive, cb, c](std::vector<Invitation> list) {
        if (!*alive || screen_ != c.group) return;
        std::vector<std::string> labels;
        for (const auto& inv : list) labels.push_back("From " + inv.inviterName);
        addPickRows(c, labels, "No invitations", [this, alive, cb, list](size_t i) {
            if (!*alive) return;
            closeScreen();
            if (*cb) (*cb)(list[i]);
        });
    });
}

void GameService::joinRoom(const std::string& roomId) {
    log_.logCall("room join " + roomId);
    backend_->joinRoom(roomId);
}

// Shows the waiting card and records what it waits for. The outcome arrives through done as
// "start" from tryStartWaiting() or "cancelled" from the card's control or a lost connection.
void GameService::showWaitingRoom(const std::string& roomId, int minPlayers,
                                  std::function<void(const WaitingRoomEvent&)> done) {
    log_.logCall("waiting room " + roomId);
    auto alive = alive_;
    auto c = openCard("Waiting for Players", 0.45f, "Cancel", [this, alive, roomId] {
        // The wait may already be over, for instance after leaveRoom(), and then closing the card
        // reports nothing.
        if (!*alive || !waiting_) return;
        auto w = std::move(*waiting_);
        waiting_.reset();
        if (w.done) w.done({"cancelled", roomId, {}});
    });
    ui::newLabel(*c.group, "Your game starts as soon as your opponent joins.", c.left + c.width / 2,
                 c.bodyTop + c.u * 0.1f, c.u / 26, ui::kSubtle, c.width * 0.8f);
    // At least one other player is required: a minPlayers of 0 becomes 1, so a room holding this
    // player alone does not start.
    waiting_ = Waiting{roomId, std::max(1, minPlayers), std::move(done)};
    // Covers an opponent who joined before the card was opened, for whom no further room event may
    // come.
    later([this] { tryStartWaiting(); });
}

// Ends the wait with "start" once enough others are in. Participants include this player, so a
// list of two means one other, enough for minPlayers 1. An empty list, meaning not in the room,
// counts as none.
void GameService::tryStartWaiting() {
    if (!waiting_) return;
    auto parts = backend_->participants(waiting_->roomId);
    const int others = parts.empty() ? 0 : static_cast<int>(parts.size()) - 1;
    if (others < waiting_->minPlayers) return;
    // Cleared before the card closes and the callback runs, so the callback may begin a new wait
    // without it being wiped, and a second event cannot report "start" twice.
    auto w = std::move(*waiting_);
    waiting_.reset();
    closeScreen();
    if (w.done) w.done({"start", w.roomId, parts});
}

// False means the backend refused because this player is not in the room; nothing was sent, and
// the log names the room instead of the message.
bool GameService::sendReliable(const std::string& roomId, const std::vector<std::string>& to, const std::string& message) {
    if (!backend_->send(roomId, to, message)) {
        log_.logCall("room send refused " + roomId);
        return false;
    }
    log_.logCall("room send " + message);
    return true;
}

void GameService::leaveRoom(const std::string& roomId) {
    const auto mine = backend_->rooms();
    // Leaving a room this player is not in is ignored and not logged, so calling it twice is
    // harmless.
    if (std::find(mine.begin(), mine.end(), roomId) == mine.end()) return;
    log_.logCall("room leave " + roomId);
    // A wait on this room ends without calling its callback, as the caller chose to leave. It is
    // cleared first so that events raised by leaving cannot start the game.
    if (waiting_ && waiting_->roomId == roomId) waiting_.reset();
    backend_->leaveRoom(roomId);
}

// Gives every member the same value for a key: whichever proposal reached the room first. The
// answer may therefore differ from the proposal made here, and is empty when this player is not in
// the room. As in submitScore(), the flag is checked before later() touches the service.
void GameService::agree(const std::string& roomId, const std::string& key, const std::string& proposal,
                        std::function<void(std::optional<std::string>)> done) {
    log_.logCall("room agree " + key + " " + proposal);
    auto alive = alive_;
    backend_->agree(roomId, key, proposal, [this, alive, done = std::move(done)](std::optional<std::string> v) {
        if (*alive && done) later([done, v] { done(v); });
    });
}

} // namespace plat
