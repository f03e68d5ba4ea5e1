// The game service on a Redis server of the test's own: games on separate data folders share the
// boards, see each other in the picker, invite, meet in a room and exchange messages; what others
// wrote there is checked before use; a server that goes away is offline and comes back.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "../support/garbageListener.h"
#include "../support/redisServer.h"
#include "platform/redisBackend.h"
#include "servicesFixture.h"

using namespace plattest;

namespace {

struct RedisServiceTest : ::testing::Test {
    redistest::RedisServer server;
    std::filesystem::path base;
    std::vector<std::unique_ptr<Instance>> games;

    void SetUp() override {
        REQUIRE_REDIS(server);
        std::string tmpl = (std::filesystem::temp_directory_path() / "quillora-shared-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        base = tmpl;
    }
    void TearDown() override {
        games.clear();
        std::error_code ec;
        if (!base.empty()) std::filesystem::remove_all(base, ec);
    }
    // Short waits for a silent server, so a test's stall is seen quickly.
    bool quickToGiveUp = false;
    plat::ServiceSettings shared(int presenceSeconds = 15) {
        plat::ServiceSettings s;
        EXPECT_EQ(plat::parseServiceAddress(server.address(), s), "");
        s.presenceSeconds = presenceSeconds;
        if (quickToGiveUp) {
            s.connectTimeoutMs = 200;
            s.replyTimeoutMs = 400;
        }
        return s;
    }
    // A game on its own data folder, pointed at the server, named `name` on it.
    Instance& open(const std::string& folder, const std::string& name = "", int presenceSeconds = 15,
                   int dayOffset = 0) {
        plat::ServicesOptions o;
        o.service = shared(presenceSeconds);
        auto e = phone();
        e.clock = eng::Clock(1'700'000'000'000 + std::int64_t(dayOffset) * 86'400'000, 0);
        games.push_back(std::make_unique<Instance>(base / folder, o, e));
        auto& g = *games.back();
        if (!name.empty()) gs(g).setLocalPlayer(gs(g).localPlayer().playerId, name);
        g.advance(100); // connected and present
        return g;
    }
    static plat::GameService& gs(Instance& i) { return i.services->gameService(); }
    static std::string id(Instance& i) { return gs(i).localPlayer().playerId; }
    // Every game's time moves on together, as it does for people.
    void all(double ms) {
        for (double t = 0; t < ms; t += 50)
            for (auto& g : games) g->advance(50);
    }
    std::string board(const char* key) { return games.front()->services->config().leaderboardId(key, "google"); }
    static std::vector<std::pair<std::string, std::int64_t>> rows(Instance& i, const std::string& board,
                                                                  plat::TimeScope scope) {
        std::vector<std::pair<std::string, std::int64_t>> out;
        for (const auto& r : gs(i).topScores(board, scope)) out.emplace_back(r.alias, r.score);
        return out;
    }
    // Hana hosts Gus in a room of two, Hana hearing the room and Gus its messages; the room once
    // both are in it.
    struct Pair {
        Instance& host;
        Instance& guest;
        std::vector<plat::RoomEvent> hostRooms;
        std::vector<std::string> guestGot;
        std::string room;
    };
    std::unique_ptr<Pair> meet() {
        auto p = std::unique_ptr<Pair>(new Pair{open("host", "Hana"), open("guest", "Gus"), {}, {}, {}});
        gs(p->host).setRoomListener([q = p.get()](const plat::RoomEvent& e) { q->hostRooms.push_back(e); });
        gs(p->guest).setMessageListener([q = p.get()](const plat::RoomMessage& m) { q->guestGot.push_back(m.message); });
        gs(p->host).createRoom({id(p->guest)}, 1, 1);
        all(300);
        EXPECT_FALSE(p->hostRooms.empty());
        if (p->hostRooms.empty()) return p;
        p->room = p->hostRooms[0].roomId;
        gs(p->guest).joinRoom(p->room);
        all(400);
        EXPECT_EQ(p->hostRooms.back().type, "peerJoined");
        EXPECT_EQ(gs(p->host).participants(p->room).size(), 2u);
        return p;
    }
};

using Rows = std::vector<std::pair<std::string, std::int64_t>>;

// Standard error into a file while it lives, readable as it grows: a test waits for a line to be
// said instead of guessing how long that takes.
struct StderrFile {
    std::filesystem::path path;
    int saved = -1;
    StderrFile() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "quillora-stderr-XXXXXX").string();
        const int fd = ::mkstemp(tmpl.data());
        path = tmpl;
        std::fflush(stderr);
        saved = ::dup(2);
        ::dup2(fd, 2);
        ::close(fd);
    }
    ~StderrFile() {
        std::fflush(stderr);
        ::dup2(saved, 2);
        ::close(saved);
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
    StderrFile(const StderrFile&) = delete;
    StderrFile& operator=(const StderrFile&) = delete;
    std::string text() const {
        std::ifstream f(path);
        return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    }
    // The reasons the game gave for being offline, in the order it said them.
    std::vector<std::string> offline() const {
        std::vector<std::string> out;
        const std::string all = text(), mark = " is offline (";
        for (size_t at = all.find(mark); at != std::string::npos; at = all.find(mark, at + 1)) {
            const size_t from = at + mark.size(), end = all.find(")\n", from);
            out.push_back(all.substr(from, end == std::string::npos ? std::string::npos : end - from));
        }
        return out;
    }
};

// Moves the game on until `done`, or until a deadline far beyond what any step of it takes.
template <class Done>
bool until(Instance& g, Done done, double stepMs = 100) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        g.advance(stepMs);
    }
    return true;
}

