#include "platform/redisLink.h"

#include <hiredis/async.h>
#include <hiredis/hiredis.h>
#include <poll.h>

#include <cstdio>

namespace plat {

namespace {

RedisValue copyReply(const redisReply* r) {
    RedisValue v;
    switch (r->type) {
    case REDIS_REPLY_STRING: v.kind = RedisValue::Kind::String; break;
    case REDIS_REPLY_STATUS: v.kind = RedisValue::Kind::Status; break;
    case REDIS_REPLY_ERROR: v.kind = RedisValue::Kind::Error; break;
    case REDIS_REPLY_INTEGER: v.kind = RedisValue::Kind::Integer; break;
    case REDIS_REPLY_ARRAY: v.kind = RedisValue::Kind::Array; break;
    default: v.kind = RedisValue::Kind::Nil; break;
    }
    if (v.kind == RedisValue::Kind::String || v.kind == RedisValue::Kind::Status || v.kind == RedisValue::Kind::Error)
        v.text.assign(r->str ? r->str : "", r->str ? r->len : 0);
    v.integer = r->integer;
    if (v.kind == RedisValue::Kind::Array)
        for (size_t i = 0; i < r->elements; ++i)
            v.items.push_back(r->element[i] ? copyReply(r->element[i]) : RedisValue{});
    return v;
}

double msSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

} // namespace

struct RedisLink::Sent {
    RedisLink* link;
    Callback cb;
};

RedisLink::RedisLink(RedisLinkOptions o) : opts_(std::move(o)) {}

RedisLink::~RedisLink() {
    closing_ = true;
    if (ac_) {
        auto* ac = ac_;
        ac_ = nullptr;
        redisAsyncFree(ac); // pending callbacks are dropped unrun
    }
}

void RedisLink::addWrite(void* self) { static_cast<RedisLink*>(self)->wantWrite_ = true; }
void RedisLink::delWrite(void* self) { static_cast<RedisLink*>(self)->wantWrite_ = false; }

void RedisLink::startConnect(double nowMs) {
    nextAttemptMs_ = nowMs + opts_.retryMs;
    redisAsyncContext* ac = redisAsyncConnect(opts_.host.c_str(), opts_.port);
    if (!ac) return;
    if (ac->err) {
        lastWhy_ = ac->errstr;
        redisAsyncFree(ac);
        report();
        return;
    }
    ac->data = this;
    ac->ev.data = this;
    ac->ev.addWrite = &RedisLink::addWrite;
    ac->ev.delWrite = &RedisLink::delWrite;
    redisAsyncSetConnectCallback(ac, &RedisLink::onConnect);
    redisAsyncSetDisconnectCallback(ac, &RedisLink::onDisconnect);
    ac_ = ac;
    state_ = State::Connecting;
    wantWrite_ = true;
    connectStarted_ = lastProgress_ = std::chrono::steady_clock::now();
    // The first command on every connection: the password when there is one, else a ping. Only
    // its answer makes the link online, so nothing else is sent unauthenticated.
    std::vector<std::string> hello = opts_.password.empty() ? std::vector<std::string>{"PING"}
                                                            : std::vector<std::string>{"AUTH", opts_.password};
    command(std::move(hello), [this](const std::optional<RedisValue>& v) {
        if (!ac_ || state_ != State::Connecting) return;
        if (!v || v->isError()) {
            dropConnection(v ? "the server refused the password" : "no answer");
            return;
        }
        state_ = State::Online;
        std::fprintf(stderr, "game service: connected to redis://%s:%d\n", opts_.host.c_str(), opts_.port);
    });
}

void RedisLink::onConnect(const redisAsyncContext* ac, int status) {
    auto* self = static_cast<RedisLink*>(ac->data);
    if (!self || status == REDIS_OK) return;
    // hiredis frees the context after this returns.
    self->lastWhy_ = ac->errstr;
    if (self->ac_ == ac) {
        self->ac_ = nullptr;
        self->state_ = State::Offline;
    }
}

void RedisLink::onDisconnect(const redisAsyncContext* ac, int status) {
    auto* self = static_cast<RedisLink*>(ac->data);
    if (!self) return;
    if (status != REDIS_OK && ac->errstr) self->lastWhy_ = ac->errstr;
    if (self->ac_ == ac) {
        self->ac_ = nullptr;
        self->state_ = State::Offline;
    }
}

void RedisLink::onReply(redisAsyncContext*, void* reply, void* privdata) {
    auto* sent = static_cast<Sent*>(privdata);
    RedisLink* link = sent->link;
    if (link->inFlight_ > 0) --link->inFlight_;
    link->lastProgress_ = std::chrono::steady_clock::now();
    if (!link->closing_ && sent->cb) {
        std::optional<RedisValue> v;
        if (reply) v = copyReply(static_cast<redisReply*>(reply));
        link->done_.emplace_back(std::move(sent->cb), std::move(v));
    }
    delete sent;
}

void RedisLink::command(std::vector<std::string> args, Callback cb) {
    if (!ac_ || args.empty()) {
        done_.emplace_back(std::move(cb), std::nullopt);
        return;
    }
    std::vector<const char*> argv;
    std::vector<size_t> lens;
    for (const auto& a : args) {
        argv.push_back(a.data());
        lens.push_back(a.size());
    }
    auto* sent = new Sent{this, std::move(cb)};
    if (inFlight_ == 0) lastProgress_ = std::chrono::steady_clock::now();
    if (redisAsyncCommandArgv(ac_, &RedisLink::onReply, sent, static_cast<int>(argv.size()), argv.data(),
                              lens.data()) != REDIS_OK) {
        done_.emplace_back(std::move(sent->cb), std::nullopt);
        delete sent;
        return;
    }
    ++inFlight_;
}

void RedisLink::dropConnection(const char* why) {
    lastWhy_ = why;
    if (auto* ac = ac_) {
        ac_ = nullptr;
        redisAsyncFree(ac); // fails what is pending through onReply
    }
    state_ = State::Offline;
    inFlight_ = 0;
}

void RedisLink::pump(int timeoutMs) {
    if (!ac_) return;
    pollfd p{ac_->c.fd, POLLIN, 0};
    if (wantWrite_ || state_ == State::Connecting) p.events |= POLLOUT;
    if (::poll(&p, 1, timeoutMs) <= 0) return;
    if (ac_ && (p.revents & (POLLIN | POLLHUP | POLLERR))) redisAsyncHandleRead(ac_);
    if (ac_ && (p.revents & POLLOUT)) redisAsyncHandleWrite(ac_);
}

void RedisLink::runDone() {
    // Callbacks may send more commands, whose failures land here again.
    while (!done_.empty()) {
        auto [cb, v] = std::move(done_.front());
        done_.pop_front();
        if (cb) cb(v);
    }
}

void RedisLink::report() {
    const bool online = state_ == State::Online;
    if (reported_ && *reported_ == online) return;
    if (!online && (!reported_ || *reported_))
        std::fprintf(stderr, "game service: redis://%s:%d is offline (%s)\n", opts_.host.c_str(), opts_.port,
                     lastWhy_.empty() ? "not reached" : lastWhy_.c_str());
    reported_ = online;
    if (stateListener_) stateListener_(online);
}

void RedisLink::poll(double nowMs, double waitMs) {
    lastNowMs_ = nowMs;
    if (!ac_ && nowMs >= nextAttemptMs_) startConnect(nowMs);
    const auto start = std::chrono::steady_clock::now();
    pump(0);
    while (ac_ && inFlight_ > 0 && msSince(start) < waitMs) {
        const int left = static_cast<int>(waitMs - msSince(start)) + 1;
        pump(std::min(left, 50));
        if (state_ == State::Connecting && msSince(connectStarted_) > opts_.connectTimeoutMs) break;
        if (msSince(lastProgress_) > opts_.replyTimeoutMs) break;
    }
    if (ac_ && state_ == State::Connecting && msSince(connectStarted_) > opts_.connectTimeoutMs)
        dropConnection("the connection timed out");
    else if (ac_ && inFlight_ > 0 && msSince(lastProgress_) > opts_.replyTimeoutMs)
        dropConnection("the server stopped answering");
    if (!ac_ && state_ != State::Offline) state_ = State::Offline;
    runDone();
    report();
}

void RedisLink::settle(double nowMs, double maxMs) {
    const auto start = std::chrono::steady_clock::now();
    do {
        poll(nowMs, std::max(0.0, maxMs - msSince(start)));
    } while ((inFlight_ > 0 || !done_.empty()) && msSince(start) < maxMs);
}

} // namespace plat
