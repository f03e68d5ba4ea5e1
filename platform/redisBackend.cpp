/*
 * Runs leaderboards, presence, invitations and two-seat rooms on a Redis server, driven by
 * frame(). link_ carries the commands and their answers, while reader_ carries the blocking reads
 * of the rooms' streams, so a waiting read holds up nothing else. Joins, sends, leaves and
 * agreements are Lua scripts, which Redis runs one at a time, so two players cannot interleave
 * inside one. Messages, leaves and agreements go through outbox_ and are sent again after a drop;
 * other commands are sent once. A room enters rooms_ through opened() and is dropped by
 * leaveRoom() or roomGone(), and checkRoom() brings its members in line with the server.
 */
#include "platform/redisBackend.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "engine/engine.h"
#include "platform/kvStore.h"

namespace plat {

namespace {

// Real time a headless frame waits for outstanding answers (the virtual clock does not move meanwhile).
constexpr double kHeadlessWaitMs = 250;
// Taken from each stream by one XREAD. What is left over comes with the next read, which starts
// after the last entry handled.
constexpr int kMessagesPerRead = 64;
// Checked in send() and again on receipt, so a larger body written by some other client is dropped
// too.
constexpr std::size_t kMaxMessageBytes = 8192;
constexpr std::size_t kMaxListed = 200; // players or rows taken from one answer
// A hint to HSCAN: Redis may return more or fewer entries for a step.
constexpr int kInvitesPerScan = 50;
// The scan script deletes larger bodies on the server, and parseInvitation() applies the same
// bound to what arrives.
constexpr std::size_t kMaxInvitationBytes = 1024;
// The room's hash and member set get this lifetime at creation; its streams get it afresh with
// each entry a script adds.
constexpr int kRoomSeconds = 2 * 3600;
// Set for the whole hash each time an invitation is added, so it counts from the latest one.
constexpr int kInviteSeconds = 3600;
// Set again with each score, so a daily board goes three days after its last submit.
constexpr int kDaySeconds = 3 * 86400;

// Joins a room: the invited player, or anyone when a seat is open to matching; one guest only.
// Answers {1, host, member...}, or {negative code}.
constexpr char kJoinScript[] = R"(
if redis.call('EXISTS', KEYS[1]) == 0 then return {-1} end
local host = redis.call('HGET', KEYS[1], 'host') or ''
if redis.call('SISMEMBER', KEYS[2], ARGV[1]) == 1 then
  local out = {1, host}
  for _, m in ipairs(redis.call('SMEMBERS', KEYS[2])) do out[#out + 1] = m end
  return out
end
if redis.call('HGET', KEYS[1], 'guest') then return {-2} end
if redis.call('HGET', KEYS[1], 'invited') ~= ARGV[1] and redis.call('HGET', KEYS[1], 'open') ~= '1' then return {-3} end
redis.call('HSET', KEYS[1], 'guest', ARGV[1], 'open', '0')
redis.call('SADD', KEYS[2], ARGV[1])
redis.call('XADD', KEYS[3], 'MAXLEN', '~', '100', '*', 'joined', ARGV[1])
redis.call('EXPIRE', KEYS[3], ARGV[2])
local out = {1, host}
for _, m in ipairs(redis.call('SMEMBERS', KEYS[2])) do out[#out + 1] = m end
return out
)";

// Writes a message, once: a number the sender used already (the same message sent again after a
// drop) is not written twice. Answers 1 written, 0 written before, -1 not in the room.
constexpr char kSendScript[] = R"(
if redis.call('SISMEMBER', KEYS[2], ARGV[1]) == 0 then return -1 end
local field = 'sent:' .. ARGV[1]
if tonumber(ARGV[4]) <= tonumber(redis.call('HGET', KEYS[1], field) or '0') then return 0 end
redis.call('HSET', KEYS[1], field, ARGV[4])
redis.call('XADD', KEYS[3], 'MAXLEN', '~', '2000', '*', 'from', ARGV[1], 'to', ARGV[2], 'body', ARGV[3], 'n', ARGV[4])
redis.call('EXPIRE', KEYS[3], ARGV[5])
return 1
)";

// Leaves a room; the last one out removes it, else the others' readers hear of it.
constexpr char kLeaveScript[] = R"(
redis.call('SREM', KEYS[2], ARGV[1])
if redis.call('SCARD', KEYS[2]) == 0 then
  redis.call('DEL', KEYS[1], KEYS[2], KEYS[3], KEYS[4])
  return 1
end
redis.call('XADD', KEYS[4], 'MAXLEN', '~', '100', '*', 'left', ARGV[1])
redis.call('EXPIRE', KEYS[4], ARGV[2])
return 1
)";

// The first value proposed for a key of the room is the one every member gets; nil when the
// proposer is not in the room.
constexpr char kAgreeScript[] = R"(
if redis.call('SISMEMBER', KEYS[2], ARGV[1]) == 0 then return false end
local field = 'agreed:' .. ARGV[2]
local v = redis.call('HGET', KEYS[1], field)
if v then return v end
redis.call('HSET', KEYS[1], field, ARGV[3])
return ARGV[3]
)";

// Takes the first room still waiting for a match that is not this player's; answers {room, host} or nil.
constexpr char kMatchScript[] = R"(
for i = 1, 20 do
  local rid = redis.call('LPOP', KEYS[1])
  if not rid then return false end
  local room = ARGV[2] .. ':room:{' .. rid .. '}'
  local host = redis.call('HGET', room, 'host')
  if host and host ~= ARGV[1] and not redis.call('HGET', room, 'guest') then
    redis.call('HSET', room, 'guest', ARGV[1], 'open', '0')
    redis.call('SADD', room .. ':members', ARGV[1])
    redis.call('XADD', room .. ':events', 'MAXLEN', '~', '100', '*', 'joined', ARGV[1])
    redis.call('EXPIRE', room .. ':events', ARGV[3])
    return {rid, host}
  end
end
return false
)";

// An invitation, unless the invitee's hash is full.
constexpr char kInviteScript[] = R"(
if redis.call('HLEN', KEYS[1]) >= tonumber(ARGV[4]) then return 0 end
redis.call('HSET', KEYS[1], ARGV[1], ARGV[2])
redis.call('EXPIRE', KEYS[1], ARGV[3])
return 1
)";

// One piece of a player's invitations: {next cursor, entries dropped for their size, {id, body...}}.
// An entry too large to be an invitation is removed here, so it never travels.
constexpr char kInviteScanScript[] = R"(
local r = redis.call('HSCAN', KEYS[1], ARGV[1], 'COUNT', ARGV[2])
local out, big, max = {}, {}, tonumber(ARGV[3])
for i = 1, #r[2], 2 do
  local f, v = r[2][i], r[2][i + 1]
  if #f > 64 or #v > max then big[#big + 1] = f else out[#out + 1] = f; out[#out + 1] = v end
end
if #big > 0 then redis.call('HDEL', KEYS[1], unpack(big)) end
return {r[1], #big, out}
)";

