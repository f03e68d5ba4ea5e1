#pragma once
// One connection to a Redis server, driven from the game's frame step without ever blocking a
// frame unless asked to. Commands go out as argument vectors (never as text built from input),
// pipelined; their answers come back as plain values through callbacks run from inside poll(),
// never from inside hiredis. A dropped or refused connection fails the pending callbacks (with
// an absent value) and is tried again later; the password, when there is one, is sent first on
// every connection and never written anywhere. Replies are built by functions of our own that
// refuse what no answer of ours can be (a huge array, an oversized string, a reply nobody asked
// for), so a server speaking garbage costs no more than a closed port. Why the link is offline is
// said on standard error once it is known, and again only when it changes.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct redisAsyncContext;

namespace plat {

// A reply, copied out of hiredis so nothing outside this file sees its types.
struct RedisValue {
    enum class Kind { Nil, Integer, String, Status, Error, Array };
    Kind kind = Kind::Nil;
    long long integer = 0;
    std::string text;              // String, Status and Error
    std::vector<RedisValue> items; // Array

    bool isNil() const { return kind == Kind::Nil; }
    bool isError() const { return kind == Kind::Error; }
    bool isArray() const { return kind == Kind::Array; }
    bool isString() const { return kind == Kind::String; }
    bool isInteger() const { return kind == Kind::Integer; }
};

struct RedisLinkOptions {
    std::string host = "127.0.0.1";
    int port = 6379;
    std::string password;           // "" = none
    double connectTimeoutMs = 1500; // real time allowed for a connection to open
    double replyTimeoutMs = 3000;   // real time after which a silent server counts as gone
    double retryMs = 2000;          // game time between connection attempts
    bool announce = true;           // say on standard error when it connects and why it is offline
};

// The most a reply may hold: items in all its arrays together, and bytes waiting to be parsed.
inline constexpr long long kMaxReplyItems = 100000;
inline constexpr std::size_t kMaxReplyBytes = 16u << 20;

class RedisLink {
public:
    // Absent when the command failed to reach the server or its answer never came.
    using Callback = std::function<void(const std::optional<RedisValue>&)>;

    explicit RedisLink(RedisLinkOptions o);
    ~RedisLink();
    RedisLink(const RedisLink&) = delete;
    RedisLink& operator=(const RedisLink&) = delete;

    // Sends a command; `cb` runs from a later poll(). While offline the callback gets nothing at
    // the next poll. A command the server may hold up to `blockMs` (a blocking read) is not waited
    // for by poll() and counts as a stall only once that time and the reply timeout are over.
    void command(std::vector<std::string> args, Callback cb = {}, double blockMs = 0);
    // Does the socket work due now: connects when it is time, sends what is waiting, reads what
    // has arrived, runs the callbacks. Waits up to `waitMs` of real time for the answers still
    // outstanding (0: never waits). `nowMs` is the game clock, which paces reconnecting.
    void poll(double nowMs, double waitMs = 0);
    // Polls until nothing is outstanding or `maxMs` of real time went by.
    void settle(double nowMs, double maxMs);
    bool isOnline() const { return state_ == State::Online; }
    // Called on every change between online and offline (the first report included).
    void setStateListener(std::function<void(bool online)> l) { stateListener_ = std::move(l); }
    // Commands sent and not answered yet, blocking ones left out.
    std::size_t pending() const { return inFlight_; }
    // Drops the connection (failing what is pending) and connects again at the next poll.
    void reconnectNow();
    // Drops the connection, failing what is pending, and stays offline until polled again.
    void close();
    const RedisLinkOptions& options() const { return opts_; }

private:
    enum class State { Offline, Connecting, Online };
    struct Sent;
    void startConnect(double nowMs);
    void dropConnection(const char* why); // why: nullptr for a drop of our own, which has no reason
    bool replyUnderway() const;
    void pump(int timeoutMs);
    void runDone();
    void report();
    static void onConnect(const redisAsyncContext* ac, int status);
    static void onDisconnect(const redisAsyncContext* ac, int status);
    static void onReply(redisAsyncContext* ac, void* reply, void* privdata);
    static void addWrite(void* self);
    static void delWrite(void* self);
    friend struct ReplyBuilder;

    RedisLinkOptions opts_;
    redisAsyncContext* ac_ = nullptr;
    State state_ = State::Offline;
    bool wantWrite_ = false, closing_ = false;
    double nextAttemptMs_ = -1; // game time of the next connection attempt (-1: at once)
    double lastNowMs_ = 0;
    std::chrono::steady_clock::time_point connectStarted_, lastProgress_;
    std::size_t inFlight_ = 0, blocking_ = 0;
    std::chrono::steady_clock::time_point blockDeadline_;
    // Replies the server owes (their first byte not read yet), and items of the one being read.
    long long owed_ = 0, items_ = 0;
    const char* refused_ = nullptr; // why a reply was refused while being read
    std::deque<std::pair<Callback, std::optional<RedisValue>>> done_;
    std::function<void(bool)> stateListener_;
    std::optional<bool> reported_;
    bool reached_ = false; // the current connection opened (the server took it)
    std::string lastWhy_;  // why the link is offline; "" while online or not known yet
    std::string said_;     // the reason said last, while offline
};

} // namespace plat
