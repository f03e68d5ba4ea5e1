#pragma once
// The game service's local backend: leaderboards in the data folder's SQLite file, and players,
// rooms and invitations of the game instances of one process that share a RoomHub.
#include <memory>

#include "platform/gameBackend.h"

struct sqlite3;

namespace plat {

class LocalBackend : public GameBackend {
public:
    // `db` (owned by the service) holds the scores; it outlives the backend.
    LocalBackend(BackendEvents& events, std::shared_ptr<RoomHub> hub, sqlite3* db, std::function<std::int64_t()> epochMs);
    ~LocalBackend() override;

    const Player& me() const { return me_; }

    bool isOnline() const override { return true; }
    std::string enter(const Player& wanted) override;
    void submitScore(const std::string& boardId, std::int64_t score, const std::string& day, bool lowerBetter,
                     std::function<void(bool)> done) override;
    // Answers inside the call.
    void topScores(const std::string& boardId, const std::string& day, bool lowerBetter, int limit,
                   std::function<void(std::vector<ScoreEntry>)> done) override;
    // Answers inside the call.
    void players(std::function<void(std::vector<Player>)> done) override;
    void createRoom(const std::vector<std::string>& invitees, int autoMatchMax) override;
    std::vector<Invitation> invitations() const override;
    // Answers inside the call.
    void freshInvitations(std::function<void(std::vector<Invitation>)> done) override { done(invitations()); }
    void joinRoom(const std::string& roomId) override;
    std::vector<std::string> participants(const std::string& roomId) const override;
    std::vector<std::string> rooms() const override;
    bool send(const std::string& roomId, const std::vector<std::string>& to, const std::string& message) override;
    void leaveRoom(const std::string& roomId) override;
    // Answers inside the call.
    void agree(const std::string& roomId, const std::string& key, const std::string& proposal,
               std::function<void(std::optional<std::string>)> done) override;

private:
    BackendEvents& events_;
    std::shared_ptr<RoomHub> hub_;
    sqlite3* db_;
    std::function<std::int64_t()> epochMs_;
    Player me_;
};

} // namespace plat