struct ScratchDirPath {
    std::filesystem::path path;
    ScratchDirPath() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "quillora-conf-XXXXXX").string();
        if (mkdtemp(tmpl.data())) path = tmpl;
    }
    ~ScratchDirPath() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

TEST(ServiceSettingsTest, AddressesFlagsEnvironmentAndFile) {
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        int port;
    };
    const Case cases[] = {
        {"local", true, "", 0},
        {"redis://127.0.0.1:7000", true, "127.0.0.1", 7000},
        {"redis://games.example:6380/", true, "games.example", 6380},
        {"redis://localhost", true, "localhost", 6379},
        {"redis://:secret@host:1", false, "", 0}, // a password would show in the process list
        {"redis://host:0", false, "", 0},
        {"redis://host:99999", false, "", 0},
        {"redis://ho st:1", false, "", 0},
        {"redis://", false, "", 0},
        {"http://host:1", false, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        plat::ServiceSettings s;
        EXPECT_EQ(plat::parseServiceAddress(c.text, s).empty(), c.ok);
        if (c.ok && c.port) {
            EXPECT_TRUE(s.isRedis());
            EXPECT_EQ(s.host, c.host);
            EXPECT_EQ(s.port, c.port);
        }
    }

    ScratchDirPath dir;
    std::string err;
    ::unsetenv("QUILLORA_SERVICE");
    ::unsetenv("QUILLORA_SERVICE_PASSWORD");
    ::unsetenv("QUILLORA_SERVICE_PREFIX");
    EXPECT_FALSE(plat::resolveServiceSettings(std::nullopt, dir.path, err).isRedis()) << "local by default";
    {
        std::ofstream f(dir.path / "service.conf");
        f << "# shared boards\nservice = redis://10.0.0.5:7001\npassword = hunter2\nprefix = club\n";
    }
    auto s = plat::resolveServiceSettings(std::nullopt, dir.path, err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(s.describe(), "redis://10.0.0.5:7001");
    EXPECT_EQ(s.password, "hunter2");
    EXPECT_EQ(s.prefix, "club");
    EXPECT_EQ(s.describe().find("hunter2"), std::string::npos) << "the password is never shown";
    ::setenv("QUILLORA_SERVICE", "redis://127.0.0.1:7002", 1);
    ::setenv("QUILLORA_SERVICE_PASSWORD", "from-env", 1);
    s = plat::resolveServiceSettings(std::nullopt, dir.path, err);
    EXPECT_EQ(s.port, 7002);
    EXPECT_EQ(s.password, "from-env");
    s = plat::resolveServiceSettings(std::string("local"), dir.path, err);
    EXPECT_FALSE(s.isRedis()) << "the flag wins";
    ::setenv("QUILLORA_SERVICE_PREFIX", "no spaces allowed", 1);
    s = plat::resolveServiceSettings(std::nullopt, dir.path, err);
    EXPECT_FALSE(err.empty());
    EXPECT_FALSE(s.isRedis());
    ::unsetenv("QUILLORA_SERVICE");
    ::unsetenv("QUILLORA_SERVICE_PASSWORD");
    ::unsetenv("QUILLORA_SERVICE_PREFIX");
}

TEST(ServiceSettingsTest, NamesAndIdsFromOthersAreChecked) {
    for (const char* ok : {"p-0123abcd", "local-player", "A_b-9"}) EXPECT_TRUE(plat::isValidPlayerId(ok)) << ok;
    for (const char* bad : {"", "has space", "../x", "p:1", "{r}"}) EXPECT_FALSE(plat::isValidPlayerId(bad)) << bad;
    EXPECT_FALSE(plat::isValidPlayerId(std::string(65, 'a')));
    for (const char* ok : {"Ada", "Zoë", "Player 4F2A", "李雷"}) EXPECT_TRUE(plat::isValidDisplayName(ok)) << ok;
    for (const char* bad : {"", "line\nbreak", "\x1b[31mred", "bad\xff", "cut\xc3"})
        EXPECT_FALSE(plat::isValidDisplayName(bad)) << bad;
    EXPECT_FALSE(plat::isValidDisplayName(std::string(41, 'a')));
}

TEST_F(RedisServiceTest, EachDataFolderMakesItsPlayerOnceAndKeepsIt) {
    auto& a = open("a");
    auto& b = open("b");
    const std::string first = id(a);
    EXPECT_TRUE(plat::isValidPlayerId(first));
    EXPECT_NE(first, id(b)) << "two folders, two players, even with one fixed seed";
    EXPECT_EQ(a.services->store().table("servicePlayer")->strField("id"), first);
    games.clear();
    auto& again = open("a");
    EXPECT_EQ(id(again), first);
    std::string tag = first.substr(2, 4);
    for (auto& c : tag) c = char(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(gs(again).localPlayer().alias, "Player " + tag);
}

TEST_F(RedisServiceTest, BoardsKeepEachPlayersBestAndShareItWithEveryGame) {
    auto& ada = open("ada", "Ada");
    auto& bea = open("bea", "Bea");
    const std::string ta = board("tournament"), daily = board("daily");
    std::vector<bool> answers;
    gs(ada).submitScore(ta, 1200, [&](bool ok) { answers.push_back(ok); });
    gs(ada).submitScore(ta, 900, [&](bool ok) { answers.push_back(ok); }); // not her best: kept out
    gs(bea).submitScore(ta, 1500);
    gs(ada).submitScore(daily, 61); // a time: the lowest is the best
    gs(ada).submitScore(daily, 95);
    gs(bea).submitScore(daily, 70);
    all(300);
    EXPECT_EQ(answers, (std::vector<bool>{true, true}));
    for (Instance* g : {&ada, &bea}) {
        SCOPED_TRACE(gs(*g).localPlayer().alias);
        EXPECT_EQ(rows(*g, ta, plat::TimeScope::AllTime), (Rows{{"Bea", 1500}, {"Ada", 1200}}));
        EXPECT_EQ(rows(*g, ta, plat::TimeScope::Today), (Rows{{"Bea", 1500}, {"Ada", 1200}}));
        EXPECT_EQ(rows(*g, daily, plat::TimeScope::AllTime), (Rows{{"Ada", 61}, {"Bea", 70}}));
    }
    // The board screen fills once the rows have come.
    gs(bea).showLeaderboards(ta);
    bea.advance(100);
    ASSERT_EQ(bea.run("expect Time Attack\nexpect Ada\nexpect 1200\nexpect 1500\nexpect-not 900\ntap Today\n"), "");
    bea.advance(100);
    ASSERT_EQ(bea.run("expect Ada\nexpect Bea\ntap Close"), "");

    // The next day Today starts empty; All Time keeps what it had.
    games.clear();
    auto& adaTomorrow = open("ada", "Ada", 15, 1);
    auto& beaTomorrow = open("bea", "Bea", 15, 1);
    gs(adaTomorrow).submitScore(ta, 300);
    all(200);
    EXPECT_EQ(rows(beaTomorrow, ta, plat::TimeScope::Today), (Rows{{"Ada", 300}}));
    EXPECT_EQ(rows(beaTomorrow, ta, plat::TimeScope::AllTime), (Rows{{"Bea", 1500}, {"Ada", 1200}}));
}

// Two players: the picker, the invitation, the inbox, the waiting room and the room's messages.
TEST_F(RedisServiceTest, TwoPlayersMeetInARoomAndTheirMessagesArriveInOrder) {
    auto& host = open("host", "Hana");
    auto& guest = open("guest", "Gus");
    std::vector<plat::RoomEvent> hostRooms, guestRooms;
    std::vector<plat::Invitation> invites;
    std::vector<plat::RoomMessage> guestGot, hostGot;
    gs(host).setRoomListener([&](const plat::RoomEvent& e) { hostRooms.push_back(e); });
    gs(guest).setRoomListener([&](const plat::RoomEvent& e) { guestRooms.push_back(e); });
    gs(guest).setInvitationListener([&](const plat::Invitation& i) { invites.push_back(i); });
    gs(guest).setMessageListener([&](const plat::RoomMessage& m) { guestGot.push_back(m); });
    gs(host).setMessageListener([&](const plat::RoomMessage& m) { hostGot.push_back(m); });

    std::vector<std::string> picked;
    gs(host).selectPlayers(1, 1, [&](std::vector<std::string> ids) { picked = ids; });
    all(100);
    if (const char* d = std::getenv("QUILLORA_SHOTS")) {
        EXPECT_TRUE(host.engine->screenshot(std::filesystem::path(d) / "sharedPicker.png"));
    }
    ASSERT_EQ(host.run("expect-not Hana\ntap Gus"), "") << "the picker lists the other player, not this one";
    ASSERT_EQ(picked, std::vector<std::string>{id(guest)});
    gs(host).createRoom(picked, 1, 1);
    all(1200);
    ASSERT_EQ(hostRooms.size(), 1u);
    EXPECT_EQ(hostRooms[0].type, "createRoom");
    EXPECT_FALSE(hostRooms[0].isError);
    const std::string room = hostRooms[0].roomId;
    ASSERT_EQ(invites.size(), 1u) << "the invitation reached the other game";
    EXPECT_EQ(invites[0].inviterName, "Hana");
    EXPECT_EQ(invites[0].roomId, room);

    std::optional<plat::WaitingRoomEvent> hostStart, guestStart;
    gs(host).showWaitingRoom(room, 0, [&](const plat::WaitingRoomEvent& e) { hostStart = e; });
    all(300);
    EXPECT_FALSE(hostStart) << "nobody joined yet";
    std::optional<plat::Invitation> chosen;
    gs(guest).showInvitations([&](std::optional<plat::Invitation> i) { chosen = i; });
    all(100);
    ASSERT_EQ(guest.run("tap From Hana"), "");
    ASSERT_TRUE(chosen);
    gs(guest).joinRoom(chosen->roomId);
    // Only the guest's game moves: it is in, and has read nothing yet.
    guest.advance(50);
    ASSERT_EQ(gs(guest).rooms(), std::vector<std::string>{room});
    for (int i = 0; i < 6; ++i) host.advance(50);
    ASSERT_TRUE(hostStart);
    EXPECT_EQ(hostStart->participantIds.at(0), id(guest));
    // Sent before the guest's first read: still delivered, in order.
    ASSERT_TRUE(gs(host).sendReliable(room, {id(guest)}, R"(["DECIDERANDOM",1234])"));
    ASSERT_TRUE(gs(host).sendReliable(room, {id(guest)}, R"(["SECOND",1])"));
    host.advance(50);
    gs(guest).showWaitingRoom(room, 0, [&](const plat::WaitingRoomEvent& e) { guestStart = e; });
    all(400);
    ASSERT_TRUE(guestStart);
    EXPECT_EQ(guestStart->phase, "start");
    EXPECT_EQ(guestStart->participantIds.at(0), id(host));
    EXPECT_EQ(guestRooms.at(0).type, "joinRoom");
    EXPECT_TRUE(gs(guest).invitations().empty()) << "a used invitation is gone";

    // A third client writes into the room, even claiming to write to the guest: dropped.
    const std::string stream = "quillora:room:{" + room + "}:msgs";
    server.run({"XADD", stream, "*", "from", "p-intruder", "to", id(guest), "body", R"(["SCORE",99999])"});
    server.run({"XADD", stream, "*", "garbage", "only"});
    for (int i = 3; i <= 40; ++i) ASSERT_TRUE(gs(host).sendReliable(room, {id(guest)}, "[" + std::to_string(i) + "]"));
    ASSERT_TRUE(gs(guest).sendReliable(room, {id(host)}, R"(["GOTIT"])"));
    all(600);
    ASSERT_EQ(guestGot.size(), 40u);
    EXPECT_EQ(guestGot[0].message, R"(["DECIDERANDOM",1234])");
    EXPECT_EQ(guestGot[1].message, R"(["SECOND",1])");
    for (int i = 3; i <= 40; ++i) EXPECT_EQ(guestGot[size_t(i - 1)].message, "[" + std::to_string(i) + "]");
    for (const auto& m : guestGot) {
        EXPECT_EQ(m.senderId, id(host));
        EXPECT_EQ(m.roomId, room);
    }
    ASSERT_EQ(hostGot.size(), 1u);
    EXPECT_EQ(hostGot[0].message, R"(["GOTIT"])");

    // The guest leaves: the host hears it, and nothing more goes into the room from the guest.
    gs(guest).leaveRoom(room);
    all(400);
    EXPECT_EQ(hostRooms.back().type, "peerLeft");
    EXPECT_FALSE(gs(guest).sendReliable(room, {id(host)}, "[]"));
}

TEST_F(RedisServiceTest, AutomaticMatchingPairsTwoRequestsAndAGoneRoomIsAnError) {
    auto& a = open("a", "Ann");
    auto& b = open("b", "Ben");
    std::vector<plat::RoomEvent> ae, be;
    gs(a).setRoomListener([&](const plat::RoomEvent& e) { ae.push_back(e); });
    gs(b).setRoomListener([&](const plat::RoomEvent& e) { be.push_back(e); });
    gs(b).joinRoom("r-nothere");
    gs(a).createRoom({}, 1, 1);
    all(300);
    gs(b).createRoom({}, 1, 1);
    all(600);
    ASSERT_GE(be.size(), 2u);
    EXPECT_EQ(be[0].type, "joinRoom");
    EXPECT_TRUE(be[0].isError);
    ASSERT_FALSE(ae.empty());
    EXPECT_EQ(be[1].type, "createRoom");
    EXPECT_EQ(ae[0].roomId, be[1].roomId);
    EXPECT_EQ(gs(a).rooms(), gs(b).rooms());
}

TEST_F(RedisServiceTest, HostileValuesOnTheServerAreDroppedNotShown) {
    auto& ada = open("ada", "Ada");
    auto& bea = open("bea", "Bea");
    const std::string ta = board("tournament");
    const std::string lb = "quillora:lb:" + ta + ":all";
    gs(ada).submitScore(ta, 100);
    all(200);
    server.run({"ZADD", lb, "99999", "not an id"});
    server.run({"ZADD", lb, "5000", "p-nameless"});
    server.run({"ZADD", lb, "4000", "p-evil"});
    server.run({"HSET", "quillora:names", "p-evil", "\x1b[31mEvil\nrow"});
    server.run({"ZADD", lb, "inf", "p-infinite"});
    server.run({"HSET", "quillora:names", "p-infinite", "Inf"});
    server.run({"ZADD", lb, "2.5", "p-half"});
    server.run({"HSET", "quillora:names", "p-half", "Half"});
    EXPECT_EQ(rows(bea, ta, plat::TimeScope::AllTime), (Rows{{"Ada", 100}}));
    // A key of the wrong kind answers an error: an empty board.
    server.run({"SET", "quillora:lb:" + board("threeStrikes") + ":all", "surprise"});
    EXPECT_TRUE(rows(bea, board("threeStrikes"), plat::TimeScope::AllTime).empty());

    // Players that are not what they claim do not reach the picker.
    server.run({"SADD", "quillora:players", "../../etc", "p-ghost", "p-ctrl", "p-long"});
    server.run({"SET", "quillora:online:p-ctrl", "two\nlines"});
    server.run({"SET", "quillora:online:p-long", std::string(300, 'x')});
    gs(bea).selectPlayers(1, 1, [](std::vector<std::string>) {});
    all(100);
    ASSERT_EQ(bea.run("expect Ada\nexpect-not two\nexpect-not xxxxxxxx\ntap Cancel"), "");
    EXPECT_EQ(server.run({"SISMEMBER", "quillora:players", "p-ghost"}).integer, 0) << "a player long gone is cleared";

    // Invitations: only the well-formed one is shown and announced.
    std::vector<plat::Invitation> announced;
    gs(bea).setInvitationListener([&](const plat::Invitation& i) { announced.push_back(i); });
    const std::string inbox = "quillora:invites:" + id(bea);
    server.run({"HSET", inbox, "i-1", "not json", "i-2", R"({"room":5,"from":"p-x","name":"X"})", "i-3",
                R"({"room":"r-x","from":"p-x","name":")" + std::string(60, 'n') + R"("})", "bad id!",
                R"({"room":"r-x","from":"p-x","name":"Y"})", "i-4", R"({"room":"r-real","from":"p-zed","name":"Zed"})"});
    server.run({"HSET", "quillora:room:{r-real}", "host", "p-zed"});
    all(1200);
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0].inviterName, "Zed");
    EXPECT_EQ(gs(bea).invitations().size(), 1u);
    EXPECT_EQ(server.run({"HEXISTS", inbox, "i-1"}).integer, 0) << "a malformed invitation is cleared away";
    // One whose room is gone brings no banner, and the inbox leaves it out.
    server.run({"DEL", "quillora:room:{r-real}"});
    server.run({"HSET", inbox, "i-5", R"({"room":"r-over","from":"p-old","name":"Old"})"});
    all(1200);
    EXPECT_EQ(announced.size(), 1u);
    gs(bea).showInvitations([](std::optional<plat::Invitation>) {});
    all(100);
    ASSERT_EQ(bea.run("expect No invitations\ntap Close"), "");
}

