#include "platform/redisLink.h"

#include <hiredis/async.h>
#include <hiredis/hiredis.h>
#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plat {

namespace {

// Deep copy, since hiredis frees its reply once onReply() returns. A type not listed becomes Nil,
// and so does an empty element slot, so callers meet only the kinds RedisValue knows.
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
    // The text is taken by length, not up to a terminator, so bytes of zero inside a value
    // survive.
    if (v.kind == RedisValue::Kind::String || v.kind == RedisValue::Kind::Status || v.kind == RedisValue::Kind::Error)
        v.text.assign(r->str ? r->str : "", r->str ? r->len : 0);
    v.integer = r->integer;
    if (v.kind == RedisValue::Kind::Array) {
        v.items.reserve(r->elements);
        for (size_t i = 0; i < r->elements; ++i)
            v.items.push_back(r->element[i] ? copyReply(r->element[i]) : RedisValue{});
    }
    return v;
}

// Real elapsed time on a clock that never steps back; the game clock passed to poll() may be
// virtual and is not used for timeouts.
double msSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// The link whose socket is being read: the reply functions below run inside that read.
thread_local RedisLink* tReading = nullptr;

// Why a link is offline, as said on standard error. Only a connection that never opened is "not
// reached": a server that took it and then answered wrongly or not at all says so.
constexpr const char* kNotReached = "not reached";
constexpr const char* kSilent = "the server does not answer";
constexpr const char* kSlow = "the server answers too slowly";

} // namespace

// hiredis's own reply builders, with limits: the system library allocates whatever count a reply
// announces (a listener answering "*2147483647" costs gigabytes and seconds at every attempt) and
// aborts on a reply nobody asked for. These build the same redisReply objects, so hiredis reads
// them as its own, but return nothing (a reader error, and the connection is dropped) instead.
struct ReplyBuilder {
    static redisReply* make(const redisReadTask* task, int type) {
        RedisLink* link = tReading;
        if (!link) return nullptr;
        if (!task->parent) {
            // The first byte of a reply: it must answer a command of ours.
            if (link->owed_ <= 0) {
                link->refused_ = "the server sent a reply nobody asked for";
                return nullptr;
            }
            // Only a top-level reply settles the debt, because nested elements have a parent and
            // skip this block. The item count starts over with it.
            --link->owed_;
            link->items_ = 0;
        }
        auto* r = static_cast<redisReply*>(std::calloc(1, sizeof(redisReply)));
        if (!r) return nullptr;
        r->type = type;
        return r;
    }
    // Hangs a nested object in its parent's slot. A null from make() passes straight through, so a
    // refusal reaches hiredis.
    static void* attach(const redisReadTask* task, redisReply* r) {
        if (r && task->parent) static_cast<redisReply*>(task->parent->obj)->element[task->idx] = r;
        return r;
    }
    static void* createString(const redisReadTask* task, char* str, size_t len) {
        if (len > kMaxReplyBytes) {
            if (tReading) tReading->refused_ = "the server sent an oversized reply";
            return nullptr;
        }
        redisReply* r = make(task, task->type);
        if (!r) return nullptr;
        r->str = static_cast<char*>(std::malloc(len + 1));
        if (!r->str) {
            std::free(r);
            return nullptr;
        }
        std::memcpy(r->str, str, len);
        r->str[len] = '\0';
        r->len = len;
        return attach(task, r);
    }
    static void* createArray(const redisReadTask* task, int elements) {
        RedisLink* link = tReading;
        if (!link) return nullptr;
        // At top level items_ still holds the previous reply's count, since make() resets it only
        // further down, so 0 is used. Nested arrays add up: 60000 items with an inner array
        // announcing 50000 makes 110000, over the limit of 100000, and is refused before anything
        // is allocated.
        const long long before = task->parent ? link->items_ : 0;
        if (elements < 0 || before + elements > kMaxReplyItems) {
            link->refused_ = "the server announced an absurdly long reply";
            return nullptr;
        }
        redisReply* r = make(task, REDIS_REPLY_ARRAY);
        if (!r) return nullptr;
        link->items_ += elements;
        if (elements > 0) {
            // Zeroed slots let freeObject() release a half-filled array when a later element is
            // refused.
            r->element = static_cast<redisReply**>(std::calloc(size_t(elements), sizeof(redisReply*)));
            if (!r->element) {
                std::free(r);
                return nullptr;
            }
        }
        r->elements = size_t(elements);
        return attach(task, r);
    }
    static void* createInteger(const redisReadTask* task, long long value) {
        redisReply* r = make(task, REDIS_REPLY_INTEGER);
        if (!r) return nullptr;
        r->integer = value;
        return attach(task, r);
    }
    static void* createNil(const redisReadTask* task) { return attach(task, make(task, REDIS_REPLY_NIL)); }
    static void freeObject(void* p) {
        auto* r = static_cast<redisReply*>(p);
        if (!r) return;
        if (r->element) {
            for (size_t i = 0; i < r->elements; ++i) freeObject(r->element[i]);
            std::free(r->element);
        }
        std::free(r->str);
        std::free(r);
    }
};