// Removes a player whose presence ran out from a room, telling the room's readers.
constexpr char kRemoveScript[] = R"(
if redis.call('SREM', KEYS[2], ARGV[1]) == 1 then
  redis.call('XADD', KEYS[4], 'MAXLEN', '~', '100', '*', 'left', ARGV[1])
  redis.call('EXPIRE', KEYS[4], ARGV[2])
end
return 1
)";

// Each character carries 4 random bits, so the 16 characters used for player, room and invitation
// ids hold 64.
std::string randomHex(int chars) {
    // Not the game's generator: a fixed --seed must not give two players one id.
    std::random_device rd;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < chars; ++i) s += kHex[rd() % 16];
    return s;
}

// A board id becomes part of a key whose parts are parted by colons, so a colon must not get
// through: "a:day" could be taken for another board's daily key.
bool isBoardId(const std::string& s) {
    if (s.empty() || s.size() > 100) return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
    });
}

// A stream entry id "<ms>-<seq>" as two numbers, to compare; none when it is not one.
std::optional<std::pair<std::uint64_t, std::uint64_t>> streamId(const std::string& s) {
    // Both parts must be present, all digits and at most 20 characters, the length of the largest
    // 64-bit number. "5-3" gives {5, 3}, while "5", "5-" and "-3" give none. As numbers, 9-0 comes
    // before 10-0; as text it would come after.
    const auto dash = s.find('-');
    if (dash == std::string::npos || dash == 0 || dash + 1 == s.size() || dash > 20 || s.size() - dash - 1 > 20)
        return std::nullopt;
    for (size_t i = 0; i < s.size(); ++i)
        if (i != dash && !std::isdigit(static_cast<unsigned char>(s[i]))) return std::nullopt;
    // strtoull stops at the dash, so the first number needs no cut of its own.
    return std::pair{std::strtoull(s.c_str(), nullptr, 10), std::strtoull(s.c_str() + dash + 1, nullptr, 10)};
}

// True when the text is an agreed value of ours: a short lower-case word.
bool isToken(const std::string& s) {
    // agree() applies this to the key and the proposal before sending and to the value that comes
    // back.
    return !s.empty() && s.size() <= 16 &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// A score as Redis writes it back: a whole number within what a double holds exactly.
std::optional<std::int64_t> parseScore(const std::string& s) {
    // Goes through strtod because Redis may write a large score with an exponent: "1e3" gives
    // 1000, while "12.5", "12x" and "inf" give none. The limit of 9.0e15 lies just under 2^53,
    // about 9.007e15, up to which a double holds each whole number exactly.
    if (s.empty() || s.size() > 32) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (!end || *end != '\0' || !std::isfinite(v) || v != std::floor(v) || std::fabs(v) > 9.0e15) return std::nullopt;
    return static_cast<std::int64_t>(v);
}

// An empty optional means that no answer came, as when the connection dropped; an error reply is
// an answer, but not a good one.
bool okReply(const std::optional<RedisValue>& v) { return v && !v->isError(); }

// Items that are not strings are left out, so positions in the result need not match those in the
// answer. Anything but an array gives an empty list.
std::vector<std::string> strings(const RedisValue& v) {
    std::vector<std::string> out;
    if (!v.isArray()) return out;
    for (const auto& i : v.items)
        if (i.isString()) out.push_back(i.text);
    return out;
}

} // namespace

// Used for room and invitation ids as well. Colons and braces are refused because these ids are
// set into key names such as the match script's ":room:{id}".
bool isValidPlayerId(const std::string& id) {
    if (id.empty() || id.size() > 64) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    });
}

// The limit is 40 bytes, not characters, so a name in a script of three-byte letters has room for
// 13. Control characters, DEL and broken UTF-8 sequences are refused.
bool isValidDisplayName(const std::string& name) {
    if (name.empty() || name.size() > 40) return false;
    for (size_t i = 0; i < name.size();) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7f) return false;
        // The top bits of the first byte tell how many bytes follow: 0xC3 shifted right by 5 is 6,
        // so one more. A stray continuation byte matches no pattern and gives -1.
        int more = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xe ? 2 : (c >> 3) == 0x1e ? 3 : -1;
        // The sequence has to end inside the string: a three-byte lead at index 0 of a two-byte
        // name gives 0 + 2 >= 2 and is refused.
        if (more < 0 || (more > 0 && i + more >= name.size())) return false;
        for (int k = 1; k <= more; ++k)
            if ((static_cast<unsigned char>(name[i + k]) >> 6) != 0x2) return false;
        i += 1 + more;
    }
    return true;
}

// Returns the stored player when both fields pass their checks, else makes a new one and saves it,
// which replaces a damaged record. With null records each call makes another player.
Player serviceIdentity(KeyValueStore* records) {
    static constexpr char kKey[] = "servicePlayer";
    if (records) {
        if (auto t = records->table(kKey)) {
            Player p{t->strField("id"), t->strField("name")};
            if (isValidPlayerId(p.playerId) && isValidDisplayName(p.alias)) return p;
            std::fprintf(stderr, "game service: the record %s is damaged; making a new player\n", kKey);
        }
    }
    Player p;
    p.playerId = "p-" + randomHex(16);
    // The four hex digits after "p-", in capitals: id "p-3fa9..." gets the alias "Player 3FA9".
    std::string tag = p.playerId.substr(2, 4);
    for (auto& c : tag) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    p.alias = "Player " + tag;
    if (records) {
        auto t = Table::make();
        t->setField("id", p.playerId);
        t->setField("name", p.alias);
        // A failed save does not fail the call: the new player is still returned and serves for
        // this run.
        if (!records->save(kKey, Value(t))) std::fprintf(stderr, "game service: could not keep the player record\n");
    }
    return p;
}

RedisBackend::RedisBackend(eng::Engine& engine, BackendEvents& events, const ServiceSettings& settings)
    : engine_(engine), events_(events), settings_(settings), prefix_(settings.prefix),
      link_(RedisLinkOptions{.host = settings.host, .port = settings.port, .password = settings.password,
                             .connectTimeoutMs = settings.connectTimeoutMs, .replyTimeoutMs = settings.replyTimeoutMs}),
      reader_(RedisLinkOptions{.host = settings.host, .port = settings.port, .password = settings.password,
                               .connectTimeoutMs = settings.connectTimeoutMs,
                               .replyTimeoutMs = settings.replyTimeoutMs, .announce = false}),
      headless_(engine.isHeadless()) {
    link_.setStateListener([this](bool online) { onlineChanged(online); });
    // The handle is kept because the callback holds a bare this; the destructor has to cancel it.
    frame_ = engine_.appSched().onFrame([this](double) { frame(); });
}

// alive_ turns false first, so answers arriving during the last settle() find the callbacks that
// test it switched off. Offline there is nothing to say goodbye to: the room learns of the absence
// when the presence key expires.
RedisBackend::~RedisBackend() {
    *alive_ = false;
    frame_.cancel();
    reader_.close();
    if (!link_.isOnline()) return;
    // What is owed goes first (an end move still waiting, say); then the rooms are left cleanly, so
    // the other player's match ends now rather than when the presence expires.
    flushOutbox();
    // Sent straight on link_ rather than through leaveRoom(), which would raise "leftRoom" and
    // change rooms_ under this loop.
    for (const auto& [id, r] : rooms_) {
        const std::string rk = roomKey(id);
        link_.command({"EVAL", kLeaveScript, "4", rk, rk + ":members", rk + ":msgs", rk + ":events", me_.playerId,
                       std::to_string(kRoomSeconds)});
    }
    // With the presence key gone, players() and checkPeers() in other games no longer count this
    // player as online.
    link_.command({"DEL", key("online:" + me_.playerId)});
    link_.settle(engine_.clock().nowMs(), 300);
}

