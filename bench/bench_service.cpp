// The shared game service against a redis-server of its own: the round trip of a match move between
// two processes (the host here, an echoing guest in a child process); how many idle rooms one server
// holds before that round trip passes 5 ms at the 99th percentile, and the server's CPU per idle room;
// leaderboard submissions a second; and whole headless runs of the game on the main menu with a
// million invitations waiting, and against a listener speaking garbage beside a closed port. Skipped
// with a message when redis-server is not installed.
#include <benchmark/benchmark.h>
#include <hiredis/async.h>
#include <hiredis/hiredis.h>
#include <poll.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <vector>

#include "../tests/support/garbageListener.h"
#include "../tests/support/redisServer.h"
#include "engine/engine.h"
#include "platform/services.h"

namespace {

redistest::RedisServer& server() {
    // Room for the idle rooms' connections (the machine allows 20,000 descriptors a process).
    static redistest::RedisServer s({"--maxclients", "19500"});
    return s;
}

bool serverUp(benchmark::State& state) {
    if (server().installed() && server().running()) return true;
    state.SkipWithError("redis-server is not installed");
    return false;
}

struct Game {
    std::unique_ptr<eng::Engine> engine;
    std::unique_ptr<plat::Services> services;
    std::filesystem::path dir;
    // `presenceSeconds`: a benchmark's games run far faster than real time, and their own periodic
    // asks would then weigh on the server like hundreds of players'; the round trips use a long one.
    explicit Game(const std::string& folder, int presenceSeconds = 15)
        : dir(std::filesystem::temp_directory_path() / folder) {
        eng::EngineOptions e;
        e.headless = true;
        e.resources = std::filesystem::temp_directory_path();
        engine = std::make_unique<eng::Engine>(e);
        plat::ServicesOptions o;
        o.dataDir = dir;
        o.mute = true;
        plat::parseServiceAddress(server().address(), o.service);
        o.service.presenceSeconds = presenceSeconds;
        services = std::make_unique<plat::Services>(*engine, o);
    }
    ~Game() {
        services.reset();
        engine.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    plat::GameService& gs() { return services->gameService(); }
    // One frame of the game (its clock moves a frame; its sockets are served).
    void frame() { engine->advance(1000.0 / 60); }
};

// The guest: joins the first room it is invited to and sends back every message it gets.
[[noreturn]] void echoGuest() {
    {
        Game g("quillora-bench-guest", 3600);
        g.gs().setLocalPlayer("bench-guest", "Guest");
        std::string room;
        bool bye = false;
        g.gs().setInvitationListener([&](const plat::Invitation& inv) {
            if (room.empty()) g.gs().joinRoom(room = inv.roomId);
        });
        g.gs().setMessageListener([&](const plat::RoomMessage& m) {
            if (m.message == "[\"BYE\"]") bye = true;
            else g.gs().sendReliable(m.roomId, {m.senderId}, m.message);
        });
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(10);
        // Frame after frame, giving the processor up between them: a spinning guest would take it
        // from the server on a busy machine.
        while (!bye && std::chrono::steady_clock::now() < end) {
            g.frame();
            std::this_thread::yield();
        }
    }
    _exit(0);
}

// A host in a room with an echoing guest in a child process, for round trips.
class EchoPair {
public:
    EchoPair() : child_(::fork()) {
        if (child_ == 0) echoGuest();
        host_ = std::make_unique<Game>("quillora-bench-host", 3600);
        host_->gs().setLocalPlayer("bench-host", "Host");
        host_->gs().setRoomListener([this](const plat::RoomEvent& e) {
            if (e.type == "createRoom" && !e.isError) room_ = e.roomId;
            if (e.type == "peerJoined") inRoom_ = true;
        });
        host_->gs().setMessageListener([this](const plat::RoomMessage&) { ++got_; });
        // Invite the guest (again each second of real time, until its game is up) and wait for it to join.
        const auto start = std::chrono::steady_clock::now();
        auto lastAsk = start - std::chrono::seconds(1);
        while (!inRoom_ && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
            if (room_.empty() && std::chrono::steady_clock::now() - lastAsk > std::chrono::seconds(1)) {
                lastAsk = std::chrono::steady_clock::now();
                host_->gs().createRoom({"bench-guest"}, 1, 1);
            }
            host_->frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~EchoPair() {
        if (inRoom_) {
            host_->gs().sendReliable(room_, {"bench-guest"}, "[\"BYE\"]");
            for (int i = 0; i < 10; ++i) host_->frame();
        } else {
            ::kill(child_, SIGKILL);
        }
        ::waitpid(child_, nullptr, 0);
    }
    bool ready() const { return inRoom_; }
    // The real time of one move there and back, in microseconds.
    double roundTrip() {
        const int want = got_ + 1;
        const auto t0 = std::chrono::steady_clock::now();
        host_->gs().sendReliable(room_, {"bench-guest"}, "[\"MOVE\"," + std::to_string(++move_) + "]");
        while (got_ < want) {
            host_->frame();
            std::this_thread::yield();
        }
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    }

private:
    pid_t child_;
    std::unique_ptr<Game> host_;
    std::string room_;
    bool inRoom_ = false;
    int got_ = 0, move_ = 0;
};

std::pair<double, double> medianAndP99(std::vector<double> us) {
    if (us.empty()) return {0, 0};
    std::sort(us.begin(), us.end());
    return {us[us.size() / 2], us[std::min(us.size() - 1, us.size() * 99 / 100)]};
}

void BM_MatchMoveRoundTrip(benchmark::State& state) {
    if (!serverUp(state)) return;
    EchoPair pair;
    if (!pair.ready()) {
        state.SkipWithError("the guest never joined");
        return;
    }
    std::vector<double> us;
    for (auto _ : state) us.push_back(pair.roundTrip());
    const auto [median, p99] = medianAndP99(us);
    state.counters["median_us"] = median;
    state.counters["p99_us"] = p99;
}
BENCHMARK(BM_MatchMoveRoundTrip)->Iterations(500)->Unit(benchmark::kMicrosecond);


// ---- idle rooms

// What a game idle in a room asks of the server (platform/redisBackend.cpp): its reader's blocking
// read of the room's two streams, asked again when it times out; and once a presence period (5 s)
// one burst, sent in one write: its presence (the player list and its name every eighth time), a
// look at the room's seats and members, the other player's presence and the invitation count. The
// rooms are modelled in a process of their own: each room's two readers as one blocked read asked
// again twice as often (a machine allowing 20,000 descriptors a process cannot give a server two
// for each of 20,000 players), and each player's burst on a shared pool of connections.
class IdleRooms {
public:
    explicit IdleRooms(int rooms, int poolSize) : rooms_(rooms), pool_(size_t(poolSize)) {}
    // Runs until killed; writes one byte to `ready` once every room is set up and its reader blocked.
    [[noreturn]] void run(int ready) {
        ep_ = ::epoll_create1(0);
        for (auto& c : pool_) c = open();
        for (int r = 0; r < rooms_; ++r) {
            const std::string rk = room(r);
            queue({{"SET", online(r, "a"), "Idle", "EX", "15"},
                   {"SET", online(r, "b"), "Idle", "EX", "15"},
                   {"HSET", rk, "host", player(r, "a"), "guest", player(r, "b"), "open", "0"},
                   {"SADD", rk + ":members", player(r, "a"), player(r, "b")},
                   {"XADD", rk + ":events", "*", "joined", player(r, "b")}});
        }
        drain();
        readers_.resize(size_t(rooms_));
        for (int r = 0; r < rooms_; ++r) {
            readers_[size_t(r)] = open();
            block(r);
        }
        while (blocked_ < rooms_) turn(10);
        const char one = 1;
        (void)!::write(ready, &one, 1);
        // Every player's commands at their own phase, one tick every 10 ms.
        const auto start = std::chrono::steady_clock::now();
        long long tick = 0;
        for (;;) {
            turn(2);
            const auto now = std::chrono::steady_clock::now();
            const long long due = std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count() / 10;
            for (; tick < due; ++tick)
                for (int r = 0; r < rooms_; ++r)
                    for (int s = 0; s < 2; ++s) playerTick(r, s, tick);
        }
    }

private:
    struct Conn {
        redisAsyncContext* ac = nullptr;
        IdleRooms* owner = nullptr;
        unsigned events = 0;
        int inFlight = 0;
    };
    static std::string room(int r) { return "quillora:room:{r-idle-" + std::to_string(r) + "}"; }
    static std::string player(int r, const char* side) { return "p-idle-" + std::to_string(r) + side; }
    static std::string online(int r, const char* side) { return "quillora:online:" + player(r, side); }

    void playerTick(int r, int s, long long tick) {
        // Spread over the ticks so that not every player asks at once.
        const long long phase = tick + r * 7 + s * 3;
        if (phase % 500 != 0) return;
        const char* side = s ? "b" : "a";
        const char* other = s ? "a" : "b";
        std::vector<std::vector<std::string>> burst{{"SET", online(r, side), "Idle", "EX", "15"}};
        if (phase % 4000 == 0) {
            burst.push_back({"SADD", "quillora:players", player(r, side)});
            burst.push_back({"HSET", "quillora:names", player(r, side), "Idle"});
        }
        burst.push_back({"HMGET", room(r), "host", "guest"});
        burst.push_back({"SMEMBERS", room(r) + ":members"});
        burst.push_back({"EXISTS", online(r, other)});
        burst.push_back({"HLEN", "quillora:invites:" + player(r, side)});
        queue(std::move(burst));
    }
    Conn* open() {
        auto* c = new Conn;
        c->owner = this;
        c->ac = redisAsyncConnect("127.0.0.1", server().port());
        if (!c->ac || c->ac->err) {
            std::fprintf(stderr, "idle rooms: cannot connect\n");
            _exit(1);
        }
        c->ac->data = c;
        c->ac->ev.data = c;
        c->ac->ev.addRead = [](void* p) { watch(static_cast<Conn*>(p), EPOLLIN, true); };
        c->ac->ev.delRead = [](void* p) { watch(static_cast<Conn*>(p), EPOLLIN, false); };
        c->ac->ev.addWrite = [](void* p) { watch(static_cast<Conn*>(p), EPOLLOUT, true); };
        c->ac->ev.delWrite = [](void* p) { watch(static_cast<Conn*>(p), EPOLLOUT, false); };
        c->ac->ev.cleanup = [](void* p) { watch(static_cast<Conn*>(p), EPOLLIN | EPOLLOUT, false); };
        epoll_event e{};
        e.data.ptr = c;
        ::epoll_ctl(ep_, EPOLL_CTL_ADD, c->ac->c.fd, &e);
        watch(c, EPOLLIN | EPOLLOUT, true);
        return c;
    }
    static void watch(Conn* c, unsigned what, bool on) {
        const unsigned before = c->events;
        c->events = on ? c->events | what : c->events & ~what;
        if (c->events == before || !c->ac) return;
        epoll_event e{};
        e.events = c->events;
        e.data.ptr = c;
        ::epoll_ctl(c->owner->ep_, EPOLL_CTL_MOD, c->ac->c.fd, &e);
    }
    void block(int r) {
        Conn* c = readers_[size_t(r)];
        const std::string rk = room(r);
        ++blocked_;
        redisAsyncCommand(
            c->ac,
            [](redisAsyncContext* ac, void*, void* priv) {
                auto* self = static_cast<Conn*>(ac->data)->owner;
                const int r = int(reinterpret_cast<intptr_t>(priv));
                --self->blocked_;
                self->block(r);
            },
            reinterpret_cast<void*>(intptr_t(r)), "XREAD BLOCK 5000 COUNT 64 STREAMS %s %s $ $", (rk + ":msgs").c_str(),
            (rk + ":events").c_str());
    }
    // A burst on a pool connection with nothing in flight, in one write, as a game's own would go.
    void queue(std::vector<std::vector<std::string>> burst) {
        waiting_.push_back(std::move(burst));
        send();
    }
    void send() {
        for (auto& c : pool_) {
            if (waiting_.empty()) return;
            if (c->inFlight > 0) continue;
            for (const auto& a : waiting_.front()) {
                std::vector<const char*> argv;
                std::vector<size_t> lens;
                for (const auto& s : a) {
                    argv.push_back(s.data());
                    lens.push_back(s.size());
                }
                ++c->inFlight;
                redisAsyncCommandArgv(
                    c->ac,
                    [](redisAsyncContext* ac, void*, void*) {
                        auto* conn = static_cast<Conn*>(ac->data);
                        --conn->inFlight;
                    },
                    nullptr, int(argv.size()), argv.data(), lens.data());
            }
            waiting_.pop_front();
        }
    }
    void drain() {
        while (!waiting_.empty() || std::any_of(pool_.begin(), pool_.end(), [](Conn* c) { return c->inFlight > 0; })) turn(10);
    }
    void turn(int ms) {
        epoll_event evs[512];
        const int n = ::epoll_wait(ep_, evs, 512, ms);
        for (int i = 0; i < n; ++i) {
            auto* c = static_cast<Conn*>(evs[i].data.ptr);
            if (evs[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) redisAsyncHandleRead(c->ac);
            if (evs[i].events & EPOLLOUT) redisAsyncHandleWrite(c->ac);
        }
        send();
    }

    int rooms_;
    std::vector<Conn*> pool_, readers_;
    std::deque<std::vector<std::vector<std::string>>> waiting_;
    int ep_ = -1, blocked_ = 0;
};

// The server's CPU time so far, in milliseconds.
double serverCpuMs() {
    std::ifstream f("/proc/" + std::to_string(server().pid()) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::istringstream in(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && in >> field; ++i) {
        if (i == 14) utime = std::stoll(field);
        if (i == 15) stime = std::stoll(field);
    }
    return double(utime + stime) * 1000.0 / double(::sysconf(_SC_CLK_TCK));
}

void BM_IdleRoomsOneServerHolds(benchmark::State& state) {
    if (!serverUp(state)) return;
    EchoPair pair;
    if (!pair.ready()) {
        state.SkipWithError("the guest never joined");
        return;
    }
    const int steps[] = {0, 2500, 5000, 7500, 10000, 12500, 15000, 17500};
    int held = 0;
    double cpuPerRoom = 0;
    for (auto _ : state) {
        std::printf("%10s %12s %12s %16s\n", "rooms", "median_us", "p99_us", "server_cpu_%");
        for (int rooms : steps) {
            int ready[2];
            if (::pipe(ready) != 0) break;
            const pid_t load = ::fork();
            if (load == 0) {
                ::close(ready[0]);
                IdleRooms(rooms, 1000).run(ready[1]);
            }
            ::close(ready[1]);
            char one = 0;
            const bool up = ::read(ready[0], &one, 1) == 1;
            ::close(ready[0]);
            if (!up) break;
            std::this_thread::sleep_for(std::chrono::seconds(2)); // every player through its first round
            const double cpu0 = serverCpuMs();
            const auto t0 = std::chrono::steady_clock::now();
            std::this_thread::sleep_for(std::chrono::seconds(5));
            const double wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            const double cpuShare = (serverCpuMs() - cpu0) / wallMs;
            std::vector<double> us;
            for (int i = 0; i < 400; ++i) us.push_back(pair.roundTrip());
            ::kill(load, SIGKILL);
            ::waitpid(load, nullptr, 0);
            const auto [median, p99] = medianAndP99(us);
            std::printf("%10d %12.0f %12.0f %16.2f\n", rooms, median, p99, 100 * cpuShare);
            std::fflush(stdout);
            if (p99 > 5000) break;
            held = rooms;
            if (rooms > 0) cpuPerRoom = cpuShare * 1e6 / rooms; // µs of server CPU a second, per room
        }
        if (held == steps[std::size(steps) - 1])
            std::printf("every step stayed under 5 ms: the last is the most this machine's descriptors allow\n");
    }
    state.counters["rooms_p99_under_5ms"] = held;
    state.counters["server_cpu_us_per_s_per_idle_room"] = cpuPerRoom;
}
BENCHMARK(BM_IdleRoomsOneServerHolds)->Iterations(1)->Unit(benchmark::kSecond);

void BM_LeaderboardSubmissions(benchmark::State& state) {
    if (!serverUp(state)) return;
    Game g("quillora-bench-scores");
    g.frame();
    const std::string board = g.services->config().leaderboardId("tournament", "google");
    const int batch = 100;
    int done = 0;
    std::int64_t score = 0;
    for (auto _ : state) {
        const int want = done + batch;
        for (int i = 0; i < batch; ++i) g.gs().submitScore(board, ++score, [&](bool) { ++done; });
        while (done < want) g.frame();
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_LeaderboardSubmissions)->Unit(benchmark::kMillisecond);

// ---- whole runs of the game

struct Run {
    double cpuMs = 0, maxRssMb = 0;
    std::string out;
    bool ok = false; // the script ran to its end
};

// The game headless with `script` on standard input, on its own data folder; its CPU and memory.
Run runGame(const std::filesystem::path& dataDir, const std::string& service, const std::string& script) {
    std::filesystem::create_directories(dataDir);
    int in[2], out[2];
    Run r;
    if (::pipe(in) != 0 || ::pipe(out) != 0) return r;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        const int devnull = ::open("/dev/null", O_WRONLY);
        if (devnull >= 0) ::dup2(devnull, 2);
        ::close(in[1]);
        ::close(out[0]);
        ::execl(QUILLORA_EXE, QUILLORA_EXE, "--headless", "--script", "-", "--data-dir", dataDir.c_str(), "--res",
                QUILLORA_RES_DIR, "--service", service.c_str(), "--mute", static_cast<char*>(nullptr));
        _exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    (void)!::write(in[1], script.data(), script.size());
    ::close(in[1]);
    char buf[4096];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) r.out.append(buf, size_t(n));
    ::close(out[0]);
    int status = 0;
    rusage use{};
    ::wait4(pid, &status, 0, &use);
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    r.cpuMs = (double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1e3 + double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e3);
    r.maxRssMb = double(use.ru_maxrss) / 1024;
    return r;
}

// Ten seconds on the main menu with a million invitations waiting for the player, beside the same
// ten seconds with none.
void BM_MainMenuWithAMillionInvitations(benchmark::State& state) {
    if (!serverUp(state)) return;
    const auto dir = std::filesystem::temp_directory_path() / ("quillora-bench-flood-" + std::to_string(::getpid()));
    const std::string service = server().address();
    // After the first launch the game opens on the main menu.
    const std::string menu = "wait 10000\nexpect-scene scripts.mainMenu\nquit\n";
    for (auto _ : state) {
        // The player's id, made by a first launch.
        const Run first = runGame(dir, service, "wait 600\ngoto scripts.mainMenu\nwait 800\nrecord servicePlayer\nquit\n");
        const auto me = nlohmann::json::parse(first.out.substr(0, first.out.find('\n')), nullptr, false);
        if (!me.is_object() || !me.contains("id")) {
            state.SkipWithError("the game did not say who it is");
            return;
        }
        const std::string inbox = "quillora:invites:" + me["id"].get<std::string>();
        const Run quiet = runGame(dir, service, menu);
        server().run({"EVAL",
                      "local b = {} for i = 1, tonumber(ARGV[1]) do b[#b + 1] = i b[#b + 1] = ARGV[2] "
                      "if #b == 4000 then redis.call('HSET', KEYS[1], unpack(b)) b = {} end end return 1",
                      "1", inbox, "1000000", R"({"room":"r-flood","from":"p-flood","name":"Flood"})"});
        const Run flooded = runGame(dir, service, menu);
        if (!quiet.ok || !flooded.ok) state.SkipWithError("a run did not reach its end");
        state.counters["cpu_ms_none_waiting"] = quiet.cpuMs;
        state.counters["cpu_ms_million_waiting"] = flooded.cpuMs;
        state.counters["max_rss_mb_none_waiting"] = quiet.maxRssMb;
        state.counters["max_rss_mb_million_waiting"] = flooded.maxRssMb;
        state.counters["left_waiting"] = double(server().run({"HLEN", inbox}).integer);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_MainMenuWithAMillionInvitations)->Iterations(1)->Unit(benchmark::kSecond);

// Eight seconds of the game pointed at a listener that answers every connection with a
// two-thousand-million-item array, beside eight seconds pointed at a port nobody listens on.
void BM_GarbageServerBesideAClosedPort(benchmark::State& state) {
    const int closed = redistest::freePort();
    const redistest::GarbageListener garbage("*2147483647\r\n");
    const auto dir = std::filesystem::temp_directory_path() / ("quillora-bench-garbage-" + std::to_string(::getpid()));
    const std::string play = "wait 8000\nquit\n";
    for (auto _ : state) {
        const Run shut = runGame(dir / "closed", "redis://127.0.0.1:" + std::to_string(closed), play);
        const Run junk = runGame(dir / "garbage", "redis://127.0.0.1:" + std::to_string(garbage.port()), play);
        state.counters["cpu_ms_closed_port"] = shut.cpuMs;
        state.counters["cpu_ms_garbage_server"] = junk.cpuMs;
        state.counters["max_rss_mb_closed_port"] = shut.maxRssMb;
        state.counters["max_rss_mb_garbage_server"] = junk.maxRssMb;
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_GarbageServerBesideAClosedPort)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
