#pragma once
// A redis-server of the test's own on a free loopback port, with no persistence, in a scratch folder;
// stopped (and the folder removed) with the object. Tests that need one skip, saying why, when
// redis-server is not installed. `client()` is a plain connection for a test to look at or tamper
// with what the games keep there.
#include <arpa/inet.h>
#include <fcntl.h>
#include <hiredis/hiredis.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace redistest {

// The redis-server executable on PATH (or Debian's place), or "" when none is installed.
inline std::string findRedisServer() {
    std::vector<std::string> dirs;
    if (const char* p = std::getenv("PATH"))
        for (std::string s = p; !s.empty();) {
            const auto c = s.find(':');
            dirs.push_back(s.substr(0, c));
            s = c == std::string::npos ? "" : s.substr(c + 1);
        }
    dirs.push_back("/usr/bin");
    for (const auto& d : dirs) {
        const auto f = std::filesystem::path(d) / "redis-server";
        if (::access(f.c_str(), X_OK) == 0) return f.string();
    }
    return "";
}

// A loopback port nobody listens on now.
inline int freePort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

// One reply of the test's own client, as text ("" for nil; an array's items joined by '\n').
struct Reply {
    int type = 0;
    long long integer = 0;
    std::string text;
    std::vector<std::string> items;
};

class RedisServer {
public:
    // `extra`: more server arguments (the benchmarks raise --maxclients).
    explicit RedisServer(std::vector<std::string> extra = {}) : exe_(findRedisServer()), extra_(std::move(extra)) {
        if (exe_.empty()) return;
        std::string tmpl = (std::filesystem::temp_directory_path() / "quillora-redis-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) return;
        dir_ = tmpl;
        port_ = freePort();
        start();
    }
    ~RedisServer() {
        stop();
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    RedisServer(const RedisServer&) = delete;
    RedisServer& operator=(const RedisServer&) = delete;

    bool installed() const { return !exe_.empty(); }
    bool running() { return pid_ > 0 && ping(); }
    int port() const { return port_; }
    std::string address() const { return "redis://127.0.0.1:" + std::to_string(port_); }

    // Starts it (again, on the same port) and waits until it answers.
    bool start() {
        if (pid_ > 0 || exe_.empty()) return pid_ > 0;
        const std::string port = std::to_string(port_);
        // Made before the fork: the child only execs.
        std::vector<std::string> args{exe_, "--port", port, "--bind", "127.0.0.1", "--save", "", "--appendonly", "no"};
        args.insert(args.end(), extra_.begin(), extra_.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            if (::chdir(dir_.c_str()) != 0) _exit(127);
            int devnull = ::open("/dev/null", O_WRONLY);
            if (devnull >= 0) {
                ::dup2(devnull, 1);
                ::dup2(devnull, 2);
            }
            ::execv(exe_.c_str(), argv.data());
            _exit(127);
        }
        for (int i = 0; i < 200; ++i) {
            if (ping()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Kills it at once, as a crash or a pulled cable would.
    void stop() {
        if (client_) {
            redisFree(client_);
            client_ = nullptr;
        }
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = 0;
    }

    // Stops it where it stands (SIGSTOP), as a stalled server or a frozen host would: connections
    // stay open, nothing is answered; resume() lets it go on with everything it was sent.
    void pause() {
        if (pid_ > 0) ::kill(pid_, SIGSTOP);
    }
    void resume() {
        if (pid_ > 0) ::kill(pid_, SIGCONT);
    }
    pid_t pid() const { return pid_; }

    // A command through the test's own connection.
    Reply run(const std::vector<std::string>& args) {
        Reply out;
        if (!client_) {
            timeval tv{2, 0};
            client_ = redisConnectWithTimeout("127.0.0.1", port_, tv);
            if (!client_ || client_->err) {
                if (client_) redisFree(client_);
                client_ = nullptr;
                out.type = -1;
                return out;
            }
        }
        std::vector<const char*> argv;
        std::vector<size_t> lens;
        for (const auto& a : args) {
            argv.push_back(a.data());
            lens.push_back(a.size());
        }
        auto* r = static_cast<redisReply*>(redisCommandArgv(client_, int(argv.size()), argv.data(), lens.data()));
        if (!r) {
            redisFree(client_);
            client_ = nullptr;
            out.type = -1;
            return out;
        }
        out.type = r->type;
        out.integer = r->integer;
        if (r->str) out.text.assign(r->str, r->len);
        for (size_t i = 0; i < r->elements; ++i)
            out.items.push_back(r->element[i]->str ? std::string(r->element[i]->str, r->element[i]->len) : "");
        freeReplyObject(r);
        return out;
    }

private:
    bool ping() {
        timeval tv{0, 200000};
        redisContext* c = redisConnectWithTimeout("127.0.0.1", port_, tv);
        bool ok = false;
        if (c && !c->err) {
            auto* r = static_cast<redisReply*>(redisCommand(c, "PING"));
            ok = r && r->type == REDIS_REPLY_STATUS;
            if (r) freeReplyObject(r);
        }
        if (c) redisFree(c);
        return ok;
    }

    std::string exe_;
    std::vector<std::string> extra_;
    std::filesystem::path dir_;
    int port_ = 0;
    pid_t pid_ = 0;
    redisContext* client_ = nullptr;
};

} // namespace redistest

// Skips the test, saying why, when redis-server is not installed; fails when it would not start.
#define REQUIRE_REDIS(server)                                                                          \
    do {                                                                                               \
        if (!(server).installed()) GTEST_SKIP() << "redis-server is not installed (apt-get install redis-server)"; \
        ASSERT_TRUE((server).running()) << "redis-server did not start on port " << (server).port();   \
    } while (0)
