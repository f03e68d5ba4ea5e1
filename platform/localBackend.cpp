/*
 * Keeps leaderboards in SQLite and plays rooms, invitations and messages between the backends of
 * one process by calling their event sinks directly. The shared state is the hub: it ties player
 * ids to backends and holds the rooms and invitations, so what one backend changes the others see
 * on their next call. enter() comes first, because the id it settles is the key for seats,
 * messages and score rows. Room answers and peer events are raised inside the call that causes
 * them. A score goes in through one transaction that inserts and then folds; topScores() groups
 * what is left by player.
 */
#include "platform/localBackend.h"

#include <algorithm>
#include <vector>

#include "platform/sqliteStmt.h"

namespace plat {

// ---- RoomHub

std::vector<Player> RoomHub::players() const {
    // The order is that of joining the hub: enter() appends a newcomer and renames a backend it
    // already holds in place.
    std::vector<Player> out;
    for (const auto& [id, b] : members_) out.push_back(b->me());
    return out;
}

// Gives the backend an id that no other member holds and returns it, since it can differ from the
// wanted one. The entry is looked up by backend, so entering again replaces the id and never adds
// a second entry.
std::string RoomHub::enter(LocalBackend* b, const std::string& wanted) {
    std::string id = wanted.empty() ? "player" : wanted;
    // A taken id gets the first free suffix from 2 on: with "ann" and "ann-2" held by others, a
    // third "ann" becomes "ann-3". Finding this same backend ends the search, so entering again
    // under one's own id keeps it.
    for (int n = 2; find(id) && find(id) != b; ++n) id = wanted + "-" + std::to_string(n);
    auto it = std::find_if(members_.begin(), members_.end(), [&](const auto& m) { return m.second == b; });
    if (it != members_.end()) it->first = id;
    else members_.emplace_back(id, b);
    return id;
}

// Removes by backend, whatever id it was given; a backend that is not a member changes nothing.
void RoomHub::leave(LocalBackend* b) {
    std::erase_if(members_, [&](const auto& m) { return m.second == b; });
}

// Null means nobody in the hub has the id. Rooms store ids, not backends, so a member or invitee
// can be absent here, and callers skip the event for that one.
LocalBackend* RoomHub::find(const std::string& playerId) const {
    for (const auto& [id, b] : members_)
        if (id == playerId) return b;
    return nullptr;
}

// ---- LocalBackend

LocalBackend::LocalBackend(BackendEvents& events, std::shared_ptr<RoomHub> hub, sqlite3* db,
                           std::function<std::int64_t()> epochMs)
    : events_(events), hub_(hub ? std::move(hub) : std::make_shared<RoomHub>()), db_(db), epochMs_(std::move(epochMs)) {}

// The order matters: the rooms are left while the hub still knows this backend, and the hub
// forgets the pointer last, after which find() no longer leads to this object. Each leaveRoom()
// raises "leftRoom" on events_, so the event sink has to outlive the backend.
LocalBackend::~LocalBackend() {
    // rooms() returns a list of its own, so leaveRoom() can erase rooms from the hub during the
    // loop.
    for (const auto& r : rooms()) leaveRoom(r);
    // leaveRoom() drops invitations only along with an emptied room. Where other members stay,
    // those this player sent are removed here.
    std::erase_if(hub_->invitations_, [&](const auto& i) { return i.second.inviterId == me_.playerId; });
    hub_->leave(this);
}

// The hub may alter the wanted id. me_ keeps the one in use, which the membership tests and the
// score rows rely on.
std::string LocalBackend::enter(const Player& wanted) {
    me_.alias = wanted.alias;
    me_.playerId = hub_->enter(this, wanted.playerId);
    return me_.playerId;
}

namespace {

// A null database counts as a failure, so without one submitScore() stops at its BEGIN and reports
// false.
bool exec(sqlite3* db, const char* sql) { return db && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// Folds the player's rows of each day on the board into one: the day's best score with the alias it
// was made under, at the time of the day's first game. That is all the boards read (a player's best
// of all time or of a day, ties to whoever played first), so they show what they did.
bool foldScores(sqlite3* db, const std::string& boardId, const std::string& playerId, bool lowerBetter) {
    // One score row held in memory; id is the rowid, by which the surviving row of a day is
    // updated and spared from the delete.
    struct Row {
        std::int64_t id = 0, score = 0, at = 0;
        std::string alias, day;
    };
    std::vector<Row> rows;
    {
        // The order puts a day's rows next to each other with its first game in front, which the
        // grouping below depends on. The enclosing block ends the statement before the writes
        // start.
        Stmt st(db, "SELECT rowid, alias, score, day, at FROM scores WHERE board = ? AND player = ? ORDER BY day, at, rowid");
        if (!st) return false;
        st.text(1, boardId).text(2, playerId);
        while (st.step()) rows.push_back({st.num(0), st.num(2), st.num(4), st.col(1), st.col(3)});
    }
    // Each pass handles one day, the rows from first up to but not including end. With higher
    // better and scores 50, 80, 80 at times 1, 2, 3, the row of time 1 stays, takes score 80 and
    // the alias of time 2, and keeps time 1.
    for (std::size_t first = 0, end = 0; first < rows.size(); first = end) {
        end = first;
        Row best = rows[first];
        while (end < rows.size() && rows[end].day == rows[first].day) {
            const Row& r = rows[end++];
            // The comparison is strict, so among equal scores the earliest row, and its alias,
            // wins.
            if (lowerBetter ? r.score < best.score : r.score > best.score) best = r;
        }
        // A day with one row is folded already, so earlier days cost no writes on later submits.
        if (end - first == 1) continue;
        // A failure here can leave a day half folded; returning false makes submitScore() roll the
        // whole transaction back.
        Stmt keep(db, "UPDATE scores SET score = ?, alias = ?, at = ? WHERE rowid = ?");
        Stmt drop(db, "DELETE FROM scores WHERE board = ? AND player = ? AND day = ? AND rowid != ?");
        if (!keep || !drop ||
            !keep.integer(1, best.score).text(2, best.alias).integer(3, rows[first].at).integer(4, rows[first].id).run() ||
            !drop.text(1, boardId).text(2, playerId).text(3, rows[first].day).integer(4, rows[first].id).run())
            return false;
    }
    return true;
}

} // namespace

// Calls done, if there is one, once and before returning. An empty board id or a failed BEGIN
// reports false with nothing written.
void LocalBackend::submitScore(const std::string& boardId, std::int64_t score, const std::string& day, bool lowerBetter,
                               std::function<void(bool)> done) {
    // One row a player and a day on each board, not one a game: the game's row goes in and the
    // day's rows fold into one (an earlier version's rows of other days with them).
    bool ok = !boardId.empty() && exec(db_, "BEGIN IMMEDIATE");
    // BEGIN IMMEDIATE holds the write lock from here on, so no other connection can write between
    // the insert and the fold.
    if (ok) {
        Stmt st(db_, "INSERT INTO scores(board, player, alias, score, day, at) VALUES(?, ?, ?, ?, ?, ?)");
        ok = st && st.text(1, boardId).text(2, me_.playerId).text(3, me_.alias).integer(4, score).text(5, day)
                       .integer(6, epochMs_())
                       .run();
        // The new row has to be in the table first: the fold finds the day's best by reading the
        // table.
        ok = ok && foldScores(db_, boardId, me_.playerId, lowerBetter);
        // Closes the transaction either way. The final "&& ok" keeps a successful ROLLBACK from
        // reading as success, and a COMMIT that fails turns the result to false.
        ok = exec(db_, ok ? "COMMIT" : "ROLLBACK") && ok;
    }
    if (done) done(ok);
}

void LocalBackend::topScores(const std::string& boardId, const std::string& day, bool low, int limit,
                             std::function<void(std::vector<ScoreEntry>)> done) {
    // MIN(at) is the player's earliest time among the rows counted, not the time of the best
    // score; the ORDER BY uses it to put whoever played first ahead on a tie.
    std::string sql = low ? "SELECT player, alias, MIN(score) AS best, MIN(at) FROM scores WHERE board = ?1"
                          : "SELECT player, alias, MAX(score) AS best, MIN(at) FROM scores WHERE board = ?1";
    // The parameters are numbered, so the limit stays ?3 whether or not the day's ?2 is in the
    // text. The day is bound only when its condition was added.
    if (!day.empty()) sql += " AND day = ?2";
    sql += low ? " GROUP BY player ORDER BY best ASC, MIN(at) ASC LIMIT ?3"
               : " GROUP BY player ORDER BY best DESC, MIN(at) ASC LIMIT ?3";
    Stmt st(db_, sql.c_str());
    std::vector<ScoreEntry> out;
    // If the statement could not be prepared, done still gets an answer, an empty list. Ranks are
    // positions from 1, so equal scores get different ranks.
    if (st) {
        st.text(1, boardId).integer(3, limit);
        if (!day.empty()) st.text(2, day);
        while (st.step()) out.push_back({static_cast<int>(out.size()) + 1, st.col(0), st.col(1), st.num(2)});
    }
    done(std::move(out));
}

void LocalBackend::players(std::function<void(std::vector<Player>)> done) { done(hub_->players()); }

std::vector<std::string> LocalBackend::rooms() const {
    std::vector<std::string> out;
    for (const auto& [id, r] : hub_->rooms_)
        if (std::find(r.members.begin(), r.members.end(), me_.playerId) != r.members.end()) out.push_back(id);
    return out;
}

// The others come first in seating order and this player last: in a room seated a, b, the list is
// {b, a} for a and {a, b} for b. An unknown room gives an empty list.
std::vector<std::string> LocalBackend::participants(const std::string& roomId) const {
    std::vector<std::string> out;
    auto it = hub_->rooms_.find(roomId);
    if (it == hub_->rooms_.end()) return out;
    for (const auto& m : it->second.members)
        if (m != me_.playerId) out.push_back(m);
    if (std::find(it->second.members.begin(), it->second.members.end(), me_.playerId) != it->second.members.end())
        out.push_back(me_.playerId);
    return out;
}

// Answers with one "createRoom" event. It is an error when the invitees named only this player and
// no seat for matching was asked for.
void LocalBackend::createRoom(const std::vector<std::string>& invitees, int autoMatchMax) {
    auto& hub = *hub_;
    // Automatic matching fills a seat another player left open before opening a new room.
    if (invitees.empty() && autoMatchMax > 0) {
        for (auto& [id, r] : hub.rooms_) {
            // Passes over rooms without an open seat, rooms nobody is in and rooms this player
            // sits in already; the first one left is taken.
            if (r.autoMatch <= 0 || r.members.empty() ||
                std::find(r.members.begin(), r.members.end(), me_.playerId) != r.members.end())
                continue;
            // The seat is filled before any event goes out, so the participants in the peers'
            // events already include the newcomer.
            --r.autoMatch;
            r.members.push_back(me_.playerId);
            const std::string roomId = id;
            for (const auto& m : r.members)
                if (m != me_.playerId)
                    if (auto* b = hub.find(m)) b->events_.backendRoomEvent({"peerJoined", false, roomId, b->participants(roomId)});
            events_.backendRoomEvent({"createRoom", false, roomId, participants(roomId)});
            return;
        }
    }
    RoomHub::Room r;
    r.id = "room-" + std::to_string(hub.nextRoom_++);
    r.members = {me_.playerId};
    r.autoMatch = std::max(0, autoMatchMax);
    // An invitee is noted on the room even when absent from the hub, so a player who enters later
    // under that id can still join. The invitation record and its event are made only for those
    // present now.
    for (const auto& who : invitees) {
        if (who == me_.playerId) continue;
        r.invited.push_back(who);
        if (auto* b = hub.find(who)) {
            Invitation inv{"inv-" + std::to_string(hub.nextInvitation_++), r.id, me_.playerId, me_.alias};
            hub.invitations_[inv.invitationId] = inv;
            b->events_.backendInvitation(inv);
        }
    }
    // With nobody invited and no seat for matching, the room has no one to wait for.
    if (r.invited.empty() && r.autoMatch == 0) r.autoMatch = invitees.empty() ? 1 : 0;
    // Both values are taken before the room is moved into the hub, as r must not be read after
    // that.
    const std::string roomId = r.id;
    const bool nobody = r.invited.empty() && r.autoMatch == 0;
    hub.rooms_[roomId] = std::move(r);
    if (nobody) {
        hub.rooms_.erase(roomId);
        events_.backendRoomEvent({"createRoom", true, "", {}});
        return;
    }
    events_.backendRoomEvent({"createRoom", false, roomId, participants(roomId)});
}

// Records are filtered here rather than deleted on use: one shows only while its room stands and
// still lists this player as invited.
std::vector<Invitation> LocalBackend::invitations() const {
    std::vector<Invitation> out;
    for (const auto& [id, inv] : hub_->invitations_) {
        auto r = hub_->rooms_.find(inv.roomId);
        if (r == hub_->rooms_.end()) continue;
        if (std::find(r->second.invited.begin(), r->second.invited.end(), me_.playerId) != r->second.invited.end())
            out.push_back(inv);
    }
    return out;
}

// Tried in order: already a member, invited, open seat. An invited player uses up the invitation
// and leaves autoMatch alone, so the open seats stay for matching. Joining again succeeds without
// telling the peers.
void LocalBackend::joinRoom(const std::string& roomId) {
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
                    if (auto* b = hub.find(m)) b->events_.backendRoomEvent({"peerJoined", false, roomId, b->participants(roomId)});
    }
    // A used invitation drops out of invitations() with the seat it stood for.
    events_.backendRoomEvent({"joinRoom", !ok, ok ? roomId : "", ok ? participants(roomId) : std::vector<std::string>{}});
}

// False means the sender is not in the room. Recipients who are not members or not in the hub are
// skipped and the result stays true. The recipient handles the message before this returns.
bool LocalBackend::send(const std::string& roomId, const std::vector<std::string>& to, const std::string& message) {
    auto it = hub_->rooms_.find(roomId);
    // The two branches make this a copy, which the reference keeps alive, so a recipient who
    // changes the room while handling the message does not alter the list tested here.
    const auto& members = it == hub_->rooms_.end() ? std::vector<std::string>{} : it->second.members;
    if (std::find(members.begin(), members.end(), me_.playerId) == members.end()) return false;
    for (const auto& id : to) {
        if (id == me_.playerId || std::find(members.begin(), members.end(), id) == members.end()) continue;
        if (auto* b = hub_->find(id)) b->events_.backendMessage({roomId, me_.playerId, message});
    }
    return true;
}

// An unknown room, or one this player is not in, raises no event. The freed seat is not added to
// autoMatch, so matching does not offer it again.
void LocalBackend::leaveRoom(const std::string& roomId) {
    auto it = hub_->rooms_.find(roomId);
    if (it == hub_->rooms_.end()) return;
    auto& members = it->second.members;
    if (std::find(members.begin(), members.end(), me_.playerId) == members.end()) return;
    // The seat goes before the events, so the participants the peers receive no longer include
    // this player.
    std::erase(members, me_.playerId);
    for (const auto& m : members)
        if (auto* b = hub_->find(m)) b->events_.backendRoomEvent({"peerLeft", false, roomId, b->participants(roomId)});
    // The last one out takes the room's invitations and its agreed values along.
    if (members.empty()) {
        std::erase_if(hub_->invitations_, [&](const auto& i) { return i.second.roomId == roomId; });
        hub_->rooms_.erase(it);
    }
    events_.backendRoomEvent({"leftRoom", false, roomId, {}});
}

void LocalBackend::agree(const std::string& roomId, const std::string& key, const std::string& proposal,
                         std::function<void(std::optional<std::string>)> done) {
    auto it = hub_->rooms_.find(roomId);
    if (it == hub_->rooms_.end() ||
        std::find(it->second.members.begin(), it->second.members.end(), me_.playerId) == it->second.members.end()) {
        done(std::nullopt);
        return;
    }
    // try_emplace leaves an existing entry alone and returns it, so the first proposal stands:
    // after "red" for a key, a member proposing "blue" gets "red" too.
    done(it->second.agreed.try_emplace(key, proposal).first->second);
}

} // namespace plat