void RedisBackend::drop(const std::string& what) {
    std::fprintf(stderr, "game service: dropped %s\n", what.c_str());
}

void RedisBackend::settle(double maxMs) { link_.settle(engine_.clock().nowMs(), maxMs); }

// The order within a frame: take in answers and connection changes, send what the clock calls for,
// send the waiting outbox items, start a stream read if none is out, then poll again so that the
// commands made here get a turn before the next frame.
void RedisBackend::frame() {
    const double now = engine_.clock().nowMs();
    // Outside headless runs the wait is 0, so a frame does not stall on the network.
    const double wait = headless_ ? kHeadlessWaitMs : 0;
    link_.poll(now, wait);
    // The reader has work only while the link is up and there is a room; closing it also ends a
    // read left waiting for rooms that are gone.
    if (!link_.isOnline() || rooms_.empty()) reader_.close();
    else reader_.poll(now, wait);
    if (!link_.isOnline()) return;
    // A third of the presence lifetime, so the key is renewed well before it runs out: 30 seconds
    // give a period of 10000 ms. Settings below 1 count as 1.
    const double period = std::max(1, settings_.presenceSeconds) * 1000.0 / 3;
    const bool inRoom = !rooms_.empty();
    if (now >= nextPresenceMs_) {
        nextPresenceMs_ = now + period;
        // One burst a period, sent together: presence and, in a room, a slow look at the room and
        // its players and at the invitations. The rooms' messages and comings and goings are pushed;
        // the look only catches what no push tells (a game of an older build leaving, a room that
        // expired, a player whose game vanished), and a banner can wait during a match.
        announce();
        if (inRoom) {
            for (const auto& [id, r] : rooms_) checkRoom(id);
            checkPeers();
            pollInvitations();
            // In a room the invitations are read with this burst only. The timer moves along too,
            // so the one-second check below does not fire straight away if the room is left right
            // after.
            nextInvitesMs_ = now + period;
        }
    }
    if (!inRoom && now >= nextInvitesMs_) {
        nextInvitesMs_ = now + 1000;
        pollInvitations();
    }
    flushOutbox();
    read();
    link_.poll(now, wait);
    if (!rooms_.empty()) reader_.poll(now, wait);
}

void RedisBackend::onlineChanged(bool online) {
    if (online) {
        // Back (or there for the first time): everything is looked at again at once; a room that
        // is gone now is given up then, not before.
        nextPresenceMs_ = nextInvitesMs_ = 0;
        // With the counter at 0 the next announce() writes the player list and the name as well,
        // in case the server came back without them.
        announced_ = 0;
    } else {
        // No answer will come for what was sent on the lost connection. The items keep their
        // place, and flushOutbox() sends them again in the old order.
        for (auto& o : outbox_) o->sent = false;
        reader_.close();
    }
    events_.backendOnline(online);
}

// An unusable id is replaced by a random one and an unusable alias by "Player", so that the checks
// other games make on them pass. Nothing is sent here: the zeroed timer has the next online frame
// announce the player.
std::string RedisBackend::enter(const Player& wanted) {
    me_.playerId = isValidPlayerId(wanted.playerId) ? wanted.playerId : "p-" + randomHex(16);
    me_.alias = isValidDisplayName(wanted.alias) ? wanted.alias : "Player";
    nextPresenceMs_ = 0;
    announced_ = 0;
    return me_.playerId;
}

// Presence is a key that holds the alias and expires by itself. That it exists means the player is
// online, and players() takes the name to show from it.
void RedisBackend::announce() {
    const std::string ttl = std::to_string(std::max(1, settings_.presenceSeconds));
    link_.command({"SET", key("online:" + me_.playerId), me_.alias, "EX", ttl});
    // The list of players and the name only now and then: they change far less often than presence.
    if (announced_++ % 8 != 0) return;
    // Reached on the 1st, 9th, 17th call and so on since the counter was zeroed. The repeat is
    // needed because players() in another game takes an id out of the set once its presence has
    // run out.
    link_.command({"SADD", key("players"), me_.playerId});
    link_.command({"HSET", key("names"), me_.playerId, me_.alias});
}

// ---- what must get through

void RedisBackend::post(std::vector<std::string> args, std::function<void(const std::optional<RedisValue>&)> done) {
    // The outbox keeps the command until an answer comes. Offline it simply waits there, and the
    // order of posting is the order of sending.
    outbox_.push_back(std::make_shared<Outgoing>(Outgoing{std::move(args), std::move(done)}));
    if (link_.isOnline()) flushOutbox();
}

// Sends what is not yet marked as sent and leaves it queued. An error reply counts as an answer
// and removes the item; only a missing answer leads to another try.
void RedisBackend::flushOutbox() {
    if (!link_.isOnline()) return;
    auto alive = alive_;
    for (const auto& o : outbox_) {
        if (o->sent) continue;
        o->sent = true;
        // The outbox is the owner and the callback only watches, so an answer for an item no
        // longer queued is ignored.
        std::weak_ptr<Outgoing> weak = o;
        link_.command(o->args, [this, alive, weak](const std::optional<RedisValue>& v) {
            if (!*alive) return;
            auto item = weak.lock();
            if (!item) return;
            // Not taken (the connection dropped first): it goes again, in its place, once back.
            if (!v) {
                item->sent = false;
                return;
            }
            // Removed before done runs, since done may post() something new and change outbox_.
            // The locked pointer keeps the item alive through the call.
            std::erase(outbox_, item);
            if (item->done) item->done(v);
        });
    }
}

// ---- leaderboards

void RedisBackend::submitScore(const std::string& boardId, std::int64_t score, const std::string& day,
                               bool lowerBetter, std::function<void(bool)> done) {
    // Scores do not wait in the outbox: offline, or with a bad board id, done gets false before
    // this returns.
    if (!link_.isOnline() || !isBoardId(boardId)) {
        if (done) done(false);
        return;
    }
    // GT and LT have ZADD change a score only for the better, while a player not on the board is
    // added in any case. With GT and 50 stored, 40 changes nothing and 70 replaces it.
    const std::string better = lowerBetter ? "LT" : "GT", s = std::to_string(score);
    // The name goes first because topScores() leaves out a score whose player has no usable name.
    link_.command({"HSET", key("names"), me_.playerId, me_.alias});
    link_.command({"ZADD", key("lb:" + boardId + ":all"), better, s, me_.playerId},
                  [done](const std::optional<RedisValue>& v) {
                      if (done) done(okReply(v));
                  });
    // done reports on the all-time board; the daily board's commands go out without a look at
    // their answers.
    const std::string dayKey = key("lb:" + boardId + ":day:" + day);
    link_.command({"ZADD", dayKey, better, s, me_.playerId});
    link_.command({"EXPIRE", dayKey, std::to_string(kDaySeconds)});
}

