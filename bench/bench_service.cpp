// The shared game service against a redis-server of its own: the round trip of a match move between
// two processes (the host here, an echoing guest in a child process), and leaderboard submissions a
// second. Skipped with a message when redis-server is not installed.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "../tests/support/redisServer.h"
#include "engine/engine.h"
#include "platform/services.h"

namespace {

redistest::RedisServer& server() {
    static redistest::RedisServer s;
    return s;
}

struct Game {
    std::unique_ptr<eng::Engine> engine;
    std::unique_ptr<plat::Services> services;
    std::filesystem::path dir;
    explicit Game(const std::string& folder) : dir(std::filesystem::temp_directory_path() / folder) {
        eng::EngineOptions e;
        e.headless = true;
        e.resources = std::filesystem::temp_directory_path();
        engine = std::make_unique<eng::Engine>(e);
        plat::ServicesOptions o;
        o.dataDir = dir;
        o.mute = true;
        plat::parseServiceAddress(server().address(), o.service);
        services = std::make_unique<plat::Services>(*engine, o);
    }
    ~Game() {
        services.reset();
        engine.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    plat::GameService& gs() { return services->gameService(); }
    // One frame of the game (its clock moves a frame; its socket is served).
    void frame() { engine->advance(1000.0 / 60); }
};

// The guest: joins the first room it is invited to and sends back every message it gets.
[[noreturn]] void echoGuest() {
    {
        Game g("quillora-bench-guest");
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
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!bye && std::chrono::steady_clock::now() < end) g.frame();
    }
    _exit(0);
}

void BM_MatchMoveRoundTrip(benchmark::State& state) {
    if (!server().installed() || !server().running()) {
        state.SkipWithError("redis-server is not installed");
        return;
    }
    const pid_t child = ::fork();
    if (child == 0) echoGuest();
    Game host("quillora-bench-host");
    host.gs().setLocalPlayer("bench-host", "Host");
    std::string room;
    bool inRoom = false;
    host.gs().setRoomListener([&](const plat::RoomEvent& e) {
        if (e.type == "createRoom" && !e.isError) room = e.roomId;
        if (e.type == "peerJoined") inRoom = true;
    });
    int got = 0;
    host.gs().setMessageListener([&](const plat::RoomMessage&) { ++got; });
    // Wait for the guest to be present, then invite it and wait for it to join.
    for (int i = 0; i < 600 && !inRoom; ++i) {
        if (i == 30) host.gs().createRoom({"bench-guest"}, 1, 1);
        host.frame();
        if (i > 30 && room.empty() && i % 60 == 0) host.gs().createRoom({"bench-guest"}, 1, 1);
    }
    if (!inRoom) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        state.SkipWithError("the guest never joined");
        return;
    }
    std::vector<double> us;
    int move = 0;
    for (auto _ : state) {
        const int want = got + 1;
        const auto t0 = std::chrono::steady_clock::now();
        host.gs().sendReliable(room, {"bench-guest"}, "[\"MOVE\"," + std::to_string(++move) + "]");
        while (got < want) host.frame();
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    host.gs().sendReliable(room, {"bench-guest"}, "[\"BYE\"]");
    for (int i = 0; i < 10; ++i) host.frame();
    ::waitpid(child, nullptr, 0);
    std::sort(us.begin(), us.end());
    if (!us.empty()) {
        state.counters["median_us"] = us[us.size() / 2];
        state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    }
}
BENCHMARK(BM_MatchMoveRoundTrip)->Iterations(500)->Unit(benchmark::kMicrosecond);

void BM_LeaderboardSubmissions(benchmark::State& state) {
    if (!server().installed() || !server().running()) {
        state.SkipWithError("redis-server is not installed");
        return;
    }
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

} // namespace

BENCHMARK_MAIN();
