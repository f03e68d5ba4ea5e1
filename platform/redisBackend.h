#pragma once
// The game service's backend on a Redis server that every game pointed at it shares. All keys live
// under "<prefix>:"; the keys of one room carry the room id as a hash tag ("{r-...}"), so on a Redis
// Cluster they stay on one shard and the room's scripts run there.
//
//   <p>:players                    set of player ids seen present
//   <p>:online:<id>                the player's display name, expiring (presence)
//   <p>:names                      hash id -> display name, for the boards
//   <p>:lb:<board>:all             sorted set id -> best score, all time
//   <p>:lb:<board>:day:<date>      sorted set id -> best score of that day (expires)
//   <p>:invites:<id>               hash invitation id -> {"room","from","name"} (JSON)
//   <p>:room:{<room>}              hash host, invited, guest, open
//   <p>:room:{<room>}:members      set of the ids in the room
//   <p>:room:{<room>}:msgs         stream of from, to, body: the room's messages in order
//   <p>:automatch                  list of rooms with a seat open to automatic matching
//
// Everything read back is checked before use: a malformed or hostile value is dropped and logged.
// Nothing here blocks a frame in a window: the socket is polled on the engine's frame step. Headless,
// where the clock is virtual, each frame waits (briefly, in real time) for the answers outstanding,
// so a script sees the same outcome on every run.
#include <map>
#include <memory>
#include <set>

#include "engine/scheduler.h"
#include "platform/gameBackend.h"
#include "platform/redisLink.h"

namespace eng {
class Engine;
}

namespace plat {

class KeyValueStore;

// This data folder's player on a shared service: made once (a random id, a name from it) and kept in
// the record "servicePlayer"; made again when that record is missing or damaged.
Player serviceIdentity(KeyValueStore* records);

class RedisBackend : public GameBackend {
public:
    RedisBackend(eng::Engine& engine, BackendEvents& events, const ServiceSettings& settings);
    ~RedisBackend() override;

    bool isOnline() const override { return link_.isOnline(); }
    std::string enter(const Player& wanted) override;
    void submitScore(const std::string& boardId, std::int64_t score, const std::string& day, bool lowerBetter,
                     std::function<void(bool)> done) override;
    void topScores(const std::string& boardId, const std::string& day, bool lowerBetter, int limit,
                   std::function<void(std::vector<ScoreEntry>)> done) override;
    void players(std::function<void(std::vector<Player>)> done) override;
    void createRoom(const std::vector<std::string>& invitees, int autoMatchMax) override;
    std::vector<Invitation> invitations() const override { return invites_; }
    void freshInvitations(std::function<void(std::vector<Invitation>)> done) override;
    void joinRoom(const std::string& roomId) override;
    std::vector<std::string> participants(const std::string& roomId) const override;
    std::vector<std::string> rooms() const override;
    bool send(const std::string& roomId, const std::vector<std::string>& to, const std::string& message) override;
    void leaveRoom(const std::string& roomId) override;
    void settle(double maxMs) override;

private:
    struct Room {
        std::string id, host, guest;
        std::vector<std::string> members;
        std::string lastId = "0-0"; // the last message id read: a reader starts from the room's first
        bool reading = false;
    };
    void frame();
    void onlineChanged(bool online);
    void announce();
    void pollInvitations(std::function<void(std::vector<Invitation>)> then = {});
    void pollRoom(const std::string& roomId);
    void checkPeers();
    void readMessages(Room& r, const RedisValue& entries);
    void membersChanged(Room& r, std::vector<std::string> now);
    void roomGone(const std::string& roomId);
    std::vector<Invitation> parseInvitations(const RedisValue& v);
    void opened(Room r, const std::string& answer);
    std::string key(const std::string& rest) const { return prefix_ + ":" + rest; }
    std::string roomKey(const std::string& roomId) const { return prefix_ + ":room:{" + roomId + "}"; }
    void drop(const std::string& what);

    eng::Engine& engine_;
    BackendEvents& events_;
    ServiceSettings settings_;
    std::string prefix_;
    RedisLink link_;
    Player me_;
    bool headless_;
    double nextPresenceMs_ = 0, nextInvitesMs_ = 0, nextRoomsMs_ = 0, nextPeersMs_ = 0;
    std::map<std::string, Room> rooms_;
    std::vector<Invitation> invites_;
    std::set<std::string> seenInvites_;
    eng::Handle frame_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace plat
