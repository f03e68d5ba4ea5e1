#pragma once
// The game service, standing in for Google Play Games, Game Center and GameCircle alike (one API;
// the game branches by target store where it must): a player, leaderboards with their screens over
// the game, achievements kept in SQLite, the review prompt, and real-time rooms with invitations.
// What players share lives in a backend: local (the game instances of one process that share one
// RoomHub; the default) or a Redis server shared by every game pointed at it. No caller sees which.
// Answers arrive asynchronously on the engine's app scheduler, as a network service's would.
// Logged ("leaderboard <boardId> <score>", "achievement <id>", "room send <json>").
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/config.h"
#include "platform/serviceConfig.h"

struct sqlite3;

namespace eng {
class Engine;
class Group;
} // namespace eng

namespace plat {

class CallLog;
class Alerts;
class GameService;
class GameBackend;
class LocalBackend;
class KeyValueStore;

struct Player {
    std::string playerId, alias;
};

struct ScoreEntry {
    int rank = 0;
    std::string playerId, alias;
    std::int64_t score = 0;
};

// "AllTime" or "Today" (the local calendar day of the engine's clock).
enum class TimeScope { AllTime, Today };

// A room answer ("createRoom", "joinRoom") or a room change ("peerJoined", "peerLeft", "leftRoom").
struct RoomEvent {
    std::string type;
    bool isError = false;
    std::string roomId;
    std::vector<std::string> participantIds; // the other players first, this player last
};
using RoomListener = std::function<void(const RoomEvent&)>;

struct RoomMessage {
    std::string roomId, senderId;
    std::string message;
};
using MessageListener = std::function<void(const RoomMessage&)>;

struct Invitation {
    std::string invitationId, roomId, inviterId, inviterName;
};
using InvitationListener = std::function<void(const Invitation&)>;

// The waiting room's report: "start" when everyone is in (participants: others first), "cancelled"
// when the player left it.
struct WaitingRoomEvent {
    std::string phase;
    std::string roomId;
    std::vector<std::string> participantIds;
};

// Where game instances meet: players, rooms and invitations of one process. Share one hub between
// the Services of two instances to let them play each other.
class RoomHub {
public:
    RoomHub() = default;
    RoomHub(const RoomHub&) = delete;
    RoomHub& operator=(const RoomHub&) = delete;

    // The players present, in arrival order.
    std::vector<Player> players() const;

private:
    friend class LocalBackend;
    struct Room {
        std::string id;
        std::vector<std::string> members; // joined players
        std::vector<std::string> invited; // invited, not yet joined
        int autoMatch = 0;                // seats still open to automatic matching
        std::map<std::string, std::string> agreed; // GameService::agree
    };
    // A free id for a player wanting `wanted` ("local-player", then "local-player-2", ...).
    std::string enter(LocalBackend* b, const std::string& wanted);
    void leave(LocalBackend* b);
    LocalBackend* find(const std::string& playerId) const;
    std::vector<std::pair<std::string, LocalBackend*>> members_;
    std::map<std::string, Room> rooms_;
    std::map<std::string, Invitation> invitations_;
    int nextRoom_ = 1, nextInvitation_ = 1;
};

struct GameServiceSettings {
    double answerMs = 100;        // delay of every answer
    bool failAchievements = false; // unlocks are refused (tests)
    bool failSignIn = false;       // sign-in is refused (tests)
};

class GameService {
public:
    // Unlocks (and, on the local backend, scores) are kept in `dbFile` (SQLite; the same file as the
    // records may be used). `service` picks the backend; on Redis the player's id and name are made
    // once and kept in `records` (record "servicePlayer").
    GameService(eng::Engine& engine, CallLog& log, Alerts& alerts, const Config& config,
                std::string targetStore, std::filesystem::path dbFile, std::shared_ptr<RoomHub> hub,
                const ServiceSettings& service = {}, KeyValueStore* records = nullptr);
    ~GameService();
    GameService(const GameService&) = delete;
    GameService& operator=(const GameService&) = delete;

    // ---- start and sign-in
    // Starts the service; `done(true)` follows (GameCircle's "ready"). Later calls answer again.
    void init(std::function<void(bool ready)> done = {});
    bool isReady() const { return ready_; }
    // Signs the local player in; `done` gets the player, or nullopt when refused.
    void login(std::function<void(std::optional<Player>)> done = {});
    bool isLoggedIn() const { return loggedIn_; }
    // The local player (signed in or not).
    const Player& localPlayer() const { return me_; }
    // Renames the local player (before joining a hub's games); the hub keeps ids unique.
    void setLocalPlayer(const std::string& playerId, const std::string& alias);
    // False while the shared service cannot be reached (always true locally); screens then say
    // "Game Network Offline" and the game goes on. Reconnecting is the service's own business.
    bool isOnline() const;

    // ---- leaderboards
    // Keeps the score under the board (every submission is kept; boards rank a player's best).
    // `done(ok)` follows. Logs "leaderboard <boardId> <score>". Works signed in or not.
    void submitScore(const std::string& boardId, std::int64_t score, std::function<void(bool)> done = {});
    // The best score per player, highest first (ties: earlier first), up to `limit` rows. Waits for
    // a shared service's answer (a short real-time wait); screens use fetchTopScores.
    std::vector<ScoreEntry> topScores(const std::string& boardId, TimeScope scope, int limit = 50) const;
    // The same, answered later (at once on the local backend).
    void fetchTopScores(const std::string& boardId, TimeScope scope, int limit,
                        std::function<void(std::vector<ScoreEntry>)> done) const;
    // Opens the leaderboard screen over the game: one board ("" = every board of the target store,
    // one section each), with tabs for the two scopes and a "Close" control. Logs "show leaderboards".
    void showLeaderboards(const std::string& boardId = "", TimeScope scope = TimeScope::AllTime);