// Works in two steps: the sorted set gives ids and scores, then one HMGET gives the names. Rows
// with a malformed id or score, or without a usable name, are left out and not replaced, so the
// list can be shorter than limit.
void RedisBackend::topScores(const std::string& boardId, const std::string& day, bool lowerBetter, int limit,
                             std::function<void(std::vector<ScoreEntry>)> done) {
    if (!link_.isOnline() || !isBoardId(boardId) || limit <= 0) {
        done({});
        return;
    }
    const std::string k = key("lb:" + boardId + (day.empty() ? ":all" : ":day:" + day));
    // The range's end is inclusive, so a limit of 10 asks for 0 to 9. Anything above kMaxListed is
    // cut to it.
    const int n = std::min<int>(limit, kMaxListed);
    auto alive = alive_;
    link_.command(
        {lowerBetter ? "ZRANGE" : "ZREVRANGE", k, "0", std::to_string(n - 1), "WITHSCORES"},
        [this, alive, k, done = std::move(done)](const std::optional<RedisValue>& v) mutable {
            if (!*alive) return;
            std::vector<ScoreEntry> rows;
            if (!v || !v->isArray()) {
                done({});
                return;
            }
            // WITHSCORES gives a flat list of id, score, id, score; testing i + 1 leaves out a
            // last id that has no score.
            for (size_t i = 0; i + 1 < v->items.size(); i += 2) {
                const auto& id = v->items[i];
                const auto score = v->items[i + 1].isString() ? parseScore(v->items[i + 1].text) : std::nullopt;
                if (!id.isString() || !isValidPlayerId(id.text) || !score) {
                    drop("a malformed entry of " + k);
                    continue;
                }
                rows.push_back({0, id.text, "", *score});
            }
            // HMGET without a field is an error, so an empty board is answered here.
            if (rows.empty()) {
                done({});
                return;
            }
            std::vector<std::string> args{"HMGET", key("names")};
            for (const auto& r : rows) args.push_back(r.playerId);
            link_.command(std::move(args), [this, alive, rows, done = std::move(done)](
                                               const std::optional<RedisValue>& names) mutable {
                if (!*alive) return;
                std::vector<ScoreEntry> out;
                // HMGET answers in the order asked, with nil for an unknown field, so item i
                // belongs to rows[i]. When the answer is lost, no row has a name and the result is
                // empty.
                for (size_t i = 0; i < rows.size(); ++i) {
                    const RedisValue* nv = names && names->isArray() && i < names->items.size() ? &names->items[i] : nullptr;
                    if (!nv || !nv->isString() || !isValidDisplayName(nv->text)) {
                        drop("the score of " + rows[i].playerId + " (no usable name)");
                        continue;
                    }
                    ScoreEntry e = rows[i];
                    e.alias = nv->text;
                    // Counted after the filtering, so ranks have no gaps: when the second of three
                    // rows is dropped, the third gets rank 2.
                    e.rank = static_cast<int>(out.size()) + 1;
                    out.push_back(std::move(e));
                }
                done(std::move(out));
            });
        });
}

// ---- presence

void RedisBackend::players(std::function<void(std::vector<Player>)> done) {
    if (!link_.isOnline()) {
        done({});
        return;
    }
    auto alive = alive_;
    // A bounded sample: the picker shows a handful, and a flooded set must not flood the game.
    link_.command({"SRANDMEMBER", key("players"), std::to_string(kMaxListed)}, [this, alive, done = std::move(done)](
                                                    const std::optional<RedisValue>& v) mutable {
        if (!*alive) return;
        // The "players" set does not expire by itself, so it can list players long gone. The
        // presence keys asked for below decide who is online, and an id whose key is nil is taken
        // out of the set.
        std::vector<std::string> ids;
        for (const auto& id : v ? strings(*v) : std::vector<std::string>{}) {
            if (!isValidPlayerId(id)) {
                drop("a malformed player id");
                link_.command({"SREM", key("players"), id});
                continue;
            }
            if (ids.size() < kMaxListed) ids.push_back(id);
        }
        // MGET needs at least one key, so an empty set is answered here.
        if (ids.empty()) {
            done({});
            return;
        }
        // SRANDMEMBER gives no fixed order; sorted, the same players come out in the same order
        // each time. MGET keeps that order, which pairs ids[i] with item i.
        std::sort(ids.begin(), ids.end());
        std::vector<std::string> args{"MGET"};
        for (const auto& id : ids) args.push_back(key("online:" + id));
        link_.command(std::move(args), [this, alive, ids, done = std::move(done)](
                                           const std::optional<RedisValue>& names) mutable {
            if (!*alive) return;
            std::vector<Player> out;
            for (size_t i = 0; i < ids.size(); ++i) {
                const RedisValue* nv = names && names->isArray() && i < names->items.size() ? &names->items[i] : nullptr;
                if (!nv || nv->isNil()) {
                    link_.command({"SREM", key("players"), ids[i]}); // gone: its presence expired
                    continue;
                }
                if (!nv->isString() || !isValidDisplayName(nv->text)) {
                    drop("the presence of " + ids[i] + " (no usable name)");
                    continue;
                }
                out.push_back({ids[i], nv->text});
            }
            done(std::move(out));
        });
    });
}

// ---- invitations

std::optional<Invitation> RedisBackend::parseInvitation(const RedisValue& id, const RedisValue& body) const {
    if (!id.isString() || !isValidPlayerId(id.text) || !body.isString() || body.text.size() > kMaxInvitationBytes)
        return std::nullopt;
    // With exceptions turned off, broken JSON gives a discarded value, for which is_object() is
    // false, so it is refused like any other wrong shape.
    auto j = nlohmann::json::parse(body.text, nullptr, false);
    if (!j.is_object() || !j.contains("room") || !j["room"].is_string() || !j.contains("from") || !j["from"].is_string() ||
        !j.contains("name") || !j["name"].is_string())
        return std::nullopt;
    Invitation inv{id.text, j["room"].get<std::string>(), j["from"].get<std::string>(), j["name"].get<std::string>()};
    // The room id is checked because it is set into a key name. An invitation that names this
    // player as its sender is refused too, and the scan then removes it as malformed.
    if (!isValidPlayerId(inv.roomId) || !isValidPlayerId(inv.inviterId) || !isValidDisplayName(inv.inviterName) ||
        inv.inviterId == me_.playerId)
        return std::nullopt;
    return inv;
}

