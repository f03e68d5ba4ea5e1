#include "scripts/multiplayerGame.h"

#include <algorithm>
#include <iostream>

#include "engine/engine.h"
#include "platform/gameService.h"
#include "platform/services.h"
#include "round/roundLook.h"
#include "round/seededRandom.h"
#include "round/wordLists.h"
#include "scripts/leanRound.h"
#include "scripts/navigation.h"
#include "theme.h"

namespace quill {

namespace {
using nlohmann::json;
constexpr std::size_t kMaxMoveBytes = 256;
constexpr long long kMaxSeed = 2147483647;
const std::string kSeedAction = "DECIDERANDOM";
const std::string kMovesAction = "VERSION";
const std::string kEndMark = "endGame";
const std::string kOutcome = "outcome", kScored = "scored", kNoContest = "nocontest";
constexpr std::size_t kMaxEarly = 32;
} // namespace

MultiplayerGame::MultiplayerGame(App& app, Role role) : RoundScene(app, settings(this, role)), role_(role) {
    // In the action names P1 is the host and P2 the guest, whichever side reads them.
    const bool host = role == Role::Host;
    myScoreAction_ = host ? "increaseP1Score" : "increaseP2Score";
    myWordsAction_ = host ? "decreaseWordsP1" : "decreaseWordsP2";
    theirScoreAction_ = host ? "increaseP2Score" : "increaseP1Score";
    theirWordsAction_ = host ? "decreaseWordsP2" : "decreaseWordsP1";
}

qround::ModeSettings MultiplayerGame::settings(MultiplayerGame* self, Role role) {
    qround::ModeSettings m = leanSettings();
    m.drawRule = qround::DrawRule::PreDrawnSeeded;
    m.preDrawCount = kWords;
    m.clockRule = {.start = 120 * kWords / 5, .step = -1, .resetEachWord = false};
    m.endRule = {.clockZero = true, .allSolved = true};
    m.shuffleSeed = qround::ShuffleSeed::Generator;
    m.deferredStart = true;
    m.watchesPause = false;
    m.wordsOutOf = kWords;
    m.title = "Multiplayer";
    m.showPlayAgain = false;
    setScreenNames(m, role == Role::Host ? scene::kMatchHost : scene::kMatchGuest);
    m.profileTable = ProfileTable::Match;
    m.look = [] { return qround::leanLook({.endCircle = false, .match = true}); };
    m.exitButton = {.label = "Continue", .scene = scene::kPlayMenu, .effect = eng::Effect::None};
    m.solved = [self](qround::RoundContext& r) {
        r.state.currentScore += 25;
        r.showLines();
        self->sendScore(25, r.state.iteratorCheck, "");
    };
    m.judge = [self](qround::RoundContext& r, const std::string& guess) {
        if (!isOtherWord(r, guess)) return qround::Judgement{};
        // Every time it is entered, the same word again included.
        r.state.currentScore += 15;
        r.showLines();
        self->sendScore(15, r.state.iteratorCheck, guess);
        return otherWordJudgement();
    };
    m.customEnd = [self](qround::RoundContext&) { self->matchEnd(); };
    return m;
}

void MultiplayerGame::loaded() {
    // The room and the opponent of this match, kept: the menus clear the shared ones on entry, which
    // can come before this screen has finished leaving.
    room_ = g().matchId;
    other_ = g().otherPlayerId;
    if (role_ == Role::Host) {
        rSeed_ = engine().clock().epochSeconds() % (kMaxSeed + 1);
        haveSeed_ = true;
    } else {
        rSeed_ = 0;
        haveSeed_ = false;
    }
    g().rSeed = rSeed_;
    round().seedWith(rSeed_);
}

void MultiplayerGame::beforeBuild() {
    drawn_ = holding_ = ended_ = gotEnd_ = sentEnd_ = compared_ = false;
    seatGone_ = linkLost_ = settling_ = agreedScores_ = numbered_ = false;
    linkDownSince_ = -1;
    oppScore_ = 0;
    oppWords_ = kWords;
    step_ = oldSolves_ = 0;
    theirSolved_ = {};
    playFromMs_ = 0;
    theirGuesses_ = 0;
    early_.clear();
    outcome_.clear();
    hidden_.clear();
    *shown_ = false;
    shown_ = std::make_shared<bool>(true);
}

void MultiplayerGame::build(eng::Group& view) {
    RoundScene::build(view);
    const auto& geo = app().screen().geometry;
    const float W = float(geo.screenWidth), H = float(geo.screenHeight);
    const float left = float(geo.screenLeft), top = float(geo.screenTop);
    const bool night = g().isNightMode;
    const eng::Color ink = night ? eng::Color{1, 1, 1, 1} : eng::Color{0, 0, 0, 1};
    auto text = [&](const std::string& s, const std::string& name, float x, float y, float size) {
        auto t = eng::newText(view, {.text = s, .font = "Kronika", .size = size, .x = x, .y = y});
        t->setFillColor(ink);
        t->name = name;
        return t;
    };
    // The opponent's side mirrors the own one on the left.
    const qround::LookObjects& own = round().lookObjects();
    const eng::ObjPtr ownWords = own.wordsLine, ownScore = own.scoreLine;
    const float size = W / 9;
    oppWordsText_ = text(std::to_string(kWords), "wordsLeftP2", left + 5 * W / 6, ownWords ? ownWords->y : top + H / 14, size);
    oppScoreText_ = text("0", "scoreRight", left + 5 * W / 6, ownScore ? ownScore->y : top + H / 14 + 1.3f * size, size);
    countdownText_ = text("Game Begins in 5", "countdown", left + W / 2, top + H / 2, W / 9);
    // Which pair of numbers is whose.
    auto caption = [&](const std::string& s, float x) {
        auto t = eng::newText(view, {.text = s, .font = "GeosansLight", .size = W / 18, .x = x, .y = oppScoreText_->y + 0.85f * size});
        t->setFillColor(ink);
        return t;
    };
    auto you = caption("You", left + W / 6);
    auto them = caption("Opponent", left + 5 * W / 6);

    for (const eng::ObjPtr& o : std::initializer_list<eng::ObjPtr>{own.clockLine, own.skipButton, own.wordsLine, own.scoreLine})
        if (o) hidden_.push_back(o);
    for (const eng::ObjPtr& o : std::initializer_list<eng::ObjPtr>{oppWordsText_, oppScoreText_, you, them}) hidden_.push_back(o);
    for (const auto& o : round().boardOutlines()) hidden_.push_back(o);
    for (auto& o : hidden_) o->isVisible = false;

    // Six steps of the countdown: both sides' ends lie as far apart as their builds.
    playFromMs_ = engine().clock().nowMs() + 6 * 1000;
    // The listener first, then the seed: a reply to it finds the listener there.
    app().services().gameService().setMessageListener([this](const plat::RoomMessage& m) { reactMove(m); });
    sendSeed();
    countdown_ = sched().every(1000, [this] { countdownTick(); });
    roomWatch_ = sched().every(250, [this] { watchRoom(); });
}

void MultiplayerGame::watchRoom() {
    if (compared_) {
        roomWatch_.cancel();
        return;
    }
    if (!room_ || !other_) return;
    auto& gs = app().services().gameService();
    if (!gs.isOnline()) {
        // The game network is gone (or stalled): the play goes on, its moves waiting to go out, and
        // stops once that has lasted too long. Until the server answers again nothing is known of
        // the room.
        const double now = engine().clock().nowMs();
        if (linkDownSince_ < 0) linkDownSince_ = now;
        if (!ended_ && now - linkDownSince_ >= kLinkLostMs) {
            linkLost_ = true;
            if (!drawn_) return giveUpWaiting();
            std::cerr << "match: the game network is gone; the match ends\n";
            round().killClock();
        }
        return;
    }
    linkDownSince_ = -1;
    const auto rooms = gs.rooms();
    // The room gone under this player (lost from the server, expired), or the opponent's seat given
    // up without an end (its game vanished): nothing new can come, so the play ends now rather than
    // on a lone clock, and there are no two ends to compare.
    const bool inRoom = std::find(rooms.begin(), rooms.end(), *room_) != rooms.end();
    const auto members = inRoom ? gs.participants(*room_) : std::vector<std::string>{};
    if (inRoom && std::find(members.begin(), members.end(), *other_) != members.end()) return;
    if (gotEnd_) return; // its end came first: it left having ended
    if (!drawn_ && !ended_) {
        if (inRoom) return; // before the play the guest's own wait for the seed decides
        std::cerr << "match: the room is gone; the match ends\n";
        return giveUpWaiting();
    }
    if (!seatGone_)
        std::cerr << (inRoom ? "match: the opponent left the room; the match ends\n" : "match: the room is gone; the match ends\n");
    seatGone_ = true;
    if (!ended_) round().killClock();
    else settle(kNoContest);
}

void MultiplayerGame::left() {
    *shown_ = false;
    // A match screen that follows has its own listener and room by now.
    if (dynamic_cast<MultiplayerGame*>(engine().scenes().find(engine().scenes().current()))) return;
    app().services().gameService().setMessageListener({});
    // However the screen was left, the opponent is not left waiting out the clock.
    if (!sentEnd_) sendEnd();
    if (room_) app().services().gameService().leaveRoom(*room_);
}

void MultiplayerGame::sendMove(const json& move) {
    const auto& room = room_;
    const auto& other = other_;
    if (!room || !other) return;
    app().services().gameService().sendReliable(*room, {*other}, move.dump());
}

void MultiplayerGame::sendSeed() {
    // The version of the moves goes with every seed, before any score, so the other side knows
    // which form of them to expect even when the first seed found no listener.
    sendMove(json::array({kMovesAction, kMoves}));
    sendMove(json::array({kSeedAction, role_ == Role::Host ? rSeed_ : 0}));
}

void MultiplayerGame::sendEnd() {
    sentEnd_ = true;
    sendMove(json::array({nullptr, nullptr, nullptr, kEndMark}));
}

void MultiplayerGame::sendScore(int points, int word, const std::string& guess) {
    const bool solve = points == 25;
    sendMove(solve ? json::array({myScoreAction_, 25, myWordsAction_, nullptr, word})
                   : json::array({myScoreAction_, 15, nullptr, nullptr, word, guess}));
    // A game that has not said it reads numbered scores (an older one) gets them the old way too,
    // after: one that reads them has had the numbered form first, and ignores the other from then on.
    if (!numbered_) sendMove(solve ? json::array({myScoreAction_, 25, myWordsAction_}) : json::array({myScoreAction_, 15}));
}

void MultiplayerGame::countdownTick() {
    if (ended_) return;
    ++step_;
    if (role_ == Role::Host) sendSeed();  // again at every step, in case the first one found no listener
    if (step_ <= 5) {
        countdownText_->setText("Game Begins in " + std::to_string(5 - step_));
        return;
    }
    countdown_.cancel();
    if (haveSeed_) {
        startPlay();
        return;
    }
    // "Game Begins in 0" stays until the host's seed comes, or the wait runs out.
    holding_ = true;
    seedWait_ = sched().after(kSeedWaitMs, [this] { giveUpWaiting(); });
}

void MultiplayerGame::startPlay() {
    if (drawn_ || ended_) return;
    holding_ = false;
    seedWait_.cancel();
    drawn_ = true;
    countdownText_->isVisible = false;
    for (auto& o : hidden_) o->isVisible = true;
    round().seedWith(rSeed_);
    round().beginPlay();
    round().nightMode();
    round().nightMode();
    // Scores that came first are checked now, against the words drawn.
    auto early = std::move(early_);
    early_.clear();
    for (const auto& [mv, at] : early)
        theirScore(mv[1].get<int>(), mv[4].get<int>(), mv.size() > 5 ? mv[5].get<std::string>() : "", mv.dump(), at);
}

void MultiplayerGame::giveUpWaiting() {
    if (drawn_ || ended_) return;
    holding_ = false;
    ended_ = compared_ = true;
    outcome_ = "NoContest";
    auto& gs = app().services().gameService();
    // "No Opponent" only when the other side failed; this side's own network gone says so.
    const bool offline = linkLost_ || !gs.isOnline();
    std::cerr << (offline ? "match: the game network is gone before the play; the match ends\n"
                          : "match: no seed from the host; the match ends\n");
    sendEnd();
    if (room_) {
        gs.agree(*room_, kOutcome, kNoContest, {});
        gs.leaveRoom(*room_);
    }
    countdownText_->setText(offline ? "Game Network Offline" : "No Opponent");
    overTimer_ = sched().after(3000, [this] { engine().scenes().gotoScene(scene::kPlayMenu, eng::Effect::None); });
}

void MultiplayerGame::matchEnd() {
    ended_ = true;
    countdown_.cancel();
    seedWait_.cancel();
    holding_ = false;
    if (!sentEnd_) sendEnd();
    round().freezeTiles();
    if (gotEnd_) return settle(kScored);
    if (seatGone_) return settle(kNoContest);
    // A move sent just before the other's end may still be on its way: its end is waited for.
    endWait_ = sched().after(kEndWaitMs, [this] { settle(kNoContest); });
}

void MultiplayerGame::settle(const std::string& proposal) {
    if (settling_ || compared_) return;
    settling_ = true;
    endWait_.cancel();
    if (!room_) return verdict(std::nullopt);
    // Both sides ask the room; the first proposal made there is the verdict of both.
    auto shown = shown_;
    app().services().gameService().agree(*room_, kOutcome, proposal, [this, shown](std::optional<std::string> v) {
        if (*shown) verdict(v);
    });
    answerWait_ = sched().after(kAnswerMs, [this] {
        std::cerr << "match: no verdict from the room; no contest\n";
        compareAndSpell(true);
    });
}

void MultiplayerGame::verdict(const std::optional<std::string>& agreed) {
    if (compared_) return;
    if (agreed && *agreed == kScored) {
        agreedScores_ = true;
        // The other's end is in the room before its verdict: it comes, or the answer wait ends it.
        if (gotEnd_) compareAndSpell(false);
        return;
    }
    compareAndSpell(true);
}

void MultiplayerGame::compareAndSpell(bool noContest) {
    if (compared_) return;
    compared_ = true;
    endWait_.cancel();
    answerWait_.cancel();
    if (room_) app().services().gameService().leaveRoom(*room_);
    const int mine = int(round().state().currentScore);
    outcome_ = noContest ? "NoContest" : mine > oppScore_ ? "YOUWIN" : mine == oppScore_ ? "TiedGame" : "YOULOSE";

    // The outcome in letter tiles where the word was, centred so that all of it fits.
    round().destroyLetters();
    if (const auto& row = round().boardRow()) row->isVisible = false;
    for (const auto& o : round().boardOutlines()) o->isVisible = false;
    if (const auto& skip = round().lookObjects().skipButton) skip->isVisible = false;
    const auto& s = app().screen();
    const float W = float(s.geometry.screenWidth);
    const auto look = qround::leanLook({.endCircle = false, .match = true});
    const float rowSpacing = W / 7.2f;
    const float spacing = std::min(rowSpacing, 0.94f * W / float(outcome_.size()));
    const float scale = look->tileScale(s) * spacing / rowSpacing;
    const eng::Point first = look->rowPlace(s, 3);
    for (size_t i = 0; i < outcome_.size(); ++i) {
        char c = outcome_[i];
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        const float x = first.x + (float(i) - float(outcome_.size() - 1) / 2) * spacing;
        auto tile = eng::newImage(view(), look->tilePicture(s, c), x, first.y);
        tile->xScale = tile->yScale = scale;
        // The pictures are white: coloured by day, as drawn at night.
        if (!g().isNightMode) tile->setFillColor(quill::kDefaultMain);
        tile->name = "outcome" + std::to_string(i + 1);
    }
    overTimer_ = sched().after(5000, [this] { round().openResults(); });
}

void MultiplayerGame::opponentEnded() {
    gotEnd_ = true;
    if (!ended_) {
        round().killClock();
        return;
    }
    if (agreedScores_) return compareAndSpell(false);
    settle(kScored);
}

void MultiplayerGame::showOpponent() {
    oppWordsText_->setText(std::to_string(oppWords_));
    oppScoreText_->setText(std::to_string(oppScore_));
}

void MultiplayerGame::drop(const std::string& why, const std::string& text) const {
    // The text is the peer's: only its printable start goes to the log.
    std::string shown = text.substr(0, 80);
    for (char& c : shown)
        if (c < 0x20 || c > 0x7e) c = '?';
    std::cerr << "match: dropped a move (" << why << "): " << shown << "\n";
}

void MultiplayerGame::reactMove(const plat::RoomMessage& m) {
    const auto& room = room_;
    const auto& other = other_;
    if (!room || m.roomId != *room) return drop("another room", m.message);
    if (!other || m.senderId != *other) return drop("not the opponent", m.message);
    if (m.message.size() > kMaxMoveBytes) return drop("too long", m.message);
    const json move = json::parse(m.message, nullptr, false);
    if (move.is_discarded() || !move.is_array() || move.size() < 2 || move.size() > 6) return drop("not a move", m.message);
    // A null slot counts as a missing one.
    auto slot = [&move](size_t i) -> const json* { return i < move.size() && !move[i].is_null() ? &move[i] : nullptr; };
    const json *action = slot(0), *value = slot(1), *words = slot(2), *end = slot(3), *word = slot(4), *guess = slot(5);

    if (!action) {
        if (value || words || word || guess || !end || *end != kEndMark) return drop("not an end", m.message);
        return opponentEnded();
    }
    if (!action->is_string()) return drop("no action", m.message);
    const std::string name = action->get<std::string>();
    if (name == kMovesAction) {
        if (words || end || word || guess || !value || !value->is_number_integer() || value->get<long long>() < 1)
            return drop("bad version", m.message);
        // Once said, it stays said: a later "1" (forged, say) would let the old form count again.
        if (value->get<long long>() >= 2) numbered_ = true;
        return;
    }
    if (name == kSeedAction) {
        if (words || end || word || guess || !value || !value->is_number_integer()) return drop("bad seed", m.message);
        const long long seed = value->is_number_unsigned() ? (long long)std::min<std::uint64_t>(value->get<std::uint64_t>(), kMaxSeed + 1ull)
                                                           : value->get<long long>();
        if (seed < 0 || seed > kMaxSeed) return drop("seed out of range", m.message);
        if (role_ == Role::Host) {
            // The guest's listener is up: the words come from the host's seed, so it gets it again.
            if (!ended_) sendSeed();
            return;
        }
        // The host repeats its seed through the countdown: the same one again is no news.
        if (haveSeed_ && seed == rSeed_) return;
        if (drawn_ || ended_) return drop("seed after the draw", m.message);
        // Its listener is up now: it hears which moves this side speaks.
        if (!haveSeed_) sendMove(json::array({kMovesAction, kMoves}));
        rSeed_ = seed;
        g().rSeed = seed;
        haveSeed_ = true;
        round().seedWith(seed);
        if (holding_) startPlay();
        return;
    }
    if (name != theirScoreAction_) return drop("unknown action", m.message);
    if (!value || !value->is_number_integer() || end) return drop("bad score", m.message);
    const long long points = value->get<long long>();
    if (compared_) return drop("after the end", m.message);
    const double now = engine().clock().nowMs();
    if (word) {
        // The numbered form: the word it was made on, and for another word the word itself.
        if (!word->is_number_integer() || word->get<long long>() < 1 || word->get<long long>() > kWords)
            return drop("bad score", m.message);
        const bool solve = points == 25 && words && *words == theirWordsAction_ && !guess;
        const bool otherWord = points == 15 && !words && guess && guess->is_string();
        if (!solve && !otherWord) return drop("bad score", m.message);
        numbered_ = true;
        if (!drawn_) {
            // Its words are this side's too, once drawn: checked then.
            if (early_.size() >= kMaxEarly) return drop("too many scores before the play", m.message);
            json queued = json::array({name, points, nullptr, nullptr, word->get<int>()});
            if (otherWord) queued.push_back(guess->get<std::string>());
            early_.emplace_back(std::move(queued), now);
            return;
        }
        return theirScore(int(points), word->get<int>(), otherWord ? guess->get<std::string>() : "", m.message, now);
    }
    // The old form, from a game that does not number its scores: at most one solve a word.
    if (numbered_) return drop("an unnumbered score from a game that numbers them", m.message);
    if (slot(4) || slot(5)) return drop("bad score", m.message);
    const bool solve = points == 25 && words && *words == theirWordsAction_;
    const bool otherWord = points == 15 && !words;
    if (!solve && !otherWord) return drop("bad score", m.message);
    if (!drawn_) return drop("a score before the play", m.message);
    if (solve && oppWords_ <= 0) return drop("more solves than words", m.message);
    if (!paced(now)) return drop("faster than play", m.message);
    if (solve) {
        ++oldSolves_;
        oppWords_ -= 1;
    }
    ++theirGuesses_;
    oppScore_ += int(points);
    showOpponent();
}

bool MultiplayerGame::paced(double atMs) const {
    // A judged guess holds the tiles for kGuessMs, so the opponent's n-th score cannot come before
    // (n - 1) of them have passed since its countdown's end; that end is this side's within the slack.
    return double(theirGuesses_) * kGuessMs <= atMs - playFromMs_ + kClockSlackMs;
}

void MultiplayerGame::theirScore(int points, int word, const std::string& guess, const std::string& text, double atMs) {
    if (compared_) return drop("after the end", text);
    const auto& st = round().state();
    const size_t k = size_t(word - 1);
    if (k >= st.list25.size() || k >= st.dReps.size() || k >= st.nReps.size()) return drop("no such word", text);
    if (theirSolved_[k]) return drop("a word solved already", text);
    if (points == 25) {
        if (oppWords_ <= 0) return drop("more solves than words", text);
    } else {
        // Another word the opponent could have spelled there: the word's shown letters, the blanks
        // filled, listed, and not the target.
        const std::string target = st.list25[k];
        const std::string pattern = qround::spliceWord(target, st.dReps[k], st.nReps[k]).pattern;
        bool fits = guess.size() == target.size() && pattern.size() == target.size() && guess != target;
        for (size_t i = 0; fits && i < guess.size(); ++i)
            fits = guess[i] >= 'a' && guess[i] <= 'z' && (pattern[i] == '_' || pattern[i] == guess[i]);
        if (!fits || !(qround::checkDictionary(st.listOfWordsDup, guess, target) ||
                       round().dictionary().contains(qround::toUpperWord(guess))))
            return drop("not a word of that board", text);
    }
    if (!paced(atMs)) return drop("faster than play", text);
    if (points == 25) {
        theirSolved_[k] = true;
        oppWords_ -= 1;
    }
    ++theirGuesses_;
    oppScore_ += points;
    showOpponent();
}

} // namespace quill