namespace {
// The entries are positional and must follow the field order of hiredis's struct. The free
// function belongs to the set: it releases exactly what the builders above allocate.
redisReplyObjectFunctions kReplyFunctions = {&ReplyBuilder::createString, &ReplyBuilder::createArray,
                                             &ReplyBuilder::createInteger, &ReplyBuilder::createNil,
                                             &ReplyBuilder::freeObject};
} // namespace

// What one command needs when its answer comes. command() allocates it and hiredis carries it as
// private data; onReply() deletes it, or command() itself when hiredis refuses the command.
struct RedisLink::Sent {
    RedisLink* link;
    Callback cb;
    bool blocking = false;
};

RedisLink::RedisLink(RedisLinkOptions o) : opts_(std::move(o)) {}

RedisLink::~RedisLink() {
    // Must be set before the free, which runs onReply() for each pending command: with it set,
    // onReply() only deletes the record and queues nothing.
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
    reached_ = false;
    redisAsyncContext* ac = redisAsyncConnect(opts_.host.c_str(), opts_.port);
    if (!ac || ac->err) {
        // A name that does not resolve, a refused port, no route: the server was not reached.
        if (ac) redisAsyncFree(ac);
        lastWhy_ = kNotReached;
        report();
        return;
    }
    ac->data = this;
    ac->ev.data = this;
    ac->ev.addWrite = &RedisLink::addWrite;
    ac->ev.delWrite = &RedisLink::delWrite;
    ac->c.reader->fn = &kReplyFunctions;
    redisAsyncSetConnectCallback(ac, &RedisLink::onConnect);
    redisAsyncSetDisconnectCallback(ac, &RedisLink::onDisconnect);
    ac_ = ac;
    state_ = State::Connecting;
    wantWrite_ = true;
    owed_ = items_ = 0;
    refused_ = nullptr;
    connectStarted_ = lastProgress_ = std::chrono::steady_clock::now();
    // The first command on every connection: the password when there is one, else a ping. Only
    // its answer makes the link online, so nothing else is sent unauthenticated.
    const bool withPassword = !opts_.password.empty();
    std::vector<std::string> hello = withPassword ? std::vector<std::string>{"AUTH", opts_.password}
                                                  : std::vector<std::string>{"PING"};
    command(std::move(hello), [this, withPassword](const std::optional<RedisValue>& v) {
        if (!ac_ || state_ != State::Connecting) return;
        if (!v || v->isError()) {
            const char* why = !v ? "no answer"
                              : withPassword ? "the server refused the password"
                              : v->text.rfind("NOAUTH", 0) == 0 ? "the server asks for a password and none is configured"
                                                                : "the server refused the connection";
            dropConnection(why);
            return;
        }
        state_ = State::Online;
        lastWhy_.clear();
        if (opts_.announce)
            std::fprintf(stderr, "game service: connected to redis://%s:%d\n", opts_.host.c_str(), opts_.port);
    });
}

