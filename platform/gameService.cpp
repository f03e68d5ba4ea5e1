#include "platform/gameService.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

#include "engine/engine.h"
#include "engine/scrollView.h"
#include "platform/alerts.h"
#include "platform/callLog.h"

namespace plat {

namespace {

// A prepared statement that finalises itself.
class Stmt {
public:
    Stmt(sqlite3* db, const char* sql) {
        if (db && sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "game service: %s\n", sqlite3_errmsg(db));
            st_ = nullptr;
        }
    }
    ~Stmt() { sqlite3_finalize(st_); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    explicit operator bool() const { return st_ != nullptr; }
    Stmt& text(int i, const std::string& s) {
        sqlite3_bind_text(st_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& integer(int i, std::int64_t v) {
        sqlite3_bind_int64(st_, i, v);
        return *this;
    }
    bool step() { return st_ && sqlite3_step(st_) == SQLITE_ROW; }
    bool run() { return st_ && sqlite3_step(st_) == SQLITE_DONE; }
    std::string col(int i) const {
        auto p = sqlite3_column_text(st_, i);
        return p ? reinterpret_cast<const char*>(p) : "";
    }
    std::int64_t num(int i) const { return sqlite3_column_int64(st_, i); }

private:
    sqlite3_stmt* st_ = nullptr;
};

std::string pad2(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

} // namespace

// ---- RoomHub

std::vector<Player> RoomHub::players() const {
    std::vector<Player> out;
    for (const auto& [id, gs] : members_) out.push_back(gs->localPlayer());
    return out;
}

std::string RoomHub::enter(GameService* gs, const std::string& wanted) {
    std::string id = wanted.empty() ? "player" : wanted;
    for (int n = 2; find(id) && find(id) != gs; ++n) id = wanted + "-" + std::to_string(n);
    auto it = std::find_if(members_.begin(), members_.end(), [&](const auto& m) { return m.second == gs; });
    if (it != members_.end()) it->first = id;
    else members_.emplace_back(id, gs);
    return id;
}

void RoomHub::leave(GameService* gs) {
    std::erase_if(members_, [&](const auto& m) { return m.second == gs; });
}

GameService* RoomHub::find(const std::string& playerId) const {
    for (const auto& [id, gs] : members_)
        if (id == playerId) return gs;
    return nullptr;
}

// ---- GameService

struct GameService::Card {
    std::shared_ptr<eng::Group> group;
    float left = 0, top = 0, width = 0, height = 0, u = 0;
    float bodyTop = 0, bodyBottom = 0; // the space between the title and the close control
};

GameService::GameService(eng::Engine& engine, CallLog& log, Alerts& alerts, const Config& config,
                         std::string targetStore, std::filesystem::path dbFile, std::shared_ptr<RoomHub> hub)
    : engine_(engine), log_(log), alerts_(alerts), config_(config), store_(std::move(targetStore)),
      dbFile_(std::move(dbFile)), hub_(hub ? std::move(hub) : std::make_shared<RoomHub>()) {
    me_ = {config_.localPlayerId, config_.localPlayerName};
    me_.playerId = hub_->enter(this, me_.playerId);
    openDb();
}

GameService::~GameService() {
    *alive_ = false;
    for (const auto& r : rooms()) leaveRoom(r);
    std::erase_if(hub_->invitations_, [&](const auto& i) { return i.second.inviterId == me_.playerId; });
    hub_->leave(this);
    if (screen_) screen_->removeSelf();
    if (db_) sqlite3_close(db_);
}

void GameService::openDb() {
    if (sqlite3_open(dbFile_.string().c_str(), &db_) != SQLITE_OK) {
        std::fprintf(stderr, "game service: cannot open %s (%s); scores are kept for this run only\n",
                     dbFile_.string().c_str(), db_ ? sqlite3_errmsg(db_) : "out of memory");
        sqlite3_close(db_);
        db_ = nullptr;
        sqlite3_open(":memory:", &db_);
    }
    const char* schema =
        "PRAGMA busy_timeout=2000;"
        "CREATE TABLE IF NOT EXISTS scores(board TEXT NOT NULL, player TEXT NOT NULL, alias TEXT NOT NULL,"
        " score INTEGER NOT NULL, day TEXT NOT NULL, at INTEGER NOT NULL);"
        "CREATE INDEX IF NOT EXISTS scoresByBoard ON scores(board, day);"
        "CREATE TABLE IF NOT EXISTS achievements(player TEXT NOT NULL, id TEXT NOT NULL, at INTEGER NOT NULL,"
        " PRIMARY KEY(player, id));";
    char* err = nullptr;
    if (sqlite3_exec(db_, schema, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "game service: %s\n", err ? err : "schema failed");
        sqlite3_free(err);
    }
}

void GameService::later(std::function<void()> fn) {
    auto alive = alive_;
    engine_.appSched().after(settings_.answerMs, [alive, fn = std::move(fn)] {
        if (*alive) fn();
    });
}

std::string GameService::today() const {
    const auto d = engine_.clock().local();
    return std::to_string(d.year) + "-" + pad2(d.month) + "-" + pad2(d.day);
}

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
        loggedIn_ = !settings_.failSignIn;
        if (done) done(loggedIn_ ? std::optional<Player>(me_) : std::nullopt);
    });
}

void GameService::setLocalPlayer(const std::string& playerId, const std::string& alias) {
    me_.alias = alias;
    me_.playerId = hub_->enter(this, playerId);
}

// ---- leaderboards

void GameService::submitScore(const std::string& boardId, std::int64_t score, std::function<void(bool)> done) {
    log_.logCall("leaderboard " + boardId + " " + std::to_string(score));
    Stmt st(db_, "INSERT INTO scores(board, player, alias, score, day, at) VALUES(?, ?, ?, ?, ?, ?)");
    const bool ok = !boardId.empty() && st &&
                    st.text(1, boardId).text(2, me_.playerId).text(3, me_.alias).integer(4, score).text(5, today())
                        .integer(6, engine_.clock().epochMs())
                        .run();
    if (done) later([done, ok] { done(ok); });
}

std::vector<ScoreEntry> GameService::topScores(const std::string& boardId, TimeScope scope, int limit) const {
    const bool low = config_.isLowerBetter(boardId);
    std::string sql = low ? "SELECT player, alias, MIN(score) AS best, MIN(at) FROM scores WHERE board = ?1"
                          : "SELECT player, alias, MAX(score) AS best, MIN(at) FROM scores WHERE board = ?1";
    if (scope == TimeScope::Today) sql += " AND day = ?2";
    sql += low ? " GROUP BY player ORDER BY best ASC, MIN(at) ASC LIMIT ?3"
               : " GROUP BY player ORDER BY best DESC, MIN(at) ASC LIMIT ?3";
    Stmt st(db_, sql.c_str());
    std::vector<ScoreEntry> out;
    if (!st) return out;
    st.text(1, boardId).integer(3, limit);
    if (scope == TimeScope::Today) st.text(2, today());
    while (st.step()) out.push_back({static_cast<int>(out.size()) + 1, st.col(0), st.col(1), st.num(2)});
    return out;
}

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
                      auto keep = onClose;
                      closeScreen();
                      if (keep) keep();
                  });
    c.bodyTop = c.top + c.u * 0.15f;
    c.bodyBottom = c.top + c.height - rowH - c.u * 0.02f;
    screen_ = c.group;
    return c;
}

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
    const auto rows = topScores(boardId, scope, 100);
    const float listTop = tabY + tabH / 2 + c.u * 0.03f;
    const float listH = c.bodyBottom - listTop;
    auto view = eng::newScrollView(*c.group, engine_.appSched(),
                                   {.left = c.left + c.width * 0.05f, .top = listTop, .width = c.width * 0.9f,
                                    .height = listH, .bounce = true});
    auto& content = view->content();
    const float rowH = c.u * 0.085f, w = c.width * 0.9f;
    if (rows.empty()) {
        ui::newLabel(content, "No scores yet", w / 2, rowH, c.u / 24, ui::kSubtle);
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        const float y = rowH * (static_cast<float>(i) + 0.5f);
        if (i % 2 == 0) {
            auto band = eng::newRect(content, w / 2, y, w, rowH);
            band->fill = {0.96f, 0.97f, 0.98f, 1};
        }
        const bool mine = rows[i].playerId == me_.playerId;
        auto rank = eng::newText(content, {.text = std::to_string(rows[i].rank), .font = ui::kFont, .size = c.u / 24,
                                           .x = w * 0.08f, .y = y, .align = eng::Align::Center});
        rank->fill = ui::kSubtle;
        auto name = eng::newText(content, {.text = rows[i].alias, .font = ui::kFont, .size = c.u / 24, .x = w * 0.18f,
                                           .y = y, .align = eng::Align::Left});
        name->anchorX = 0;
        name->fill = mine ? ui::kAction : ui::kInk;
        auto score = eng::newText(content, {.text = std::to_string(rows[i].score), .font = ui::kFont,
                                            .size = c.u / 24, .x = w * 0.95f, .y = y, .align = eng::Align::Right});
        score->anchorX = 1;
        score->fill = ui::kInk;
    }
    view->setScrollHeight(rowH * static_cast<float>(rows.size()));
}