// Only one read runs at a time: a caller who comes during it has the callback added and shares the
// result. The read goes from the count through the scan steps to invitationsRead(), which is the
// one place that clears running, so each way out has to end there.
void RedisBackend::pollInvitations(std::function<void(std::vector<Invitation>)> then) {
    if (then) scan_.then.push_back(std::move(then));
    if (scan_.running) return;
    scan_.running = true;
    auto alive = alive_;
    const std::string ik = key("invites:" + me_.playerId);
    // The count first: nearly always nothing is waiting, and that costs the server next to nothing.
    link_.command({"HLEN", ik}, [this, alive, ik](const std::optional<RedisValue>& v) {
        if (!*alive) return;
        if (!v || !v->isInteger()) {
            if (v) drop("a malformed answer about the invitations");
            // Without a usable count the known list is carried over, so a dropped connection does
            // not empty the invitations.
            scan_.found = invites_;
            scan_.ids.clear();
            return invitationsRead();
        }
        scan_.found.clear();
        scan_.ids.clear();
        if (v->integer > kMaxInvitations) {
            // More than any honest use leaves: a flood. Cleared whole (freed off the server's main
            // thread), honest invitations among it with it.
            std::fprintf(stderr, "game service: cleared %lld invitations waiting (more than %d is a flood)\n",
                         v->integer, kMaxInvitations);
            link_.command({"UNLINK", ik});
            return invitationsRead();
        }
        if (v->integer <= 0) return invitationsRead();
        scanInvitations("0");
    });
}

// Reads one step and calls itself with the next cursor until Redis answers "0". Malformed entries
// are only collected here; deleting them waits for the end of the scan.
void RedisBackend::scanInvitations(std::string cursor) {
    auto alive = alive_;
    const std::string ik = key("invites:" + me_.playerId);
    link_.command({"EVAL", kInviteScanScript, "1", ik, cursor, std::to_string(kInvitesPerScan),
                   std::to_string(kMaxInvitationBytes)},
                  [this, alive](const std::optional<RedisValue>& v) {
                      if (!*alive) return;
                      const bool shaped = v && v->isArray() && v->items.size() == 3 && v->items[0].isString() &&
                                          v->items[1].isInteger() && v->items[2].isArray();
                      if (!shaped) {
                          if (v) drop("a malformed answer about the invitations");
                          return invitationsRead();
                      }
                      // The script deleted these and sends only their number. The max with 0 keeps
                      // a negative answer from turning into a huge unsigned count.
                      scan_.oversized += std::size_t(std::max(0LL, v->items[1].integer));
                      const auto& entries = v->items[2].items;
                      for (size_t i = 0; i + 1 < entries.size(); i += 2) {
                          const auto inv = parseInvitation(entries[i], entries[i + 1]);
                          if (!inv) {
                              if (entries[i].isString()) scan_.malformed.push_back(entries[i].text);
                              continue;
                          }
                          // HSCAN may return a field twice when the hash changes size during the
                          // scan; the id set lets it in once. The size test holds the list to the
                          // limit if invitations arrive after the count was taken.
                          if (scan_.ids.insert(inv->invitationId).second && scan_.found.size() < std::size_t(kMaxInvitations))
                              scan_.found.push_back(*inv);
                      }
                      const std::string next = v->items[0].text;
                      // A cursor that is not one ends the read rather than looping on it.
                      if (next == "0" || next.empty() || next.size() > 20 ||
                          !std::all_of(next.begin(), next.end(), [](char c) { return c >= '0' && c <= '9'; }))
                          return invitationsRead();
                      scanInvitations(next);
                  });
}

// Ends a read: clears bad and used entries from the server, replaces invites_, announces what is
// new and answers the waiting callers. running turns false first, so one of those callers can
// start another read.
void RedisBackend::invitationsRead() {
    scan_.running = false;
    const std::string ik = key("invites:" + me_.playerId);
    // What could not be an invitation goes in one batch, said in one line.
    if (!scan_.malformed.empty()) {
        std::vector<std::string> args{"HDEL", ik};
        args.insert(args.end(), scan_.malformed.begin(), scan_.malformed.end());
        link_.command(std::move(args));
    }
    if (!scan_.malformed.empty() || scan_.oversized > 0)
        drop(std::to_string(scan_.malformed.size() + scan_.oversized) + " malformed invitations");
    scan_.malformed.clear();
    scan_.oversized = 0;
    // One to a room this player is in already is used up.
    std::vector<std::string> used{"HDEL", ik};
    for (const auto& inv : scan_.found)
        if (rooms_.count(inv.roomId)) used.push_back(inv.invitationId);
    // Command and key are the first two elements, so a size above 2 means there is an entry to
    // delete; HDEL without one would be an error.
    if (used.size() > 2) link_.command(std::move(used));
    std::erase_if(scan_.found, [this](const Invitation& i) { return rooms_.count(i.roomId) > 0; });
    invites_ = std::move(scan_.found);
    scan_.found.clear();
    // Only what is still waiting stays marked as announced.
    std::set<std::string> still;
    for (const auto& inv : invites_)
        if (seenInvites_.count(inv.invitationId)) still.insert(inv.invitationId);
    auto alive = alive_;
    for (const auto& inv : invites_) {
        // `still` starts with the ids announced before that are waiting yet, so the insert
        // succeeds only for new ones. With a and b announced and b and c waiting, it starts as
        // {b}, c goes on to be announced, and seenInvites_ becomes {b, c}.
        if (!still.insert(inv.invitationId).second) continue;
        // A new one is announced only while its room stands: one left from a game long over must
        // not bring a banner, and goes.
        link_.command({"EXISTS", roomKey(inv.roomId)}, [this, alive, inv, ik](const std::optional<RedisValue>& e) {
            if (!*alive || !e || !e->isInteger()) return;
            if (e->integer == 1) events_.backendInvitation(inv);
            else link_.command({"HDEL", ik, inv.invitationId});
        });
    }
    seenInvites_ = std::move(still);
    // The callbacks are moved out before they run, because one of them may call pollInvitations(),
    // which appends to the same list.
    auto then = std::move(scan_.then);
    scan_.then.clear();
    for (auto& t : then) t(invites_);
}

// Reads the invitations anew and then asks for each one's room, answering once the last room is
// known. Offline the answer is an empty list inside the call.
void RedisBackend::freshInvitations(std::function<void(std::vector<Invitation>)> done) {
    if (!link_.isOnline()) {
        done({});
        return;
    }
    auto alive = alive_;
    pollInvitations([this, alive, done = std::move(done)](std::vector<Invitation> list) mutable {
        if (list.empty()) {
            done({});
            return;
        }
        // Only those whose room still stands; the others are cleared away, in one batch.
        auto keep = std::make_shared<std::vector<std::optional<Invitation>>>(list.size());
        // These are shared by the callbacks of all the rooms. keep has a slot for each invitation,
        // so the order survives, and left counts the answers still out. With a, b, c and only b's
        // room gone, keep ends as a, empty, c and stale as b; the callback that brings left to 0
        // finishes.
        auto stale = std::make_shared<std::vector<std::string>>();
        auto left = std::make_shared<size_t>(list.size());
        auto finish = std::make_shared<std::function<void(std::vector<Invitation>)>>(std::move(done));
        for (size_t i = 0; i < list.size(); ++i) {
            const Invitation inv = list[i];
            link_.command({"EXISTS", roomKey(inv.roomId)}, [this, alive, inv, i, keep, stale, left, finish](
                                                               const std::optional<RedisValue>& v) {
                if (!*alive) return;
                // When no answer came, the invitation goes on neither list: it is not shown now,
                // but not deleted either.
                if (v && v->isInteger() && v->integer == 1) (*keep)[i] = inv;
                else if (v) stale->push_back(inv.invitationId);
                if (--*left > 0) return;
                if (!stale->empty()) {
                    std::vector<std::string> args{"HDEL", key("invites:" + me_.playerId)};
                    args.insert(args.end(), stale->begin(), stale->end());
                    link_.command(std::move(args));
                }
                std::vector<Invitation> out;
                for (auto& k : *keep)
                    if (k) out.push_back(*k);
                (*finish)(std::move(out));
            });
        }
    });
}