TEST_F(RedisServiceTest, ServerGoneIsOfflineThenBackWithNothingLost) {
    auto& host = open("host", "Hana");
    auto& guest = open("guest", "Gus");
    host.services->store().save("statTable", plat::Value(plat::Table::list({3, 1, 0})));
    std::vector<plat::RoomEvent> hostRooms;
    gs(host).setRoomListener([&](const plat::RoomEvent& e) { hostRooms.push_back(e); });
    gs(host).createRoom({id(guest)}, 1, 1);
    all(300);
    ASSERT_FALSE(hostRooms.empty());
    gs(guest).joinRoom(hostRooms[0].roomId);
    all(300);
    ASSERT_EQ(gs(host).rooms().size(), 1u);
    std::optional<plat::WaitingRoomEvent> waited;
    gs(host).showWaitingRoom(hostRooms[0].roomId, 5, [&](const plat::WaitingRoomEvent& e) { waited = e; });
    all(200);
    ASSERT_FALSE(waited) << "five others never come";
    host.calls();

    server.stop();
    all(400);
    ASSERT_TRUE(waited);
    EXPECT_EQ(waited->phase, "cancelled") << "a waiting room cannot fill with the service gone";
    EXPECT_FALSE(gs(host).isOnline());
    EXPECT_TRUE(contains(host.calls(), "game network offline"));
    // Out of reach is not gone: the room is kept until the server answers again, and what is sent
    // to it meanwhile waits its turn.
    EXPECT_EQ(gs(host).rooms().size(), 1u);
    const size_t roomEventsBefore = hostRooms.size();
    std::optional<bool> submitted;
    gs(host).submitScore(board("tournament"), 777, [&](bool ok) { submitted = ok; });
    EXPECT_TRUE(gs(host).sendReliable(hostRooms[0].roomId, {id(guest)}, "[]"));
    all(200);
    EXPECT_EQ(submitted, false);
    EXPECT_EQ(hostRooms.size(), roomEventsBefore);
    auto shot = [&](const char* name) {
        if (const char* d = std::getenv("QUILLORA_SHOTS")) {
            EXPECT_TRUE(host.engine->screenshot(std::filesystem::path(d) / name));
        }
    };
    EXPECT_FALSE(gs(host).isScreenShown());
    gs(host).selectPlayers(1, 1, [](std::vector<std::string>) {});
    shot("offlinePicker.png");
    ASSERT_EQ(host.run("expect Game Network Offline\ntap Cancel"), "");
    gs(host).showLeaderboards(board("tournament"));
    shot("offlineBoard.png");
    ASSERT_EQ(host.run("expect Game Network Offline\ntap Close"), "");
    EXPECT_EQ(host.services->store().table("statTable")->num(1), 3) << "the records are the game's own";

    ASSERT_TRUE(server.start());
    all(2500);
    EXPECT_TRUE(gs(host).isOnline());
    EXPECT_TRUE(gs(guest).isOnline());
    EXPECT_TRUE(contains(host.calls(), "game network online"));
    // The server came back empty: only now is the room known to be gone, and the match ends for
    // the one left.
    EXPECT_TRUE(gs(host).rooms().empty());
    ASSERT_GE(hostRooms.size(), roomEventsBefore + 2);
    EXPECT_EQ(hostRooms[hostRooms.size() - 2].type, "peerLeft");
    EXPECT_EQ(hostRooms.back().type, "leftRoom");
    gs(host).submitScore(board("tournament"), 888);
    all(200);
    EXPECT_EQ(rows(guest, board("tournament"), plat::TimeScope::AllTime), (Rows{{"Hana", 888}}));
}