// ---- achievements

void GameService::unlockAchievement(const std::string& id, std::function<void(bool)> done) {
    log_.logCall("achievement " + id);
    // Decided when the answer comes, so a test can switch failures on between the call and it.
    later([this, id, done = std::move(done)] {
        bool ok = !settings_.failAchievements && !id.empty();
        if (ok) {
            Stmt st(db_, "INSERT OR IGNORE INTO achievements(player, id, at) VALUES(?, ?, ?)");
            ok = st && st.text(1, me_.playerId).text(2, id).integer(3, engine_.clock().epochMs()).run();
        }
        if (done) done(ok);
    });
}

bool GameService::isUnlocked(const std::string& id) const {
    Stmt st(db_, "SELECT 1 FROM achievements WHERE player = ? AND id = ?");
    if (!st) return false;
    st.text(1, me_.playerId).text(2, id);
    return st.step();
}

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
                     if (*alive && i == 1) log_.logCall("review rated");
                 });
}

void GameService::rateApp() {
    log_.logCall("rate app");
    const std::string link = store_ == "google"   ? config_.rateLinkGoogle
                             : store_ == "amazon" ? config_.rateLinkAmazon
                                                  : config_.rateLinkApple;
    alerts_.show("Rate Quillora", "If you enjoy Quillora, would you take a moment to rate it?",
                 {"Rate Now", "Remind Me Later", "No, Thanks"}, [this, alive = alive_, link](int i) {
                     if (*alive && i == 1) log_.logCall("url " + link);
                 });
}

