#pragma once
// Where the game service keeps what players share: who is present, leaderboards, invitations,
// rooms and their messages. GameService draws every screen and keeps the answers' timing; a
// backend only stores and fetches. Two exist: the local one (RoomHub, SQLite, this process) and
// Redis (every game pointed at one server). Answers come through callbacks or the events below,
// always on the engine's thread, never inside the call that asked for them unless documented.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/gameService.h"

namespace plat {

// What a backend tells the service of its own accord.
class BackendEvents {
public:
    virtual ~BackendEvents() = default;
    virtual void backendRoomEvent(const RoomEvent& e) = 0;
    virtual void backendMessage(const RoomMessage& m) = 0;
    virtual void backendInvitation(const Invitation& inv) = 0;
    virtual void backendOnline(bool online) = 0;
};

class GameBackend {
public:
    virtual ~GameBackend() = default;
    virtual bool isOnline() const = 0;
    // Takes on `wanted` as this player; the id actually used (the local hub keeps ids unique).
    virtual std::string enter(const Player& wanted) = 0;

    // Keeps the player's best (highest, or lowest when `lowerBetter`) under the board, for all
    // time and for `day`.
    virtual void submitScore(const std::string& boardId, std::int64_t score, const std::string& day, bool lowerBetter,
                             std::function<void(bool ok)> done) = 0;
    // Best first; `day` empty for all time. An empty list when offline.
    virtual void topScores(const std::string& boardId, const std::string& day, bool lowerBetter, int limit,
                           std::function<void(std::vector<ScoreEntry>)> done) = 0;

    // The players present, this one included.
    virtual void players(std::function<void(std::vector<Player>)> done) = 0;
    // Answers through backendRoomEvent("createRoom").
    virtual void createRoom(const std::vector<std::string>& invitees, int autoMatchMax) = 0;
    // The invitations known now (the Redis backend refreshes them on its timer).
    virtual std::vector<Invitation> invitations() const = 0;
    // The invitations still open, checked against their rooms.
    virtual void freshInvitations(std::function<void(std::vector<Invitation>)> done) = 0;
    // Answers through backendRoomEvent("joinRoom").
    virtual void joinRoom(const std::string& roomId) = 0;
    // The room's members as known now: the others first, this player last; empty when not in it.
    virtual std::vector<std::string> participants(const std::string& roomId) const = 0;
    virtual std::vector<std::string> rooms() const = 0;
    // False (nothing sent) when this player is not in the room.
    virtual bool send(const std::string& roomId, const std::vector<std::string>& to, const std::string& message) = 0;
    virtual void leaveRoom(const std::string& roomId) = 0;
    // One value every member of a room reads alike: the first proposal made for `key` in the room
    // wins and `done` gets it (short lower-case words both); nullopt when this player is not in the
    // room. On a shared service the proposal waits, like a message, for a stalled server.
    virtual void agree(const std::string& roomId, const std::string& key, const std::string& proposal,
                       std::function<void(std::optional<std::string>)> done) = 0;
    // Waits (real time, at most `maxMs`) for the answers outstanding; for callers that need one now.
    virtual void settle(double maxMs) { (void)maxMs; }
};

// Checks on what comes back from a store others write to.
// 1-64 of letters, digits, '-' and '_'.
bool isValidPlayerId(const std::string& id);
// 1-40 bytes of valid UTF-8 with no control characters.
bool isValidDisplayName(const std::string& name);

} // namespace plat