TEST_F(RedisServiceTest, AnOpponentWhoseGameVanishesEndsTheMatch) {
    auto& host = open("host", "Hana", 1);
    auto& guest = open("guest", "Gus", 1);
    std::vector<plat::RoomEvent> hostRooms;
    gs(host).setRoomListener([&](const plat::RoomEvent& e) { hostRooms.push_back(e); });
    gs(host).createRoom({id(guest)}, 1, 1);
    all(300);
    gs(guest).joinRoom(hostRooms.at(0).roomId);
    all(400);
    ASSERT_EQ(hostRooms.back().type, "peerJoined");
    // The guest's game stops answering (it no longer runs); its presence runs out.
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    for (int i = 0; i < 30; ++i) host.advance(50);
    EXPECT_EQ(hostRooms.back().type, "peerLeft");
    EXPECT_EQ(gs(host).rooms().size(), 1u) << "the one left is still in the room, alone";
}

TEST_F(RedisServiceTest, APasswordGoesFirstAndAWrongOneStaysOfflineUnsaid) {
    ASSERT_EQ(server.run({"CONFIG", "SET", "requirepass", "s3cret-pw"}).text, "OK");
    struct Case {
        const char* folder;
        const char* password;
        bool online;
        const char* said;
    };
    for (const Case c : {Case{"right", "s3cret-pw", true, nullptr},
                         Case{"wrong", "not-it", false, "the server refused the password"},
                         Case{"none", "", false, "the server asks for a password and none is configured"}}) {
        SCOPED_TRACE(c.folder);
        plat::ServicesOptions o;
        o.service = shared();
        o.service.password = c.password;
        o.service.connectTimeoutMs = o.service.replyTimeoutMs = 60000; // only the server's answer decides
        StderrFile err;
        {
            Instance g(base / c.folder, o);
            ASSERT_TRUE(until(g, [&] { return gs(g).isOnline() || !err.offline().empty(); }));
            EXPECT_EQ(gs(g).isOnline(), c.online);
            std::optional<bool> ok;
            gs(g).submitScore(g.services->config().leaderboardId("tournament", "google"), 5, [&](bool b) { ok = b; });
            ASSERT_TRUE(until(g, [&] { return ok.has_value(); }));
            EXPECT_EQ(ok, c.online);
        }
        const std::string said = err.text();
        EXPECT_EQ(err.offline(), c.said ? std::vector<std::string>{c.said} : std::vector<std::string>{}) << said;
        EXPECT_EQ(said.find("s3cret-pw"), std::string::npos) << "the password is never written out";
        EXPECT_EQ(said.find("not-it"), std::string::npos);
    }
}