    // ---- achievements
    // Unlocks (100 percent); `done(true)` ~100 ms later once kept, `done(false)` when refused.
    // Logs "achievement <id>". Unlocking again confirms again.
    void unlockAchievement(const std::string& id, std::function<void(bool ok)> done = {});
    bool isUnlocked(const std::string& id) const;
    // Opens the achievements screen: the 26 of the target store, unlocked ones marked. Logs
    // "show achievements".
    void showAchievements();

    // ---- review
    // The operating system's in-app review prompt (a dialog here). Logs "review prompt".
    void requestReview();
    // The rate-this-app popup: "Rate Now" opens the store page for the target store. Logs "rate app".
    void rateApp();

    // True while one of the service's own screens (boards, achievements, lobby) is up.
    bool isScreenShown() const { return screen_ != nullptr; }
    // Closes the service screen on show, as its "Close" would.
    void closeScreen();

    // ---- real-time rooms
    void setRoomListener(RoomListener l) { roomListener_ = std::move(l); }
    void setMessageListener(MessageListener l) { messageListener_ = std::move(l); }
    void setInvitationListener(InvitationListener l) { invitationListener_ = std::move(l); }
    // The player picker: the other players on the hub; `done` gets the chosen ids, empty when left.
    void selectPlayers(int minPlayers, int maxPlayers, std::function<void(std::vector<std::string>)> done);
    // Creates a room with this player in it, inviting `invitees` (each gets an invitation) and
    // holding `autoMatchMax` seats for automatic matching (filled by another player's automatch room
    // request). The room listener gets "createRoom" (isError with no hub).
    void createRoom(const std::vector<std::string>& invitees, int autoMatchMin = 0, int autoMatchMax = 0);
    // The invitations waiting for this player.
    std::vector<Invitation> invitations() const;
    // The invitation inbox; `done` gets the picked invitation, nullopt when left.
    void showInvitations(std::function<void(std::optional<Invitation>)> done);
    // Joins a room by id (or an invitation's room). The room listener gets "joinRoom" (isError when
    // the room is gone or full), and the other members "peerJoined".
    void joinRoom(const std::string& roomId);
    // The waiting room: "start" once the room holds `minPlayers` others (at least one), at once when
    // it already does; "cancelled" on its Cancel.
    void showWaitingRoom(const std::string& roomId, int minPlayers, std::function<void(const WaitingRoomEvent&)> done);
    // Sends a text to players in a room this player is in, reliably and in order; false (nothing
    // sent) when not in that room. Logs "room send <message>".
    bool sendReliable(const std::string& roomId, const std::vector<std::string>& to, const std::string& message);
    // Leaves the room; the others get "peerLeft", this player "leftRoom".
    void leaveRoom(const std::string& roomId);
    // One value for the room that every member gets alike: the first proposal made for `key` in the
    // room wins (both short lower-case words); `done` gets it, or nullopt when this player is not in
    // the room. Logs "room agree <key> <proposal>".
    void agree(const std::string& roomId, const std::string& key, const std::string& proposal,
               std::function<void(std::optional<std::string>)> done);
    // The rooms this player is in.
    std::vector<std::string> rooms() const;
    // A room's members as known now: the others first, this player last; empty when not in it.
    std::vector<std::string> participants(const std::string& roomId) const;

    GameServiceSettings& settings() { return settings_; }
    const std::string& targetStore() const { return store_; }

private:
    struct Sink;
    void later(std::function<void()> fn);
    void receive(const RoomMessage& m);
    void roomEvent(const RoomEvent& e);
    void invited(const Invitation& inv);
    void connectionChanged(bool online);
    void tryStartWaiting();
    struct Card;
    Card openCard(const std::string& title, float heightFraction, const std::string& closeLabel,
                  std::function<void()> onClose);
    // Up to five tappable rows on a card (the player picker, the inbox); `emptyText` when there are none.
    void addPickRows(const Card& c, const std::vector<std::string>& labels, const std::string& emptyText,
                     const std::function<void(size_t)>& onPick);
    void openDb();
    void boardScreen(const std::string& boardId, TimeScope scope, bool backToList);
    void boardListScreen();
    std::string today() const;

    eng::Engine& engine_;
    CallLog& log_;
    Alerts& alerts_;
    const Config& config_;
    std::string store_;
    std::filesystem::path dbFile_;
    GameServiceSettings settings_;
    sqlite3* db_ = nullptr;
    Player me_;
    bool ready_ = false, loggedIn_ = false;
    RoomListener roomListener_;
    MessageListener messageListener_;
    InvitationListener invitationListener_;
    struct Waiting {
        std::string roomId;
        int minPlayers = 1;
        std::function<void(const WaitingRoomEvent&)> done;
    };
    std::optional<Waiting> waiting_;
    std::shared_ptr<eng::Group> screen_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::unique_ptr<Sink> sink_;
    std::unique_ptr<GameBackend> backend_;
};

} // namespace plat