void RedisLink::onConnect(const redisAsyncContext* ac, int status) {
    auto* self = static_cast<RedisLink*>(ac->data);
    if (!self || self->ac_ != ac) return;
    if (status == REDIS_OK) {
        self->reached_ = true;
        return;
    }
    // hiredis frees the context after this returns.
    self->lastWhy_ = kNotReached;
    self->ac_ = nullptr;
    self->state_ = State::Offline;
}

void RedisLink::onDisconnect(const redisAsyncContext* ac, int status) {
    auto* self = static_cast<RedisLink*>(ac->data);
    // A connection dropped by dropConnection() has its reason already.
    if (!self || self->ac_ != ac) return;
    if (self->refused_) self->lastWhy_ = self->refused_;
    else if (!self->reached_) self->lastWhy_ = kNotReached;
    else if (ac->err == REDIS_ERR_EOF) self->lastWhy_ = "the server closed the connection";
    else if (status != REDIS_OK && ac->errstr[0]) self->lastWhy_ = ac->errstr;
    else self->lastWhy_ = "the connection dropped";
    self->ac_ = nullptr;
    self->state_ = State::Offline;
}

void RedisLink::onReply(redisAsyncContext*, void* reply, void* privdata) {
    auto* sent = static_cast<Sent*>(privdata);
    RedisLink* link = sent->link;
    // Each command is taken off the counter it was added to. The checks against zero matter
    // because the counters are unsigned and would wrap.
    if (sent->blocking) {
        if (link->blocking_ > 0) --link->blocking_;
    } else if (link->inFlight_ > 0) {
        --link->inFlight_;
    }
    link->lastProgress_ = std::chrono::steady_clock::now();
    if (!link->closing_ && sent->cb) {
        std::optional<RedisValue> v;
        // A null reply means the connection ended first; the callback then gets an absent value.
        if (reply) v = copyReply(static_cast<redisReply*>(reply));
        link->done_.emplace_back(std::move(sent->cb), std::move(v));
    }
    delete sent;
}

void RedisLink::command(std::vector<std::string> args, Callback cb, double blockMs) {
    if (!ac_ || args.empty()) {
        // Queued rather than called here, so a callback never runs inside the caller's own call to
        // command().
        done_.emplace_back(std::move(cb), std::nullopt);
        return;
    }
    std::vector<const char*> argv;
    std::vector<size_t> lens;
    for (const auto& a : args) {
        argv.push_back(a.data());
        lens.push_back(a.size());
    }
    auto* sent = new Sent{this, std::move(cb), blockMs > 0};
    const auto now = std::chrono::steady_clock::now();
    // After an idle spell lastProgress_ is old. Without this, a command sent 10 s after the last
    // answer would look 10 s overdue and poll() would drop the connection at once.
    if (inFlight_ == 0 && blocking_ == 0) lastProgress_ = now;
    if (redisAsyncCommandArgv(ac_, &RedisLink::onReply, sent, static_cast<int>(argv.size()), argv.data(),
                              lens.data()) != REDIS_OK) {
        done_.emplace_back(std::move(sent->cb), std::nullopt);
        delete sent;
        return;
    }
    ++owed_;
    if (sent->blocking) {
        ++blocking_;
        // With blockMs 10000 and a reply timeout of 3000 the deadline is 13 s from now. There is
        // one deadline for the link, and the latest blocking command sets it.
        blockDeadline_ = now + std::chrono::microseconds(static_cast<long long>((blockMs + opts_.replyTimeoutMs) * 1000));
    } else {
        ++inFlight_;
    }
}