// What the game says of a server it cannot use: the reason, once it is known, said again only when
// it changes, and "not reached" only while the server cannot be reached at all; the password never.
TEST_F(RedisServiceTest, TheOfflineReasonIsSaidOnceKnownAndAgainOnlyWhenItChanges) {
    ASSERT_EQ(server.run({"CONFIG", "SET", "requirepass", "s3cret-pw"}).text, "OK");
    const std::string noPassword = "the server asks for a password and none is configured";
    StderrFile err;
    plat::ServicesOptions o;
    o.service = shared();
    // Long enough that only the server's answers decide.
    o.service.connectTimeoutMs = o.service.replyTimeoutMs = 60000;
    Instance g(base / "a", o);
    ASSERT_TRUE(until(g, [&] { return !err.offline().empty(); }));
    g.advance(6000); // three more attempts, the same answer
    EXPECT_EQ(err.offline(), std::vector<std::string>{noPassword});

    server.stop();
    ASSERT_TRUE(until(g, [&] { return err.offline().size() >= 2 && err.offline().back() == "not reached"; }));
    g.advance(6000);
    auto said = err.offline();
    // Stopped in the middle of an attempt, that connection says its own end first.
    if (said.size() == 3 && said[1] != "not reached") said.erase(said.begin() + 1);
    EXPECT_EQ(said, (std::vector<std::string>{noPassword, "not reached"}));

    // Back, without a password now, then gone: the connection it had was reached, the next ones not.
    const size_t before = err.offline().size();
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(until(g, [&] { return gs(g).isOnline(); }));
    server.stop();
    ASSERT_TRUE(until(g, [&] { return err.offline().size() >= before + 2; }));
    g.advance(6000);
    said = err.offline();
    ASSERT_EQ(said.size(), before + 2) << err.text();
    EXPECT_NE(said[before], "not reached");
    EXPECT_EQ(said[before + 1], "not reached");
    const std::string all = err.text();
    EXPECT_NE(all.find("connected to " + server.address()), std::string::npos) << all;
    EXPECT_EQ(all.find("s3cret-pw"), std::string::npos) << "the password is never written out";
}

