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
//   <p>:invites:<id>               hash invitation id -> {"room","from","name"} (JSON), at most
//                                  kMaxInvitations; one holding more is a flood and is cleared whole
//   <p>:room:{<room>}              hash host, invited, guest, open; "sent:<id>", the last message
//                                  number each member wrote; "agreed:<key>", the room's agreed values
//   <p>:room:{<room>}:members      set of the ids in the room
//   <p>:room:{<room>}:msgs         stream of from, to, body, n: the room's messages in order
//   <p>:room:{<room>}:events       stream of joined / left: who came and went, to wake the readers
//   <p>:automatch                  list of rooms with a seat open to automatic matching
//
// Everything read back is checked before use: a malformed or hostile value is dropped and logged.
// Nothing here blocks a frame in a window: the sockets are polled on the engine's frame step. A
// room's messages are pushed, not polled: while the player is in a room a second connection waits
// in a blocking read on the room's two streams, which the server answers the moment one grows.
// Headless, where the clock is virtual, each frame waits (briefly, in real time) for the answers
// outstanding, so a script sees the same outcome on every run.
//
// A stall or a drop of the connection loses nothing of a room: messages, leaves and agreements
// wait in order in an outbox until the server has taken them (a message twice is written once,
// by its number), the reader starts again from the last message it read, and the room is looked
// at again once the server answers; only a room found gone then is given up.
#include <deque>
#include <map>
#include <memory>
#include <optional>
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
    // What one player's invitation hash may hold, and how long a reader blocks before it asks again.
    static constexpr int kMaxInvitations = 100;
    static constexpr int kBlockMs = 10000;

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
    void agree(const std::string& roomId, const std::string& key, const std::string& proposal,
               std::function<void(std::optional<std::string>)> done) override;
    void settle(double maxMs) override;

private:
    struct Room {
        std::string id, host, guest;
        std::vector<std::string> members;
        std::string lastId = "0-0";      // the last message read: a reader starts from the room's first
        std::string lastEventId = "0-0"; // the same for the room's comings and goings
        long long sent = 0;              // the number of this player's last message to the room
        bool checking = false;
    };
    // A command that must reach the server even across a stall: sent again after a drop, in order.
    struct Outgoing {
        std::vector<std::string> args;
        std::function<void(const std::optional<RedisValue>&)> done;
        bool sent = false;
    };
    void frame();
    void onlineChanged(bool online);
    void announce();
    void pollInvitations(std::function<void(std::vector<Invitation>)> then = {});
    void scanInvitations(std::string cursor);
    void invitationsRead();
    void read();
    void onRead(const std::optional<RedisValue>& v);
    void checkRoom(const std::string& roomId);
    void checkPeers();
    void readMessages(Room& r, const RedisValue& entries);
    void membersChanged(Room& r, std::vector<std::string> now);
    void roomGone(const std::string& roomId);
    std::optional<Invitation> parseInvitation(const RedisValue& id, const RedisValue& body) const;
    void opened(Room r, const std::string& answer);
    void post(std::vector<std::string> args, std::function<void(const std::optional<RedisValue>&)> done = {});
    void flushOutbox();
    std::string key(const std::string& rest) const { return prefix_ + ":" + rest; }
    std::string roomKey(const std::string& roomId) const { return prefix_ + ":room:{" + roomId + "}"; }
    void drop(const std::string& what);

    eng::Engine& engine_;
    BackendEvents& events_;
    ServiceSettings settings_;
    std::string prefix_;
    RedisLink link_;   // commands
    RedisLink reader_; // the blocking read of the rooms' streams, open while in a room
    Player me_;
    bool headless_;
    double nextPresenceMs_ = 0, nextInvitesMs_ = 0;
    unsigned announced_ = 0;
    std::map<std::string, Room> rooms_;
    int reads_ = 0;                    // reads outstanding on the reader
    std::set<std::string> readingFor_; // the rooms those reads cover
    std::deque<std::shared_ptr<Outgoing>> outbox_;
    std::vector<Invitation> invites_;
    std::set<std::string> seenInvites_; // announced already (only ids still in the hash are kept)
    struct InviteScan {
        bool running = false;
        std::vector<Invitation> found;
        std::set<std::string> ids;
        std::vector<std::string> malformed;
        std::size_t oversized = 0;
        std::vector<std::function<void(std::vector<Invitation>)>> then;
    } scan_;
    eng::Handle frame_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace plat