// ---- rooms

std::vector<std::string> GameService::rooms() const {
    std::vector<std::string> out;
    for (const auto& [id, r] : hub_->rooms_)
        if (std::find(r.members.begin(), r.members.end(), me_.playerId) != r.members.end()) out.push_back(id);
    return out;
}

std::vector<std::string> GameService::participantsFor(const std::string& roomId) const {
    std::vector<std::string> out;
    auto it = hub_->rooms_.find(roomId);
    if (it == hub_->rooms_.end()) return out;
    for (const auto& m : it->second.members)
        if (m != me_.playerId) out.push_back(m);
    if (std::find(it->second.members.begin(), it->second.members.end(), me_.playerId) != it->second.members.end())
        out.push_back(me_.playerId);
    return out;
}

void GameService::roomEvent(const RoomEvent& e) {
    later([this, e] {
        if (roomListener_) {
            auto l = roomListener_;
            l(e);
        }
        tryStartWaiting();
    });
}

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

void GameService::selectPlayers(int minPlayers, int maxPlayers, std::function<void(std::vector<std::string>)> done) {
    log_.logCall("select players");
    auto alive = alive_;
    auto cb = std::make_shared<std::function<void(std::vector<std::string>)>>(std::move(done));
    auto c = openCard("Invite a Player", 0.6f, "Cancel", [cb] {
        if (*cb) (*cb)({});
    });
    (void)minPlayers;
    (void)maxPlayers; // one pick completes the choice: the game's matches are for two
    std::vector<Player> others;
    for (const auto& p : hub_->players())
        if (p.playerId != me_.playerId) others.push_back(p);
    std::vector<std::string> labels;
    for (const auto& p : others) labels.push_back(p.alias);
    addPickRows(c, labels, "No players nearby", [this, alive, cb, others](size_t i) {
        if (!*alive) return;
        closeScreen();
        if (*cb) (*cb)({others[i].playerId});
    });
}