void RedisLink::dropConnection(const char* why) {
    lastWhy_ = why ? why : "";
    if (auto* ac = ac_) {
        ac_ = nullptr;
        redisAsyncFree(ac); // fails what is pending through onReply
    }
    state_ = State::Offline;
    inFlight_ = blocking_ = 0;
    owed_ = 0;
}

void RedisLink::reconnectNow() {
    if (ac_) dropConnection(nullptr);
    nextAttemptMs_ = -1;
}

void RedisLink::close() {
    if (ac_) dropConnection(nullptr);
    runDone();
    reported_ = false;
}

void RedisLink::pump(int timeoutMs) {
    if (!ac_) return;
    pollfd p{ac_->c.fd, POLLIN, 0};
    // While connecting, writability is what signals that the socket has opened, even when nothing
    // waits to be sent.
    if (wantWrite_ || state_ == State::Connecting) p.events |= POLLOUT;
    if (::poll(&p, 1, timeoutMs) <= 0) return;
    // Hang-ups and errors go through the read handler too, so hiredis notices the loss. That
    // handler can free the context and clear ac_, which is why ac_ is tested again after it.
    if (ac_ && (p.revents & (POLLIN | POLLHUP | POLLERR))) {
        tReading = this;
        redisAsyncHandleRead(ac_);
        tReading = nullptr;
        // A reply still arriving may not grow past what any answer of ours needs.
        if (ac_ && ac_->c.reader && ac_->c.reader->len - ac_->c.reader->pos > kMaxReplyBytes)
            dropConnection("the server sent an oversized reply");
    }
    if (ac_ && (p.revents & POLLOUT)) redisAsyncHandleWrite(ac_);
}

void RedisLink::runDone() {
    // Callbacks may send more commands, whose failures land here again.
    while (!done_.empty()) {
        // Moved out and popped before the call, because the callback may append to done_.
        auto [cb, v] = std::move(done_.front());
        done_.pop_front();
        if (cb) cb(v);
    }
}

bool RedisLink::replyUnderway() const {
    if (!ac_) return false;
    // Bytes read and not parsed yet, or an array begun (its first object made) and not finished.
    const redisReader* r = ac_->c.reader;
    return (r && r->len > r->pos) || owed_ < static_cast<long long>(inFlight_ + blocking_);
}

void RedisLink::report() {
    const bool online = state_ == State::Online;
    // The reason is said once it is known (not while a first attempt is still under way), and
    // again only when it changes while offline.
    if (online) said_.clear();
    else if (opts_.announce && !lastWhy_.empty() && lastWhy_ != said_) {
        std::fprintf(stderr, "game service: redis://%s:%d is offline (%s)\n", opts_.host.c_str(), opts_.port,
                     lastWhy_.c_str());
        said_ = lastWhy_;
    }
    if (reported_ && *reported_ == online) return;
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
        dropConnection(!reached_ ? kNotReached : replyUnderway() ? kSlow : kSilent);
    else if (ac_ && ((inFlight_ > 0 && msSince(lastProgress_) > opts_.replyTimeoutMs) ||
                     (blocking_ > 0 && std::chrono::steady_clock::now() > blockDeadline_)))
        dropConnection(replyUnderway() ? kSlow : kSilent);
    if (!ac_ && state_ != State::Offline) state_ = State::Offline;
    runDone();
    report();
}

void RedisLink::settle(double nowMs, double maxMs) {
    const auto start = std::chrono::steady_clock::now();
    do {
        // Runs at least once, even with maxMs 0. The game time stays fixed across the rounds, so
        // with a positive retryMs a failed connection is not tried again within one settle(). More
        // rounds are needed when callbacks send commands, or when the state listener, called after
        // runDone(), queues failures.
        poll(nowMs, std::max(0.0, maxMs - msSince(start)));
    } while ((inFlight_ > 0 || !done_.empty()) && msSince(start) < maxMs);
}

} // namespace plat