// ---- rooms

std::vector<std::string> RedisBackend::rooms() const {
    std::vector<std::string> out;
    for (const auto& [id, r] : rooms_) out.push_back(id);
    return out;
}

// The others come first and this player last, the order the local backend uses. A room this player
// is not in gives an empty list.
std::vector<std::string> RedisBackend::participants(const std::string& roomId) const {
    auto it = rooms_.find(roomId);
    if (it == rooms_.end()) return {};
    std::vector<std::string> out;
    for (const auto& m : it->second.members)
        if (m != me_.playerId) out.push_back(m);
    out.push_back(me_.playerId);
    return out;
}

// The one way a room gets into rooms_; `answer` is the name of the event to raise. createRoom()
// passes a new room with no members, so this player is added when missing.
void RedisBackend::opened(Room r, const std::string& answer) {
    // Copied because r is moved into the map before the event needs the id.
    const std::string id = r.id;
    if (std::find(r.members.begin(), r.members.end(), me_.playerId) == r.members.end()) r.members.push_back(me_.playerId);
    rooms_[id] = std::move(r);
    events_.backendRoomEvent({answer, false, id, participants(id)});
}

void RedisBackend::createRoom(const std::vector<std::string>& invitees, int autoMatchMax) {
    if (!link_.isOnline()) {
        events_.backendRoomEvent({"createRoom", true, "", {}});
        return;
    }
    auto alive = alive_;
    std::vector<std::string> guests;
    for (const auto& who : invitees)
        if (who != me_.playerId && isValidPlayerId(who)) guests.push_back(who);
    // Matching applies only when nobody is invited; with a guest named, autoMatchMax has no
    // effect.
    const bool matching = guests.empty() && autoMatchMax > 0;
    if (!invitees.empty() && guests.empty()) {
        events_.backendRoomEvent({"createRoom", true, "", {}});
        return;
    }
    // The commands go out without waiting for each other, and Redis runs one connection's commands
    // in order, so the hash is written before the member set. The room is opened only when the
    // SADD answers; if that fails, the answer is a failed "createRoom".
    auto makeRoom = [this, alive, guests, matching] {
        const std::string rid = "r-" + randomHex(16), rk = roomKey(rid);
        link_.command({"HSET", rk, "host", me_.playerId, "invited", guests.empty() ? "" : guests.front(), "open",
                       matching ? "1" : "0"});
        link_.command({"EXPIRE", rk, std::to_string(kRoomSeconds)});
        link_.command({"SADD", rk + ":members", me_.playerId}, [this, alive, rid, matching](
                                                                  const std::optional<RedisValue>& v) {
            if (!*alive) return;
            if (!okReply(v)) {
                events_.backendRoomEvent({"createRoom", true, "", {}});
                return;
            }
            // Queued only once the room is written: the match script pops an entry and discards it
            // when it finds no host, so one queued too early could be lost.
            if (matching) link_.command({"RPUSH", key("automatch"), rid});
            Room r;
            r.id = rid;
            r.host = me_.playerId;
            opened(std::move(r), "createRoom");
        });
        link_.command({"EXPIRE", rk + ":members", std::to_string(kRoomSeconds)});
        for (const auto& who : guests) {
            const std::string body = nlohmann::json{{"room", rid}, {"from", me_.playerId}, {"name", me_.alias}}.dump();
            // The script answers 0 when the invitee's hash is full. That is logged and the room
            // stays open.
            link_.command({"EVAL", kInviteScript, "1", key("invites:" + who), "i-" + randomHex(16), body,
                           std::to_string(kInviteSeconds), std::to_string(kMaxInvitations)},
                          [who](const std::optional<RedisValue>& v) {
                              if (v && v->isInteger() && v->integer == 0)
                                  std::fprintf(stderr, "game service: %s has too many invitations waiting\n", who.c_str());
                          });
        }
    };
    if (!matching) {
        makeRoom();
        return;
    }
    // A seat another player left open comes first.
    link_.command({"EVAL", kMatchScript, "1", key("automatch"), me_.playerId, prefix_, std::to_string(kRoomSeconds)},
                  [this, alive, makeRoom](const std::optional<RedisValue>& v) {
                      if (!*alive) return;
                      // An error or a lost answer fails the call instead of opening a room of its
                      // own.
                      if (!v || v->isError()) {
                          events_.backendRoomEvent({"createRoom", true, "", {}});
                          return;
                      }
                      // Nil gives an empty list here, so an empty queue goes on to makeRoom().
                      const auto found = strings(*v);
                      if (found.size() == 2 && isValidPlayerId(found[0]) && isValidPlayerId(found[1])) {
                          Room r;
                          r.id = found[0];
                          r.host = found[1];
                          r.guest = me_.playerId;
                          r.members = {found[1], me_.playerId};
                          opened(std::move(r), "createRoom");
                          return;
                      }
                      if (!v->isNil()) drop("a malformed room of the matching list");
                      makeRoom();
                  });
}

// The script tests and takes the seat in one step, so two players after the last seat cannot both
// get it. Its refusals, for a room that is gone, taken or not open to this player, all become the
// same failed "joinRoom" event.
void RedisBackend::joinRoom(const std::string& roomId) {
    if (!link_.isOnline() || !isValidPlayerId(roomId)) {
        events_.backendRoomEvent({"joinRoom", true, "", {}});
        return;
    }
    auto alive = alive_;
    const std::string rk = roomKey(roomId);
    link_.command({"EVAL", kJoinScript, "3", rk, rk + ":members", rk + ":events", me_.playerId,
                   std::to_string(kRoomSeconds)},
                  [this, alive, roomId](const std::optional<RedisValue>& v) {
                      if (!*alive) return;
                      const bool ok = v && v->isArray() && !v->items.empty() && v->items[0].isInteger() &&
                                      v->items[0].integer == 1 && v->items.size() >= 2;
                      if (!ok) {
                          events_.backendRoomEvent({"joinRoom", true, "", {}});
                          return;
                      }
                      Room r;
                      r.id = roomId;
                      // An unusable host is left empty. checkRoom() fills it in later; until then
                      // readMessages() cannot match a sender to that seat.
                      r.host = v->items[1].isString() && isValidPlayerId(v->items[1].text) ? v->items[1].text : "";
                      r.guest = me_.playerId;
                      for (size_t i = 2; i < v->items.size(); ++i)
                          if (v->items[i].isString() && isValidPlayerId(v->items[i].text))
                              r.members.push_back(v->items[i].text);
                      // The invitations to this room are used up.
                      std::vector<std::string> used{"HDEL", key("invites:" + me_.playerId)};
                      for (const auto& inv : invites_)
                          if (inv.roomId == roomId) used.push_back(inv.invitationId);
                      if (used.size() > 2) link_.command(std::move(used));
                      // The local list is trimmed as well, so invitations() stops showing them
                      // before the next read.
                      std::erase_if(invites_, [&](const Invitation& i) { return i.roomId == roomId; });
                      opened(std::move(r), "joinRoom");
                  });
}