// Two players in a room while the server stalls (stopped where it stands): what one sends into the
// stall, before and after its game notices, reaches the other once the server answers again, each
// message once and in order, although the stalled connection was given up and they went again on
// a new one; and a leave sent into a stall reaches the room then too.
TEST_F(RedisServiceTest, AStallLosesNothingAndWritesNothingTwice) {
    quickToGiveUp = true;
    const auto p = meet();
    ASSERT_FALSE(testing::Test::HasFailure());
    auto& host = p->host;
    auto& guest = p->guest;
    auto& hostRooms = p->hostRooms;
    auto& guestGot = p->guestGot;
    const std::string room = p->room;
    ASSERT_TRUE(gs(host).sendReliable(room, {id(guest)}, "[1]"));
    all(200);
    ASSERT_EQ(guestGot, std::vector<std::string>{"[1]"});
    auto stall = [&](const std::function<void()>& meanwhile) {
        server.pause();
        meanwhile();
        for (int i = 0; i < 100 && (gs(host).isOnline() || gs(guest).isOnline()); ++i) all(100);
        EXPECT_FALSE(gs(host).isOnline());
        EXPECT_FALSE(gs(guest).isOnline());
        all(1000);
        server.resume();
        for (int i = 0; i < 100 && !(gs(host).isOnline() && gs(guest).isOnline()); ++i) all(100);
        all(500);
    };

    stall([&] {
        // Into the stall, before either game has noticed it; then once they have.
        ASSERT_TRUE(gs(host).sendReliable(room, {id(guest)}, "[2]"));
        ASSERT_TRUE(gs(host).sendReliable(room, {id(guest)}, "[3]"));
        all(100);
        ASSERT_TRUE(gs(host).sendReliable(room, {id(guest)}, "[4]"));
    });
    EXPECT_EQ(guestGot, (std::vector<std::string>{"[1]", "[2]", "[3]", "[4]"}));
    const char* bodies = "local out = {} for _, e in ipairs(redis.call('XRANGE', KEYS[1], '-', '+')) do "
                         "for i = 1, #e[2], 2 do if e[2][i] == 'body' then out[#out + 1] = e[2][i + 1] end end end return out";
    EXPECT_EQ(server.run({"EVAL", bodies, "1", "quillora:room:{" + room + "}:msgs"}).items,
              (std::vector<std::string>{"[1]", "[2]", "[3]", "[4]"}))
        << "each written once";

    stall([&] { gs(guest).leaveRoom(room); });
    EXPECT_EQ(hostRooms.back().type, "peerLeft") << "the leave sent into the stall reached the room";
    EXPECT_EQ(server.run({"SMEMBERS", "quillora:room:{" + room + "}:members"}).items, std::vector<std::string>{id(host)});
}