void GameService::createRoom(const std::vector<std::string>& invitees, int autoMatchMin, int autoMatchMax) {
    log_.logCall("room create");
    (void)autoMatchMin;
    auto& hub = *hub_;
    // Automatic matching fills a seat another player left open before opening a new room.
    if (invitees.empty() && autoMatchMax > 0) {
        for (auto& [id, r] : hub.rooms_) {
            if (r.autoMatch <= 0 || r.members.empty() ||
                std::find(r.members.begin(), r.members.end(), me_.playerId) != r.members.end())
                continue;
            --r.autoMatch;
            r.members.push_back(me_.playerId);
            const std::string roomId = id;
            for (const auto& m : r.members)
                if (m != me_.playerId)
                    if (auto* gs = hub.find(m)) gs->roomEvent({"peerJoined", false, roomId, gs->participantsFor(roomId)});
            roomEvent({"createRoom", false, roomId, participantsFor(roomId)});
            return;
        }
    }
    RoomHub::Room r;
    r.id = "room-" + std::to_string(hub.nextRoom_++);
    r.members = {me_.playerId};
    r.autoMatch = std::max(0, autoMatchMax);
    for (const auto& who : invitees) {
        if (who == me_.playerId) continue;
        r.invited.push_back(who);
        if (auto* gs = hub.find(who)) {
            Invitation inv{"inv-" + std::to_string(hub.nextInvitation_++), r.id, me_.playerId, me_.alias};
            hub.invitations_[inv.invitationId] = inv;
            gs->invited(inv);
        }
    }
    // With nobody invited and no seat for matching, the room has no one to wait for.
    if (r.invited.empty() && r.autoMatch == 0) r.autoMatch = invitees.empty() ? 1 : 0;
    const std::string roomId = r.id;
    const bool nobody = r.invited.empty() && r.autoMatch == 0;
    hub.rooms_[roomId] = std::move(r);
    if (nobody) {
        hub.rooms_.erase(roomId);
        roomEvent({"createRoom", true, "", {}});
        return;
    }
    roomEvent({"createRoom", false, roomId, participantsFor(roomId)});
}

std::vector<Invitation> GameService::invitations() const {
    std::vector<Invitation> out;
    for (const auto& [id, inv] : hub_->invitations_) {
        auto r = hub_->rooms_.find(inv.roomId);
        if (r == hub_->rooms_.end()) continue;
        if (std::find(r->second.invited.begin(), r->second.invited.end(), me_.playerId) != r->second.invited.end())
            out.push_back(inv);
    }
    return out;
}

void GameService::showInvitations(std::function<void(std::optional<Invitation>)> done) {
    log_.logCall("show invitations");
    auto alive = alive_;
    auto cb = std::make_shared<std::function<void(std::optional<Invitation>)>>(std::move(done));
    auto c = openCard("Invitations", 0.6f, "Close", [cb] {
        if (*cb) (*cb)(std::nullopt);
    });
    const auto list = invitations();
    std::vector<std::string> labels;
    for (const auto& inv : list) labels.push_back("From " + inv.inviterName);
    addPickRows(c, labels, "No invitations", [this, alive, cb, list](size_t i) {
        if (!*alive) return;
        closeScreen();
        if (*cb) (*cb)(list[i]);
    });
}