// Keeps one read waiting over the streams of all rooms. It is called each frame and does nothing
// while a read is out that covers them.
void RedisBackend::read() {
    if (rooms_.empty() || !link_.isOnline() || !reader_.isOnline()) return;
    // Sorted by being a set, which std::includes below needs. A read that covers more rooms than
    // are left goes on: {a, b} still serves {a}, but {a} does not serve {a, b}.
    std::set<std::string> ids;
    for (const auto& [id, r] : rooms_) ids.insert(id);
    if (reads_ > 0) {
        // A room came since the read began: the read waits on streams without it, so it starts over.
        if (!std::includes(readingFor_.begin(), readingFor_.end(), ids.begin(), ids.end())) reader_.reconnectNow();
        return;
    }
    // XREAD takes all stream names first and then the ids in the same order, so both lists grow in
    // step, two entries a room. Each id is the last one handled, so entries added between two
    // reads are picked up by the next.
    std::vector<std::string> streams, from;
    for (const auto& [id, r] : rooms_) {
        streams.push_back(roomKey(id) + ":msgs");
        streams.push_back(roomKey(id) + ":events");
        from.push_back(r.lastId);
        from.push_back(r.lastEventId);
    }
    auto args = [&](bool block) {
        std::vector<std::string> a{"XREAD"};
        if (block) a.insert(a.end(), {"BLOCK", std::to_string(kBlockMs)});
        a.insert(a.end(), {"COUNT", std::to_string(kMessagesPerRead), "STREAMS"});
        a.insert(a.end(), streams.begin(), streams.end());
        a.insert(a.end(), from.begin(), from.end());
        return a;
    };
    readingFor_ = ids;
    auto alive = alive_;
    auto done = [this, alive](const std::optional<RedisValue>& v) {
        if (*alive) onRead(v);
    };
    // Headless, a read that does not block goes first and is waited for like any answer: what
    // is on the server when the frame runs is read in that frame, on every run alike.
    if (headless_) {
        ++reads_;
        reader_.command(args(false), done);
    }
    ++reads_;
    reader_.command(args(true), done, kBlockMs);
}

// Streams are matched to rooms by their full key, so entries for a room left during the wait match
// nothing and are ignored.
void RedisBackend::onRead(const std::optional<RedisValue>& v) {
    // Counted down for a dropped read too; otherwise read() would take it as still waiting and not
    // start another.
    if (reads_ > 0) --reads_;
    if (!v || v->isNil()) return; // dropped (read again once connected), or nothing new for a while
    if (!v->isArray()) {
        drop(v->isError() ? "a read of the rooms (" + v->text.substr(0, 80) + ")" : "a malformed read of the rooms");
        return;
    }
    for (const auto& stream : v->items) {
        if (!stream.isArray() || stream.items.size() != 2 || !stream.items[0].isString()) {
            drop("a malformed read of the rooms");
            continue;
        }
        // rooms_ is searched anew for each stream, since the answer carries only key names.
        const std::string& name = stream.items[0].text;
        for (auto& [id, r] : rooms_) {
            const std::string rk = roomKey(id);
            if (name == rk + ":msgs") {
                readMessages(r, stream.items[1]);
            } else if (name == rk + ":events" && stream.items[1].isArray()) {
                // Someone came or went: the room is looked at now.
                bool news = false;
                for (const auto& e : stream.items[1].items) {
                    if (!e.isArray() || e.items.empty() || !e.items[0].isString()) continue;
                    const auto at = streamId(e.items[0].text), last = streamId(r.lastEventId);
                    if (!at || (last && *at <= *last)) continue;
                    // What the entries say is not used, only that there are new ones: several
                    // arrivals in one read lead to a single look at the room, and the server's
                    // member list settles who is in.
                    r.lastEventId = e.items[0].text;
                    news = true;
                }
                if (news) checkRoom(id);
            } else {
                continue;
            }
            break;
        }
    }
}

// Compares the server's seats and members with what is held here and raises events for the
// differences. The checking flag allows one look at a room at a time, so the periodic look and a
// stream entry do not double up.
void RedisBackend::checkRoom(const std::string& roomId) {
    auto it = rooms_.find(roomId);
    if (it == rooms_.end() || it->second.checking) return;
    it->second.checking = true;
    auto alive = alive_;
    const std::string rk = roomKey(roomId);
    // Two plain reads in one write: cheaper for the server than a script, and a look now and then
    // needs no more than that.
    auto seats = std::make_shared<std::optional<RedisValue>>();
    // One connection answers in the order of the commands, so this is filled in before the second
    // callback reads it. It touches only the shared holder, not this object, and so needs no test
    // of alive_.
    link_.command({"HMGET", rk, "host", "guest"}, [seats](const std::optional<RedisValue>& v) { *seats = v; });
    link_.command({"SMEMBERS", rk + ":members"}, [this, alive, roomId, seats](const std::optional<RedisValue>& v) {
        if (!*alive) return;
        // Looked up again by id, as the room may have been left while the answers were on their
        // way.
        auto it = rooms_.find(roomId);
        if (it == rooms_.end()) return;
        Room& r = it->second;
        // Cleared before the early returns below; a lost answer would otherwise stop all later
        // looks at this room.
        r.checking = false;
        if (!v || !*seats) return; // out of reach: looked at again when the server answers
        if (!v->isArray() || !(*seats)->isArray()) {
            drop("a malformed answer about room " + roomId);
            return;
        }
        const auto& sv = (*seats)->items;
        // A nil or malformed seat leaves the name known so far in place.
        if (sv.size() == 2) {
            if (sv[0].isString() && isValidPlayerId(sv[0].text)) r.host = sv[0].text;
            if (sv[1].isString() && isValidPlayerId(sv[1].text)) r.guest = sv[1].text;
        }
        std::vector<std::string> members;
        for (const auto& m : strings(*v))
            if (isValidPlayerId(m)) members.push_back(m);
        // r must not be used after this call, which erases the room when this player is no longer
        // among its members.
        membersChanged(r, std::move(members));
    });
}