// Idle in a room, a player's game costs the server a few commands a second: the room's messages
// are pushed to a blocking read, not fetched again and again; and a move is read in the frame after
// the one that sent it.
TEST_F(RedisServiceTest, AnIdleRoomCostsTheServerNextToNothingAndAMoveIsReadAtOnce) {
    const auto p = meet();
    ASSERT_FALSE(testing::Test::HasFailure());
    auto& host = p->host;
    auto& guest = p->guest;
    const auto& guestGot = p->guestGot;
    const std::string room = p->room;
    all(600);

    ASSERT_EQ(server.run({"CONFIG", "RESETSTAT"}).text, "OK");
    all(10000);
    long long calls = 0;
    const std::string stats = server.run({"INFO", "commandstats"}).text;
    for (size_t at = stats.find("calls="); at != std::string::npos; at = stats.find("calls=", at + 1))
        calls += std::atoll(stats.c_str() + at + 6);
    // Two players for ten seconds: presence, the invitation count, a slow look at the room.
    EXPECT_LT(calls, 2 * 10 * 3) << stats;

    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const size_t before = guestGot.size();
        ASSERT_TRUE(gs(host).sendReliable(room, {id(guest)}, "[" + std::to_string(i) + "]"));
        host.advance(17);
        guest.advance(17);
        guest.advance(17);
        EXPECT_EQ(guestGot.size(), before + 1);
    }
}