void GameService::joinRoom(const std::string& roomId) {
    log_.logCall("room join " + roomId);
    auto& hub = *hub_;
    auto it = hub.rooms_.find(roomId);
    bool ok = it != hub.rooms_.end();
    if (ok) {
        auto& r = it->second;
        const bool member = std::find(r.members.begin(), r.members.end(), me_.playerId) != r.members.end();
        auto inv = std::find(r.invited.begin(), r.invited.end(), me_.playerId);
        if (member) {
            // already in: answer as a join
        } else if (inv != r.invited.end()) {
            r.invited.erase(inv);
            r.members.push_back(me_.playerId);
        } else if (r.autoMatch > 0) {
            --r.autoMatch;
            r.members.push_back(me_.playerId);
        } else {
            ok = false; // full, or not invited
        }
        if (ok && !member)
            for (const auto& m : r.members)
                if (m != me_.playerId)
                    if (auto* gs = hub.find(m)) gs->roomEvent({"peerJoined", false, roomId, gs->participantsFor(roomId)});
    }
    // A used invitation drops out of invitations() with the seat it stood for.
    roomEvent({"joinRoom", !ok, ok ? roomId : "", ok ? participantsFor(roomId) : std::vector<std::string>{}});
}

void GameService::showWaitingRoom(const std::string& roomId, int minPlayers,
                                  std::function<void(const WaitingRoomEvent&)> done) {
    log_.logCall("waiting room " + roomId);
    auto alive = alive_;
    auto c = openCard("Waiting for Players", 0.45f, "Cancel", [this, alive, roomId] {
        if (!*alive || !waiting_) return;
        auto w = std::move(*waiting_);
        waiting_.reset();
        if (w.done) w.done({"cancelled", roomId, {}});
    });
    ui::newLabel(*c.group, "Your game starts as soon as your opponent joins.", c.left + c.width / 2,
                 c.bodyTop + c.u * 0.1f, c.u / 26, ui::kSubtle, c.width * 0.8f);
    waiting_ = Waiting{roomId, std::max(1, minPlayers), std::move(done)};
    later([this] { tryStartWaiting(); });
}

void GameService::tryStartWaiting() {
    if (!waiting_) return;
    auto parts = participantsFor(waiting_->roomId);
    const int others = parts.empty() ? 0 : static_cast<int>(parts.size()) - 1;
    if (others < waiting_->minPlayers) return;
    auto w = std::move(*waiting_);
    waiting_.reset();
    closeScreen();
    if (w.done) w.done({"start", w.roomId, parts});
}

bool GameService::sendReliable(const std::string& roomId, const std::vector<std::string>& to, const std::string& message) {
    auto it = hub_->rooms_.find(roomId);
    const auto& members = it == hub_->rooms_.end() ? std::vector<std::string>{} : it->second.members;
    if (std::find(members.begin(), members.end(), me_.playerId) == members.end()) {
        log_.logCall("room send refused " + roomId);
        return false;
    }
    log_.logCall("room send " + message);
    for (const auto& id : to) {
        if (id == me_.playerId || std::find(members.begin(), members.end(), id) == members.end()) continue;
        if (auto* gs = hub_->find(id)) gs->receive({roomId, me_.playerId, message});
    }
    return true;
}

void GameService::leaveRoom(const std::string& roomId) {
    auto it = hub_->rooms_.find(roomId);
    if (it == hub_->rooms_.end()) return;
    auto& members = it->second.members;
    if (std::find(members.begin(), members.end(), me_.playerId) == members.end()) return;
    log_.logCall("room leave " + roomId);
    std::erase(members, me_.playerId);
    for (const auto& m : members)
        if (auto* gs = hub_->find(m)) gs->roomEvent({"peerLeft", false, roomId, gs->participantsFor(roomId)});
    if (members.empty()) {
        std::erase_if(hub_->invitations_, [&](const auto& i) { return i.second.roomId == roomId; });
        hub_->rooms_.erase(it);
    }
    if (waiting_ && waiting_->roomId == roomId) waiting_.reset();
    roomEvent({"leftRoom", false, roomId, {}});
}

} // namespace plat