// Takes the entries in stream order, moves the room's read position past them and hands on those
// addressed to this player from the other seat.
void RedisBackend::readMessages(Room& r, const RedisValue& entries) {
    if (!entries.isArray()) return;
    for (const auto& e : entries.items) {
        const auto at = e.isArray() && e.items.size() == 2 && e.items[0].isString() ? streamId(e.items[0].text) : std::nullopt;
        if (!at) {
            drop("a malformed message in room " + r.id);
            continue;
        }
        // A read that did not block and the one after it can bring the same entries.
        if (const auto last = streamId(r.lastId); last && *at <= *last) continue;
        // Moved on before the contents are checked, so a malformed entry is dropped once and does
        // not come back with each read.
        r.lastId = e.items[0].text;
        // The fields come as a flat list of name, value, name, value. In a map their order does
        // not matter, and pairs that are not both strings are left out.
        std::map<std::string, std::string> f;
        const auto& kv = e.items[1];
        if (kv.isArray())
            for (size_t i = 0; i + 1 < kv.items.size(); i += 2)
                if (kv.items[i].isString() && kv.items[i + 1].isString()) f[kv.items[i].text] = kv.items[i + 1].text;
        if (!f.count("from") || !f.count("to") || !f.count("body")) {
            drop("a malformed message in room " + r.id);
            continue;
        }
        const std::string from = f["from"], to = f["to"];
        if (to != me_.playerId) continue; // someone else's
        // The sender is held against the two seats, not the member list. The leave script does not
        // clear a seat, so the last message of a player who has left since still counts.
        const bool fromSeat = !from.empty() && from != me_.playerId && (from == r.host || from == r.guest);
        if (!fromSeat || f["body"].size() > kMaxMessageBytes) {
            drop("a message in room " + r.id + " not from its other player");
            continue;
        }
        events_.backendMessage({r.id, from, f["body"]});
    }
}

// Raises one event for each difference. For player a, going from {a, b} to {a, c} raises
// "peerJoined" for c and then "peerLeft" for b, both with the participants {c, a}.
void RedisBackend::membersChanged(Room& r, std::vector<std::string> now) {
    // A copy, because roomGone() erases the room that r refers to.
    const std::string roomId = r.id;
    if (std::find(now.begin(), now.end(), me_.playerId) == now.end()) {
        roomGone(roomId); // removed or expired under us
        return;
    }
    // The new list is stored before the events go out, since participants() reads it for them.
    const auto before = r.members;
    r.members = now;
    for (const auto& m : now)
        if (m != me_.playerId && std::find(before.begin(), before.end(), m) == before.end())
            events_.backendRoomEvent({"peerJoined", false, roomId, participants(roomId)});
    for (const auto& m : before)
        if (m != me_.playerId && std::find(now.begin(), now.end(), m) == now.end())
            events_.backendRoomEvent({"peerLeft", false, roomId, participants(roomId)});
}

// Used when the server no longer lists this player. The peers are reported gone first, then the
// room itself; a room already erased raises nothing, so the pair of events comes once.
void RedisBackend::roomGone(const std::string& roomId) {
    if (!rooms_.erase(roomId)) return;
    events_.backendRoomEvent({"peerLeft", false, roomId, {me_.playerId}});
    events_.backendRoomEvent({"leftRoom", false, roomId, {}});
}

void RedisBackend::checkPeers() {
    // A player whose game vanished without leaving is known by its presence running out.
    auto alive = alive_;
    for (const auto& [id, r] : rooms_)
        for (const auto& m : r.members) {
            if (m == me_.playerId) continue;
            // Copied for the callback, as the loop's references into rooms_ may be gone when the
            // answer arrives.
            const std::string roomId = id, peer = m;
            link_.command({"EXISTS", key("online:" + peer)}, [this, alive, roomId, peer](
                                                                 const std::optional<RedisValue>& v) {
                // Only a clear 0 counts as gone. A lost or odd answer leaves the peer in the room
                // until the next look.
                if (!*alive || !v || !v->isInteger() || v->integer != 0) return;
                auto it = rooms_.find(roomId);
                if (it == rooms_.end()) return;
                const std::string rk = roomKey(roomId);
                // The script writes a "left" entry only if the peer was still in the set, so
                // removing the same peer twice tells the readers once.
                link_.command({"EVAL", kRemoveScript, "4", rk, rk + ":members", rk + ":msgs", rk + ":events", peer,
                               std::to_string(kRoomSeconds)});
                // Works on a copy so that membersChanged() can compare it with the old list. The
                // event is raised now; when the stream entry leads to a look at the room later,
                // the lists agree.
                auto members = it->second.members;
                std::erase(members, peer);
                membersChanged(it->second, std::move(members));
            });
        }
}

// True means the message was accepted, not that it arrived. Recipients who are not in the room are
// skipped without changing the result. An unknown room or a message over kMaxMessageBytes gives
// false.
bool RedisBackend::send(const std::string& roomId, const std::vector<std::string>& to, const std::string& message) {
    auto it = rooms_.find(roomId);
    if (it == rooms_.end() || message.size() > kMaxMessageBytes) return false;
    Room& r = it->second;
    const std::string rk = roomKey(roomId);
    // Offline, or into a stall, it waits in the outbox and goes in its turn once the server answers.
    for (const auto& id : to) {
        if (id == me_.playerId || std::find(r.members.begin(), r.members.end(), id) == r.members.end()) continue;
        // The number is fixed when the message is posted, so a repeat after a drop carries the
        // same one and the script writes it once. Each recipient takes its own: after 3, a message
        // to two players uses 4 and 5. The script refuses numbers at or below the last, so the
        // outbox must keep their order.
        post({"EVAL", kSendScript, "3", rk, rk + ":members", rk + ":msgs", me_.playerId, id, message,
              std::to_string(++r.sent), std::to_string(kRoomSeconds)},
             [roomId](const std::optional<RedisValue>& v) {
                 if (v && v->isError())
                     std::fprintf(stderr, "game service: a message to room %s was refused (%s)\n", roomId.c_str(),
                                  v->text.substr(0, 80).c_str());
                 else if (v && v->isInteger() && v->integer < 0)
                     std::fprintf(stderr, "game service: a message to room %s found this player no longer in it\n",
                                  roomId.c_str());
             });
    }
    return true;
}

// The room is forgotten here at once and the server is told through the outbox. Messages posted
// earlier stand ahead of the leave there, so they are sent while this player is still a member.
void RedisBackend::leaveRoom(const std::string& roomId) {
    if (!rooms_.erase(roomId)) return;
    const std::string rk = roomKey(roomId);
    // In the outbox too: a leave sent into a stall still reaches the room when the server is back.
    post({"EVAL", kLeaveScript, "4", rk, rk + ":members", rk + ":msgs", rk + ":events", me_.playerId,
          std::to_string(kRoomSeconds)});
    events_.backendRoomEvent({"leftRoom", false, roomId, {}});
}

// Goes through the outbox, so offline the answer waits for the server. An unknown room, or a key
// or proposal that is not a token, gets none inside the call. When two members propose "red" and
// "blue" for one key, both get the value whose script ran first. The parameter key hides the
// method of that name here.
void RedisBackend::agree(const std::string& roomId, const std::string& key, const std::string& proposal,
                         std::function<void(std::optional<std::string>)> done) {
    if (!rooms_.count(roomId) || !isToken(key) || !isToken(proposal)) {
        done(std::nullopt);
        return;
    }
    auto alive = alive_;
    const std::string rk = roomKey(roomId);
    post({"EVAL", kAgreeScript, "2", rk, rk + ":members", me_.playerId, key, proposal},
         [this, alive, roomId, done = std::move(done)](const std::optional<RedisValue>& v) {
             if (!*alive) return;
             if (v && v->isString() && isToken(v->text)) return done(v->text);
             // Nil is the script's answer for a player not in the room, so it is passed on as no
             // value without a line in the log.
             if (v && !v->isNil()) drop("a malformed agreement in room " + roomId);
             done(std::nullopt);
         });
}

} // namespace plat