// Listeners that speak garbage where a server should be: an absurd array (which would make the
// system library set aside a slot for each of two thousand million items), replies nobody asked
// for (on which it would abort), a reply larger than any answer, nesting too deep; and one that
// never answers, one that starts an answer and never ends it. Each is refused as soon as it is
// seen, said for what it is once however often it is tried, and the game plays on offline.
TEST_F(RedisServiceTest, AGarbageServerIsRefusedForWhatItIs) {
    // Where the bytes decide, the waits are long enough that only they do; where silence decides,
    // short.
    constexpr double kBytesDecide = 60000;
    struct Case {
        const char* name;
        std::string answer;
        const char* said;
        double timeoutMs;
    };
    const Case cases[] = {
        {"huge array", "*2147483647\r\n", "the server announced an absurdly long reply", kBytesDecide},
        {"arrays too long together", "*2\r\n*60000\r\n" + [] {
             std::string s;
             for (int i = 0; i < 60000; ++i) s += ":1\r\n";
             return s;
         }() + "*60000\r\n", "the server announced an absurdly long reply", kBytesDecide},
        {"unasked", "+PONG\r\n+OK\r\n:1\r\n", "the server sent a reply nobody asked for", kBytesDecide},
        {"huge string", "$2147483647\r\n" + std::string(17u << 20, 'x'), "the server sent an oversized reply", kBytesDecide},
        {"deep", "*1\r\n*1\r\n*1\r\n*1\r\n*1\r\n*1\r\n*1\r\n*1\r\n*1\r\n:1\r\n", "nested", kBytesDecide},
        {"silent", "", "the server does not answer", 300},
        {"never finishing", "$1000\r\nonly the start", "the server answers too slowly", 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        redistest::GarbageListener garbage(c.answer);
        plat::ServicesOptions o;
        ASSERT_EQ(plat::parseServiceAddress("redis://127.0.0.1:" + std::to_string(garbage.port()), o.service), "");
        o.service.connectTimeoutMs = o.service.replyTimeoutMs = c.timeoutMs;
        StderrFile err;
        {
            Instance g(base / c.name, o);
            // Tried again, as it would a closed port, and never online.
            EXPECT_TRUE(until(g, [&] {
                EXPECT_FALSE(gs(g).isOnline());
                return garbage.connections() >= 3;
            }, 500));
            gs(g).showLeaderboards(g.services->config().leaderboardId("tournament", "google"));
            EXPECT_EQ(g.run("expect Game Network Offline\ntap Close"), "");
        }
        const auto said = err.offline();
        ASSERT_EQ(said.size(), 1u) << err.text().substr(0, 2000);
        EXPECT_NE(said[0].find(c.said), std::string::npos) << said[0];
    }
}

// A player's invitation hash holding a million entries, written by anyone: cleared whole at the
// first look (well-formed or not), in one line of the log; a handful of stale and malformed ones
// is cleared in one batch each, said once; and a real invitation still comes through.
TEST_F(RedisServiceTest, AFloodOfInvitationsIsClearedAndTheRealOnesStillCome) {
    auto& ada = open("ada", "Ada");
    auto& bea = open("bea", "Bea");
    std::vector<plat::Invitation> announced;
    gs(bea).setInvitationListener([&](const plat::Invitation& i) { announced.push_back(i); });
    const std::string inbox = "quillora:invites:" + id(bea);
    server.run({"HSET", "quillora:room:{r-real}", "host", "p-zed"});
    // Written by the server itself, two thousand fields a command: a million well-formed ones, then
    // a few thousand that are not invitations at all.
    const char* fill = "local b = {} for i = 1, tonumber(ARGV[1]) do b[#b + 1] = i b[#b + 1] = ARGV[2] "
                       "if #b == 4000 then redis.call('HSET', KEYS[1], unpack(b)) b = {} end end "
                       "return redis.call('HLEN', KEYS[1])";
    struct Flood {
        const char* count;
        std::string body;
    };
    for (const Flood& f : {Flood{"1000000", R"({"room":"r-real","from":"p-flood","name":"F"})"}, Flood{"4000", "junk"}}) {
        SCOPED_TRACE(f.body);
        ASSERT_EQ(server.run({"EVAL", fill, "1", inbox, f.count, f.body}).integer, std::atoll(f.count));
        testing::internal::CaptureStderr();
        all(1500);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(server.run({"EXISTS", inbox}).integer, 0);
        EXPECT_TRUE(announced.empty());
        EXPECT_TRUE(gs(bea).invitations().empty());
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said.substr(0, 400);
        EXPECT_NE(said.find("cleared " + std::string(f.count) + " invitations"), std::string::npos) << said.substr(0, 400);
    }

    // Ten real, ten stale (their room is gone), ten malformed.
    std::vector<std::string> args{"HSET", inbox};
    for (int i = 0; i < 10; ++i) {
        const std::string n = std::to_string(i);
        args.insert(args.end(), {"i-ok" + n, R"({"room":"r-real","from":"p-ok)" + n + R"(","name":"Ok"})"});
        args.insert(args.end(), {"i-old" + n, R"({"room":"r-over","from":"p-old)" + n + R"(","name":"Old"})"});
        args.insert(args.end(), {"i-bad" + n, "{\"room\":" + n + "}"});
    }
    server.run(args);
    testing::internal::CaptureStderr();
    all(1500);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(announced.size(), 10u);
    EXPECT_EQ(server.run({"HLEN", inbox}).integer, 10) << "only the real ones are left";
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("dropped 10 malformed invitations"), std::string::npos) << said;

    // A full inbox takes no more; a real invitation once there is room comes through.
    server.run({"DEL", inbox});
    all(1200);
    std::vector<std::string> full{"HSET", inbox};
    for (int i = 0; i < plat::RedisBackend::kMaxInvitations; ++i)
        full.insert(full.end(), {"i-" + std::to_string(i), R"({"room":"r-real","from":"p-x)" + std::to_string(i) + R"(","name":"X"})"});
    server.run(full);
    gs(ada).createRoom({id(bea)}, 1, 1);
    all(300);
    EXPECT_EQ(server.run({"HLEN", inbox}).integer, plat::RedisBackend::kMaxInvitations);
    server.run({"DEL", inbox});
    all(1200);
    announced.clear();
    gs(ada).createRoom({id(bea)}, 1, 1);
    all(1500);
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0].inviterName, "Ada");
}

} // namespace
