// The two-player match: two phones in one process on one room hub (or each on its own connection to
// one redis-server), from the invitation's "Open" in the room lobby to the result. Both play the same words in the same order, see each other's solves
// on the right, and spell the same outcome; moves that are not the opponent's real moves count for
// nothing.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gameFixture.h"
#include "../support/redisServer.h"
#include "platform/gameService.h"
#include "round/seededRandom.h"
#include "scripts/multiplayerGame.h"
#include "scripts/playMenu.h"
#include "scripts/registry.h"

namespace {

using gametest::GameFixture;
using gametest::SecondGame;
using quill::MultiplayerGame;

void boot(quill::App& app, plat::Services& services, bool night = false) {
    quill::registerScenes(app);
    if (night) services.store().save("settingsTable", plat::Value(plat::Table::list({true, true, true})));
    services.store().save("statTable", plat::Value(plat::Table::list({0, 0, 0, 0, 0, 0, 0, 0, 0})));
    app.start();
    app.engine().advance(600);
}

// One phone's side of the match as its player sees it.
struct Side {
    eng::Engine* engine;
    eng::Driver* driver;
    std::function<std::string(const std::string&)> run;

    MultiplayerGame* match() const { return dynamic_cast<MultiplayerGame*>(engine->scenes().find(engine->scenes().current())); }
    std::string text(const std::string& name) const {
        auto t = std::dynamic_pointer_cast<eng::Text>(driver->findName(name));
        return t ? t->text() : "<none>";
    }
    std::string target() const { return gametest::shownTag(*driver, "wordRow", "target"); }
    std::string pattern() const { return gametest::shownTag(*driver, "wordRow", "pattern"); }
    // The taps that spell, from the bank, another listed word that fits the blanks of the word on
    // show; "" when there is none.
    std::string otherWordTaps(std::string* word = nullptr) const {
        std::map<int, char> free;
        for (int i = 1; i <= 10; ++i)
            if (auto t = driver->findName("tile" + std::to_string(i)); t && t->hasListener()) free[i] = t->tag("type")[0];
        const std::string p = pattern(), t = target();
        for (const auto& upper : match()->round().dictionary().words()) {
            std::string w = upper;
            for (char& c : w) c = char(std::tolower(static_cast<unsigned char>(c)));
            if (w == t || w.size() != p.size()) continue;
            auto left = free;
            std::string taps;
            bool ok = true;
            for (size_t i = 0; ok && i < p.size(); ++i) {
                if (p[i] != '_') {
                    ok = p[i] == w[i];
                    continue;
                }
                auto it = std::find_if(left.begin(), left.end(), [&](auto& kv) { return kv.second == w[i]; });
                ok = it != left.end();
                if (ok) {
                    taps += "tap name:tile" + std::to_string(it->first) + "\n";
                    left.erase(it);
                }
            }
            if (ok) {
                if (word) *word = w;
                return taps;
            }
        }
        return "";
    }
    // Taps the tiles that fill the blanks of the word on show.
    void solve() const {
        std::map<int, char> free;
        for (int i = 1; i <= 10; ++i)
            if (auto t = driver->findName("tile" + std::to_string(i)); t && t->hasListener()) free[i] = t->tag("type")[0];
        const std::string p = pattern(), t = target();
        for (size_t i = 0; i < p.size(); ++i) {
            if (p[i] != '_') continue;
            auto it = std::find_if(free.begin(), free.end(), [&](auto& kv) { return kv.second == t[i]; });
            ASSERT_NE(it, free.end());
            ASSERT_EQ(run("tap name:tile" + std::to_string(it->first)), "");
            free.erase(it);
        }
    }
};

class MatchTest : public GameFixture {
protected:
    std::unique_ptr<SecondGame> guest;
    Side host_, guest_;

    void SetUp() override {
        hub = std::make_shared<plat::RoomHub>();
        guest = secondGame();
        services().gameService().setLocalPlayer("host-id", "Hana");
        guest->services().gameService().setLocalPlayer("guest-id", "Gus");
        const bool night = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()).find("Night") != std::string::npos;
        boot(app(), services(), night);
        boot(guest->app(), guest->services(), night);
        quill::addLobbyCommand(app(), driver());
        quill::addLobbyCommand(guest->app(), guest->driver());
        host_ = {&engine(), &driver(), [this](const std::string& s) { return run(s); }};
        guest_ = {&guest->engine(), &guest->driver(), [this](const std::string& s) { return guest->run(s); }};
    }
    void TearDown() override {
        guest.reset();
        GameFixture::TearDown();
    }
    void both(double ms) { advanceTogether(*guest, ms); }
    std::string hostId() { return services().gameService().localPlayer().playerId; }
    std::string guestId() { return guest->services().gameService().localPlayer().playerId; }

    // Hana invites Gus from the play menu; Gus, on his main menu, opens the invitation and joins.
    // `guestLag` holds Gus's phone still that long after Hana's match began.
    // `hostStill`: Hana's phone stands still from the moment her match screen is up until Gus's is.
    // `guestScene` is where Gus is when the invitation comes; `atAlert` runs while its alert is up;
    // `beforeGuestScreen` once Hana's match screen is up, before Gus's phone moves on to his.
    void meet(double guestLag = 0, bool hostStill = false, const std::string& guestScene = "scripts.mainMenu",
              const std::function<void()>& atAlert = {}, const std::function<void()>& beforeGuestScreen = {}) {
        ASSERT_EQ(guest->run("tap name:playButton\nwait 600\nlobby listen"), "");
        ASSERT_EQ(guest->run("goto " + guestScene + "\nwait 600"), "");
        ASSERT_EQ(run("tap name:playButton\nwait 600\nlobby\ntap Make Game"), "");
        both(200);
        ASSERT_EQ(run("tap Gus"), "");
        both(1300);
        ASSERT_EQ(guest->run("tap name:inviteBanner"), "");
        if (atAlert) atAlert();
        ASSERT_EQ(guest->run("tap Open"), "");
        both(200);
        ASSERT_EQ(guest->run("tap From Hana"), "");
        // One frame of Gus's, for his join to leave his phone; then it reaches Hana first, and Gus's
        // phone may lag behind.
        guest->engine().advance(17);
        for (int i = 0; i < 40 && engine().scenes().current() != "scripts.multiplayerGameP1"; ++i) {
            engine().advance(50);
            if (guestLag <= 0) guest->engine().advance(50);
        }
        ASSERT_EQ(engine().scenes().current(), "scripts.multiplayerGameP1");
        if (guestLag > 0) engine().advance(guestLag);
        if (beforeGuestScreen) beforeGuestScreen();
        for (int i = 0; hostStill && i < 40 && guest->engine().scenes().current() != "scripts.multiplayerGameP2"; ++i)
            guest->engine().advance(50);
        if (!hostStill) both(600);
        ASSERT_EQ(guest->engine().scenes().current(), "scripts.multiplayerGameP2");
    }
    // Both countdowns over and the words drawn.
    void untilPlay() {
        for (int i = 0; i < 400 && !(host_.match()->round().hasBegun() && guest_.match()->round().hasBegun()); ++i) both(50);
        ASSERT_TRUE(host_.match()->round().hasBegun());
        ASSERT_TRUE(guest_.match()->round().hasBegun());
    }
    void guestShot(const std::string& name) {
        if (const char* dir = std::getenv("QUILLORA_SHOTS")) {
            EXPECT_EQ(guest->run("shot " + std::string(dir) + "/" + name + ".png"), "");
        }
    }
    void scoreInFlightAtTheEnd() {
        meet();
        untilPlay();
        for (int i = 0; i < 4; ++i) {
            host_.solve();
            guest_.solve();
            both(1200);
        }
        host_.solve();
        engine().advance(1100);  // Hana's phone alone: her match ends and she sends her end
        ASSERT_TRUE(host_.match()->round().hasEnded());
        guest_.solve();          // Gus solves before her end reaches him
        both(1000);
        EXPECT_EQ(host_.match()->outcome(), "TiedGame");
        EXPECT_EQ(guest_.match()->outcome(), "TiedGame");
    }
    void lateOrRepeatedSeed() {
        meet(3000);
        untilPlay();
        EXPECT_EQ(guest_.match()->round().state().list25, host_.match()->round().state().list25);
        const long long seed = guest_.match()->seed();
        both(3000);
        EXPECT_EQ(guest_.match()->seed(), seed) << "seeds after the draw change nothing";
        EXPECT_EQ(host_.target(), guest_.target());
    }
    // `loseFirstSeed` makes sure Hana's first seed never reaches Gus's screen.
    void guestHoldsAtZero(const std::function<void()>& loseFirstSeed = {}) {
        meet(loseFirstSeed ? 1 : 0, true, "scripts.mainMenu", {}, loseFirstSeed);
        // Gus's phone runs on alone: Hana's first seed went out before his listener was up, and her
        // phone, standing still, sends no other.
        auto* gu = guest_.match();
        ASSERT_NE(gu, nullptr);
        guest->engine().advance(8000);
        ASSERT_FALSE(gu->round().hasBegun());
        EXPECT_EQ(guest_.text("countdown"), "Game Begins in 0");
        both(1500);
        ASSERT_TRUE(gu->round().hasBegun());
        untilPlay();
        EXPECT_EQ(gu->round().state().list25, host_.match()->round().state().list25);
    }
    void leavingMidMatch() {
        meet();
        untilPlay();
        host_.solve();
        both(1200);
        ASSERT_EQ(run("goto scripts.playMenu"), "");
        both(800);
        EXPECT_EQ(engine().scenes().current(), "scripts.playMenu");
        auto* gu = guest_.match();
        ASSERT_NE(gu, nullptr);
        EXPECT_TRUE(gu->round().hasEnded());
        EXPECT_EQ(gu->outcome(), "YOULOSE");
        EXPECT_TRUE(services().gameService().rooms().empty());
        EXPECT_TRUE(guest->services().gameService().rooms().empty());
    }
    void inject(MultiplayerGame* m, const std::string& sender, const std::string& text) {
        m->reactMove({*m->app().g.matchId, sender, text});
    }
    // A listed word other than the target that fits the shown letters of word `k` (from 1) of the
    // match, as that side drew it; "" when there is none.
    static std::string fitting(MultiplayerGame* m, int k) {
        const auto& st = m->round().state();
        const std::string target = st.list25.at(size_t(k - 1));
        const std::string p = qround::spliceWord(target, st.dReps.at(size_t(k - 1)), st.nReps.at(size_t(k - 1))).pattern;
        for (const auto& upper : m->round().dictionary().words()) {
            std::string w = upper;
            for (char& c : w) c = char(std::tolower(static_cast<unsigned char>(c)));
            bool fits = w.size() == p.size() && w != target;
            for (size_t i = 0; fits && i < p.size(); ++i) fits = p[i] == '_' || p[i] == w[i];
            if (fits) return w;
        }
        return "";
    }
    static std::string numberedSolve(const std::string& action, const std::string& words, int k) {
        return "[\"" + action + "\",25,\"" + words + "\",null," + std::to_string(k) + "]";
    }
    static std::string numberedOther(const std::string& action, int k, const std::string& word) {
        return "[\"" + action + "\",15,null,null," + std::to_string(k) + ",\"" + word + "\"]";
    }
};

TEST_F(MatchTest, FromTheInvitationToOneResultOnBothPhones) {
    meet();
    auto* h = host_.match();
    auto* gu = guest_.match();
    ASSERT_NE(h, nullptr);
    ASSERT_NE(gu, nullptr);
    EXPECT_EQ(g().currentScreen, "multiplayer") << "no invitation takes a player out of a match";
    EXPECT_EQ(host_.text("countdown"), "Game Begins in 5");
    EXPECT_EQ(guest_.text("countdown"), "Game Begins in 5");
    EXPECT_NE(guest_.run("tap name:skipButton"), "") << "no skip in the countdown";
    EXPECT_EQ(driver().findName("outline"), nullptr) << "no board's outlines in the countdown";
    untilPlay();
    EXPECT_NE(driver().findName("outline"), nullptr);
    EXPECT_EQ(gu->seed(), h->seed()) << "the guest plays the host's seed";
    EXPECT_EQ(gu->round().state().list25, h->round().state().list25) << "the same five words in the same order";
    EXPECT_EQ(gu->round().state().list25.size(), 5u);
    EXPECT_EQ(host_.target(), guest_.target());
    EXPECT_EQ(host_.text("timerDisplay"), "2:00");
    lookShot("match-host-day");
    guestShot("match-guest-day");

    // A solve on one shows on the other's right-hand side.
    host_.solve();
    EXPECT_EQ(host_.text("wordsLeftP1"), "4");
    EXPECT_EQ(host_.text("scoreLeft"), "25");
    both(100);
    EXPECT_EQ(guest_.text("wordsLeftP2"), "4");
    EXPECT_EQ(guest_.text("scoreRight"), "25");
    guest_.solve();
    both(1200);
    EXPECT_EQ(host_.text("wordsLeftP2"), "4");
    EXPECT_EQ(host_.text("scoreRight"), "25");
    EXPECT_EQ(host_.target(), guest_.target()) << "the second word is the same on both";

    // Hana solves the rest; her last solve ends the match on both phones. Each next word's tiles
    // come 100 ms after its row.
    for (int i = 0; i < 4; ++i) {
        host_.solve();
        both(1000);
        if (i < 3) {
            EXPECT_EQ(driver().findName("tile1"), nullptr) << "no tiles at +1000 ms";
            both(150);
            EXPECT_NE(driver().findName("tile1"), nullptr) << "the tiles at +1100 ms";
        }
        both(200);
    }
    both(200);
    EXPECT_TRUE(h->round().hasEnded());
    EXPECT_TRUE(gu->round().hasEnded());
    EXPECT_EQ(h->outcome(), "YOUWIN");
    EXPECT_EQ(gu->outcome(), "YOULOSE");
    EXPECT_EQ(h->opponentScore(), int(gu->round().state().currentScore));
    EXPECT_EQ(gu->opponentScore(), int(h->round().state().currentScore));
    EXPECT_NE(driver().findName("outcome6"), nullptr);
    for (const char* board : {"wordRow", "outline"}) EXPECT_EQ(driver().findName(board), nullptr) << "the outcome takes the board's place";
    EXPECT_TRUE(services().gameService().rooms().empty()) << "both left the room";
    EXPECT_TRUE(guest->services().gameService().rooms().empty());
    lookShot("match-host-outcome");

    both(5200);
    EXPECT_EQ(run("expect Multiplayer\nexpect Continue\nexpect-not Play Again"), "");
    // "Continue" keeps the lean results' place on the right, beside the hidden "Play Again".
    const auto& geo = app().screen().geometry;
    EXPECT_FLOAT_EQ(driver().findText("Continue")->x, float(geo.screenLeft + 3 * geo.screenWidth / 4));
    lookShot("match-host-results");
    ASSERT_EQ(run("tap Continue"), "");
    both(200);
    EXPECT_EQ(engine().scenes().current(), "scripts.playMenu");

    // The match screen no longer listens: a move in a new room between the two reaches nothing,
    // not even its check.
    const int seen = h->opponentScore();
    testing::internal::CaptureStderr();
    guest->services().gameService().createRoom({hostId()}, 0, 0);
    both(300);
    const auto rooms = guest->services().gameService().rooms();
    ASSERT_EQ(rooms.size(), 1u);
    services().gameService().joinRoom(rooms.front());
    both(300);
    g().matchId = rooms.front();
    ASSERT_TRUE(guest->services().gameService().sendReliable(rooms.front(), {hostId()}, "[\"increaseP2Score\",25,\"decreaseWordsP2\"]"));
    both(300);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("match:"), std::string::npos) << said;
    EXPECT_EQ(h->opponentScore(), seen);
}

TEST_F(MatchTest, TheClockEndsBothAtTheSameTieAtNight) {
    meet();
    ASSERT_TRUE(g().isNightMode);
    ASSERT_TRUE(driver().findName("countdown"));
    EXPECT_EQ(std::static_pointer_cast<eng::Text>(driver().findName("countdown"))->fill.r, 1.f) << "white at night";
    lookShot("match-host-countdown-night");
    untilPlay();
    lookShot("match-host-night");
    guestShot("match-guest-night");
    both(121000);
    auto* h = host_.match();
    auto* gu = guest_.match();
    EXPECT_TRUE(h->round().hasEnded());
    EXPECT_TRUE(gu->round().hasEnded());
    EXPECT_EQ(h->outcome(), "TiedGame");
    EXPECT_EQ(gu->outcome(), "TiedGame");
    EXPECT_NE(driver().findName("outcome8"), nullptr) << "all eight letters on the screen";
    const float W = float(engine().width());
    for (int i = 1; i <= 8; ++i) {
        auto t = driver().findName("outcome" + std::to_string(i));
        ASSERT_TRUE(t) << "outcome letter " << i;
        EXPECT_GT(t->x, 0.f);
        EXPECT_LT(t->x, W);
    }
    lookShot("match-host-outcome-night");
}

// Gus is in the middle of Quick Play when Hana's invitation comes: the alert holds his clock, and
// "Open" takes him into the match, his Quick Play left behind for good.
TEST_F(MatchTest, AnInvitationOpenedDuringQuickPlayLeadsIntoTheMatch) {
    std::string clockAtAlert;
    meet(0, false, "scripts.quickPlay", [&] {
        EXPECT_TRUE(guest->g().universalPause);
        clockAtAlert = guest_.text("timerDisplay");
        guest->engine().advance(3000);
        EXPECT_EQ(guest_.text("timerDisplay"), clockAtAlert) << "the clock holds while the alert is up";
    });
    EXPECT_FALSE(guest->g().universalPause);
    untilPlay();
    EXPECT_EQ(guest_.match()->round().state().list25, host_.match()->round().state().list25);
    EXPECT_EQ(guest->g().currentScreen, "multiplayer");
    both(3000);
    EXPECT_EQ(guest->engine().scenes().current(), "scripts.multiplayerGameP2");
}

// Hana leaves mid-match (any way out of the screen): her end goes out, so Gus's match ends at once
// instead of running out its clock, and neither stays in the room.
TEST_F(MatchTest, LeavingMidMatchEndsItForTheOther) { leavingMidMatch(); }

// Gus's last solve is still on its way when Hana's match has ended: she waits for his end before
// comparing, so both see the tie instead of each their own win.
TEST_F(MatchTest, AScoreInFlightAtTheEndStillCountsOnBothSides) { scoreInFlightAtTheEnd(); }

// The guest's phone comes up late: the host's first seeds find no listener, yet the repeated seed
// brings both onto the same words; and a guest whose countdown ends first waits at 0 for it.
TEST_F(MatchTest, ALateOrRepeatedSeedStillDealsTheSameWords) { lateOrRepeatedSeed(); }

TEST_F(MatchTest, TheGuestHoldsAtZeroUntilTheSeedComes) { guestHoldsAtZero(); }

TEST_F(MatchTest, AGuestWithoutAHostEndsCleanly) {
    meet(0, true);
    // Hana's phone goes quiet for good: her room seat is given up without an end move.
    services().gameService().setMessageListener({});
    services().gameService().leaveRoom(*g().matchId);
    auto* gu = guest_.match();
    guest->engine().advance(17000);
    ASSERT_FALSE(gu->round().hasBegun());
    EXPECT_EQ(guest_.text("countdown"), "No Opponent");
    guest->engine().advance(3500);
    EXPECT_EQ(guest->engine().scenes().current(), "scripts.playMenu");
    EXPECT_TRUE(guest->services().gameService().rooms().empty());
}

// Moves that are not the opponent's real moves, injected on both sides: none changes a score, the
// words left, the words or the end. A real move afterwards still counts.
TEST_F(MatchTest, HostileMovesChangeNothing) {
    meet();
    untilPlay();
    both(3000); // the real moves at the end come at no more than play's pace
    for (bool onHost : {true, false}) {
        SCOPED_TRACE(onHost ? "host" : "guest");
        MultiplayerGame* m = onHost ? host_.match() : guest_.match();
        const std::string other = onHost ? guestId() : hostId();
        const std::string theirs = onHost ? "increaseP2Score" : "increaseP1Score";
        const std::string theirWords = onHost ? "decreaseWordsP2" : "decreaseWordsP1";
        const std::string mine = onHost ? "increaseP1Score" : "increaseP2Score";
        const auto words = m->round().state().list25;
        // Boards with another word to make: `a` first, `c` next (if any); `solved` is one not `a`.
        int a = 0, c = 0;
        for (int k = 1; k <= MultiplayerGame::kWords; ++k)
            if (!fitting(m, k).empty()) (a ? c : a) = (a && c) ? c : k;
        ASSERT_NE(a, 0) << "no board has another word to make";
        const int solved = a == 1 ? 2 : 1;
        const std::string aw = fitting(m, a);
        const std::string solve = "[\"" + theirs + "\",25,\"" + theirWords + "\"]";
        struct Move {
            std::string sender, text;
        };
        const Move moves[] = {
            {other, "[\"VERSION\",1]"}, // said to undo the numbered form, which stays
            {other, "hello"},
            {other, "{}"},
            {other, "[]"},
            {other, "[\"" + theirs + "\"]"},
            {"intruder-id", solve},
            {onHost ? hostId() : guestId(), solve},
            {other, "[\"" + theirs + "\",\"x\",\"" + theirWords + "\"]"},
            {other, "[\"" + theirs + "\",1e9]"},
            {other, "[\"" + theirs + "\",1000000000,\"" + theirWords + "\"]"},
            {other, "[\"" + theirs + "\",25.5,\"" + theirWords + "\"]"},
            {other, "[\"" + theirs + "\",-25,\"" + theirWords + "\"]"},
            {other, "[\"" + theirs + "\",15,\"" + theirWords + "\"]"},
            {other, "[\"" + theirs + "\",25]"},
            {other, "[\"" + theirs + "\",25,\"" + theirWords + "\",\"endGame\",1]"},
            {other, "[\"" + mine + "\",25,\"" + (onHost ? "decreaseWordsP1" : "decreaseWordsP2") + "\"]"},
            {other, "[\"increaseP3Score\",25]"},
            {other, "[\"DECIDERANDOM\",77]"},
            {other, "[\"DECIDERANDOM\",\"7\"]"},
            {other, "[\"DECIDERANDOM\",-1]"},
            {other, "[\"DECIDERANDOM\",2147483648]"},
            {other, "[null,null,null,\"endgame\"]"},
            {other, "[null,1,null,\"endGame\"]"},
            {other, "[null,null,null,true]"},
            {other, std::string(300, '[') + std::string(300, ']')},
            {other, "[\"" + theirs + "\",25,\"" + theirWords + "\"" + std::string(400, ' ') + "]"},
            {other, "[\"" + theirs + "\",25,\"" + theirWords},
            // Numbered, but not a move the opponent's play could make.
            {other, numberedSolve(theirs, theirWords, 0)},
            {other, numberedSolve(theirs, theirWords, 6)},
            {other, "[\"" + theirs + "\",25,\"" + theirWords + "\",null,\"1\"]"},
            {other, "[\"" + theirs + "\",25,\"" + theirWords + "\",null,1.5]"},
            {other, "[\"" + theirs + "\",1000000000,\"" + theirWords + "\",null,1]"},
            {other, "[\"" + theirs + "\",25,null,null,1]"},
            {other, "[\"" + theirs + "\",15,\"" + theirWords + "\",null," + std::to_string(a) + ",\"" + aw + "\"]"},
            {other, numberedOther(theirs, a, words.at(size_t(a - 1)))},
            {other, numberedOther(theirs, a, "zzzzz")},
            {other, numberedOther(theirs, a, aw + "s")},
            {other, numberedOther(theirs, a == 1 ? 2 : 1, aw)},
            {other, "[\"" + theirs + "\",15,null,null," + std::to_string(a) + ",7]"},
            {other, "[\"" + theirs + "\",15,null,\"endGame\"," + std::to_string(a) + ",\"" + aw + "\"]"},
        };
        for (const auto& mv : moves) {
            SCOPED_TRACE(mv.text.substr(0, 60));
            inject(m, mv.sender, mv.text);
            // The same move through the room from another room id counts for nothing either.
            m->reactMove({"room-999", other, solve});
            EXPECT_EQ(m->opponentScore(), 0);
            EXPECT_EQ(m->opponentWordsLeft(), 5);
            EXPECT_FALSE(m->round().hasEnded());
            EXPECT_EQ(m->round().state().list25, words);
        }
        EXPECT_EQ((onHost ? host_ : guest_).text("scoreRight"), "0");
        // A game that numbers its scores: the old form from it counts for nothing.
        inject(m, other, solve);
        inject(m, other, "[\"" + theirs + "\",15]");
        EXPECT_EQ(m->opponentScore(), 0);
        inject(m, other, numberedSolve(theirs, theirWords, solved));
        EXPECT_EQ(m->opponentScore(), 25) << "a real move still counts";
        EXPECT_EQ(m->opponentWordsLeft(), 4);
        inject(m, other, numberedSolve(theirs, theirWords, solved));
        EXPECT_EQ(m->opponentScore(), 25) << "a word is solved once";
        if (const std::string sw = fitting(m, solved); !sw.empty()) inject(m, other, numberedOther(theirs, solved, sw));
        EXPECT_EQ(m->opponentScore(), 25) << "nothing more is made on a solved word";
        inject(m, other, numberedOther(theirs, a, aw));
        EXPECT_EQ(m->opponentScore(), 40);
        inject(m, other, numberedOther(theirs, a, aw));
        EXPECT_EQ(m->opponentScore(), 55) << "another word counts every time";
        if (c) {
            inject(m, other, "[\"" + theirs + "\", 15, null, null, " + std::to_string(c) + ", \"" + fitting(m, c) + "\"]");
            EXPECT_EQ(m->opponentScore(), c == solved ? 55 : 70) << "a null slot counts as a missing one";
        }
        m->reactMove({*m->app().g.matchId, other, "[null,null,null,\"endGame\"]"});
        EXPECT_TRUE(m->round().hasEnded()) << "the opponent's end move ends the match";
    }
}

// Hana spells another word on her board twice: each time counts 15 on both phones, so the two
// sides still compare the same scores.
TEST_F(MatchTest, AnotherWordScoresEveryTimeOnBothSides) {
    meet();
    untilPlay();
    std::string taps, word;
    for (int i = 0; i < 5 && (taps = host_.otherWordTaps(&word)).empty(); ++i) {
        ASSERT_EQ(run("tap name:skipButton"), "");
        both(300);
    }
    ASSERT_FALSE(taps.empty()) << "no other word to spell on any board";
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE(time);
        ASSERT_EQ(host_.otherWordTaps(), taps) << "the tiles are home again";
        ASSERT_EQ(run(taps), "");
        both(1600);
        const int score = 15 * (time + 1);
        EXPECT_EQ(host_.text("scoreLeft"), std::to_string(score));
        EXPECT_EQ(guest_.match()->opponentScore(), score);
        EXPECT_EQ(guest_.text("scoreRight"), std::to_string(score));
    }
    host_.solve();
    both(300);
    EXPECT_EQ(guest_.match()->opponentScore(), 55) << "the target still counts";
}

// A forged flood of one real other word, on both sides: it counts only as fast as play could make
// it, about one a second since the countdown's end, and the opponent's real pace afterwards still
// counts whole.
TEST_F(MatchTest, AFloodOfOtherWordsCountsNoFasterThanPlay) {
    meet();
    untilPlay();
    struct Flooded {
        MultiplayerGame* m;
        std::string other, move;
    };
    std::vector<Flooded> sides;
    for (bool onHost : {true, false}) {
        MultiplayerGame* m = onHost ? host_.match() : guest_.match();
        int k = 1;
        while (k < MultiplayerGame::kWords && fitting(m, k).empty()) ++k;
        ASSERT_FALSE(fitting(m, k).empty()) << "no board has another word to make";
        sides.push_back({m, onHost ? guestId() : hostId(), numberedOther(onHost ? "increaseP2Score" : "increaseP1Score", k, fitting(m, k))});
    }
    // Fifty of the move at once on each side; how many of them counted.
    auto flood = [&] {
        std::vector<int> counted;
        for (const auto& side : sides) {
            const int before = side.m->opponentScore();
            testing::internal::CaptureStderr();
            for (int i = 0; i < 50; ++i) inject(side.m, side.other, side.move);
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_NE(said.find("faster than play"), std::string::npos) << said.substr(0, 300);
            counted.push_back((side.m->opponentScore() - before) / 15);
        }
        return counted;
    };
    // Moments into the play, the slack for the two countdowns is all it has.
    for (int n : flood()) {
        EXPECT_GE(n, 1);
        EXPECT_LE(n, 2 + int(MultiplayerGame::kClockSlackMs / MultiplayerGame::kGuessMs));
    }
    both(10000);
    for (int n : flood()) EXPECT_NEAR(n, 10, 1) << "ten seconds later, ten more";
    // The opponent's own pace is never too fast, right after a flood too.
    std::vector<int> scores;
    for (const auto& side : sides) scores.push_back(side.m->opponentScore());
    for (int i = 1; i <= 5; ++i) {
        both(1100);
        for (size_t s = 0; s < sides.size(); ++s) {
            inject(sides[s].m, sides[s].other, sides[s].move);
            EXPECT_EQ(sides[s].m->opponentScore(), scores[s] + 15 * i) << (s == 0 ? "host" : "guest");
        }
    }
    for (const auto& side : sides) {
        EXPECT_EQ(side.m->opponentWordsLeft(), MultiplayerGame::kWords);
        EXPECT_FALSE(side.m->round().hasEnded());
    }
}

// The same match with each phone on its own connection to one redis-server: the moves travel through
// the room's stream, so they must arrive in order and without loss, and only the seats' own count.
class RedisMatchTest : public MatchTest {
protected:
    redistest::RedisServer server;
    void SetUp() override {
        REQUIRE_REDIS(server);
        ASSERT_EQ(plat::parseServiceAddress(server.address(), service), "");
        MatchTest::SetUp();
    }
    // Both phones' time runs until `done` holds (at most `ms`); whether it came.
    bool until(const std::function<bool()>& done, double ms = 4000) {
        for (double t = 0; t < ms && !done(); t += 50) both(50);
        return done();
    }
    std::string msgsKey() { return service.prefix + ":room:{" + *g().matchId + "}:msgs"; }
    std::string hostLog() {
        EXPECT_EQ(run("log"), "");
        return out();
    }
    std::string guestLog() {
        EXPECT_EQ(guest->run("log"), "");
        return guest->out();
    }
};

TEST_F(RedisMatchTest, PlayedToTheEndOverOneServer) {
    meet();
    auto* h = host_.match();
    auto* gu = guest_.match();
    ASSERT_NE(h, nullptr);
    ASSERT_NE(gu, nullptr);
    untilPlay();
    EXPECT_EQ(gu->seed(), h->seed()) << "the guest plays the host's seed";
    ASSERT_EQ(h->round().state().list25.size(), 5u);
    EXPECT_EQ(gu->round().state().list25, h->round().state().list25) << "the same five words in the same order";
    EXPECT_EQ(host_.target(), guest_.target());

    host_.solve();
    EXPECT_TRUE(until([&] { return guest_.text("wordsLeftP2") == "4" && guest_.text("scoreRight") == "25"; }))
        << guest_.text("wordsLeftP2") << " " << guest_.text("scoreRight");
    guest_.solve();
    EXPECT_TRUE(until([&] { return host_.text("wordsLeftP2") == "4"; }));
    EXPECT_EQ(host_.text("scoreRight"), "25");
    both(1200);
    EXPECT_EQ(host_.target(), guest_.target()) << "the second word is the same on both";

    // A third client writes into the room's stream, once as nobody of the room and once without the
    // fields of a message: both are dropped where they are read, and the match goes on.
    testing::internal::CaptureStderr();
    const std::string solve = "[\"increaseP2Score\",25,\"decreaseWordsP2\"]";
    EXPECT_EQ(server.run({"XADD", msgsKey(), "*", "from", "intruder-id", "to", hostId(), "body", solve}).type, REDIS_REPLY_STRING);
    EXPECT_EQ(server.run({"XADD", msgsKey(), "*", "junk", "1"}).type, REDIS_REPLY_STRING);
    both(600);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("not from its other player"), std::string::npos) << said;
    EXPECT_NE(said.find("a malformed message"), std::string::npos) << said;
    EXPECT_EQ(h->opponentScore(), 25);
    EXPECT_EQ(h->opponentWordsLeft(), 4);

    // Hana solves the rest quickly, each move on the heels of the last: all of them arrive, in order.
    for (int i = 0; i < 4; ++i) {
        host_.solve();
        both(1100);
    }
    EXPECT_TRUE(until([&] { return !h->outcome().empty() && !gu->outcome().empty(); }, 6000));
    EXPECT_EQ(h->outcome(), "YOUWIN");
    EXPECT_EQ(gu->outcome(), "YOULOSE");
    EXPECT_EQ(gu->opponentScore(), 125);
    EXPECT_EQ(gu->opponentWordsLeft(), 0);
    EXPECT_EQ(h->opponentScore(), int(gu->round().state().currentScore));
    EXPECT_EQ(gu->opponentScore(), int(h->round().state().currentScore));
    EXPECT_TRUE(until([&] { return services().gameService().rooms().empty() && guest->services().gameService().rooms().empty(); }));

    both(5200);
    EXPECT_EQ(server.run({"EXISTS", msgsKey()}).integer, 0) << "the last one out removes the room";
    for (auto* side : {&host_, &guest_}) {
        EXPECT_EQ(side->run("expect Multiplayer\ntap Continue"), "");
    }
    both(300);
    EXPECT_EQ(engine().scenes().current(), "scripts.playMenu");
    EXPECT_EQ(guest->engine().scenes().current(), "scripts.playMenu");
}

// The server dies mid-match and comes back: neither game crashes, both end the match at once on the
// same scores, and what each keeps (its player, its stats) is whole.
TEST_F(RedisMatchTest, TheServerGoneMidMatchEndsItCleanlyForBoth) {
    meet();
    untilPlay();
    auto* h = host_.match();
    auto* gu = guest_.match();
    host_.solve();
    ASSERT_TRUE(until([&] { return gu->opponentScore() == 25; }));
    const auto hostPlayer = record("servicePlayer"), guestPlayer = guest->services().store().table("servicePlayer");
    ASSERT_TRUE(hostPlayer && guestPlayer);
    const std::string hostId0 = hostPlayer->strField("id"), guestId0 = guestPlayer->strField("id");
    hostLog();
    guestLog();
    auto records = [&](SecondGame* side) {
        const std::string lines = "record servicePlayer\nrecord statTable\nrecord settingsTable";
        EXPECT_EQ(side ? side->run(lines) : run(lines), "");
        return side ? side->out() : out();
    };
    const std::string hostRecords = records(nullptr), guestRecords = records(guest.get());
    ASSERT_NE(hostRecords.find(hostId0), std::string::npos) << hostRecords;

    server.stop();
    // Gone is not known from out of reach: the play goes on for a while, then stops on both, and
    // with no two ends exchanged neither can know what the other counted.
    EXPECT_FALSE(until([&] { return h->round().hasEnded() || gu->round().hasEnded(); }, MultiplayerGame::kLinkLostMs - 1000));
    EXPECT_TRUE(until([&] { return h->round().hasEnded() && gu->round().hasEnded(); }, 1500))
        << "the play stops well before the clock runs out";
    EXPECT_TRUE(until([&] { return !h->outcome().empty() && !gu->outcome().empty(); },
                      MultiplayerGame::kEndWaitMs + MultiplayerGame::kAnswerMs + 1000));
    EXPECT_EQ(h->outcome(), "NoContest");
    EXPECT_EQ(gu->outcome(), "NoContest");
    lookShot("match-host-outcome-server-gone");
    guestShot("match-guest-outcome-server-gone");
    EXPECT_NE(hostLog().find("game network offline"), std::string::npos);
    EXPECT_NE(guestLog().find("game network offline"), std::string::npos);

    ASSERT_TRUE(server.start());
    both(6000);
    EXPECT_NE(hostLog().find("game network online"), std::string::npos);
    EXPECT_NE(guestLog().find("game network online"), std::string::npos);
    for (auto* side : {&host_, &guest_}) {
        EXPECT_EQ(side->run("expect Multiplayer\ntap Continue"), "");
    }
    both(600);
    EXPECT_EQ(engine().scenes().current(), "scripts.playMenu");
    EXPECT_EQ(guest->engine().scenes().current(), "scripts.playMenu");
    EXPECT_EQ(record("servicePlayer")->strField("id"), hostId0);
    EXPECT_EQ(guest->services().store().table("servicePlayer")->strField("id"), guestId0);
    EXPECT_EQ(records(nullptr), hostRecords);
    EXPECT_EQ(records(guest.get()), guestRecords);
    // Both are back on the server as present players.
    EXPECT_TRUE(until([&] { return server.run({"EXISTS", service.prefix + ":online:" + hostId()}).integer == 1 &&
                                   server.run({"EXISTS", service.prefix + ":online:" + guestId()}).integer == 1; }));
}

// The cases where timing matters, over the server: a late guest, a guest holding for the seed, a
// score in flight at the end, a player leaving mid-match.
TEST_F(RedisMatchTest, AScoreInFlightAtTheEndStillCountsOnBothSides) { scoreInFlightAtTheEnd(); }
TEST_F(RedisMatchTest, ALateOrRepeatedSeedStillDealsTheSameWords) { lateOrRepeatedSeed(); }
// Over the server a room's messages are read from its first, so the first seed is made to miss.
TEST_F(RedisMatchTest, TheGuestHoldsAtZeroUntilTheSeedComes) {
    guestHoldsAtZero([this] { server.run({"XTRIM", msgsKey(), "MAXLEN", "0"}); });
}
TEST_F(RedisMatchTest, LeavingMidMatchEndsItForTheOther) { leavingMidMatch(); }

// A forged stream written into the live room under Hana's id, as any client of the server could:
// thousands of the old unnumbered score, of one real other word, of one solve, then her end. Gus
// counts no more of it than Hana's own play could have given: the solve once, the word about once a
// second of play, the old form not at all.
TEST_F(RedisMatchTest, AForgedScoreStreamCountsNoMoreThanPlayCould) {
    meet();
    untilPlay();
    auto* gu = guest_.match();
    const std::string word = fitting(gu, 2);
    ASSERT_FALSE(word.empty());
    const char* flood = "for i = 1, tonumber(ARGV[1]) do "
                        "for b = 4, #ARGV do redis.call('XADD', KEYS[1], '*', 'from', ARGV[2], 'to', ARGV[3], 'body', ARGV[b]) end end "
                        "return 1";
    testing::internal::CaptureStderr();
    ASSERT_EQ(server.run({"EVAL", flood, "1", msgsKey(), "2000", hostId(), guestId(), "[\"increaseP1Score\",15]",
                          numberedOther("increaseP1Score", 2, word), numberedSolve("increaseP1Score", "decreaseWordsP1", 3)})
                  .integer,
              1);
    // The end last: once it has ended Gus's match, all the rest has been read.
    EXPECT_EQ(server.run({"XADD", msgsKey(), "*", "from", hostId(), "to", guestId(), "body", "[null,null,null,\"endGame\"]"}).type,
              REDIS_REPLY_STRING);
    const bool read = until([&] { return gu->round().hasEnded(); }, 8000);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(read) << said.substr(0, 300);
    // Whole seconds of play on Gus's clock, which stopped at the end.
    const std::string clock = guest_.text("timerDisplay");
    const int played = 120 - 60 * std::stoi(clock.substr(0, 1)) - std::stoi(clock.substr(2));
    const int slack = int(MultiplayerGame::kClockSlackMs / MultiplayerGame::kGuessMs);
    EXPECT_GE(gu->opponentScore(), 25 + 15 * slack) << clock << " " << said.substr(0, 300);
    EXPECT_LE(gu->opponentScore(), 25 + 15 * (played + 1 + slack)) << clock;
    EXPECT_EQ(guest_.text("scoreRight"), std::to_string(gu->opponentScore()));
    EXPECT_EQ(gu->opponentWordsLeft(), 4);
    EXPECT_NE(said.find("faster than play"), std::string::npos);
}

// The server stalls (stopped where it stands) at three moments of a match. A short stall changes
// nothing: the play goes on and both compare the same scores once it answers again. A long one
// stops the play on both, and both call it no contest, within the bound; neither plays on alone.
class StalledMatchTest : public RedisMatchTest {
protected:
    void SetUp() override {
        // A stall is seen soon; one that is only a slow answer is ridden out like any other.
        service.connectTimeoutMs = 200;
        service.replyTimeoutMs = 600;
        RedisMatchTest::SetUp();
    }
    // The server stopped until both games have seen it and `ms` more of their time has passed.
    void stall(double ms) {
        server.pause();
        for (int i = 0; i < 100 && (services().gameService().isOnline() || guest->services().gameService().isOnline()); ++i)
            both(50);
        ASSERT_FALSE(services().gameService().isOnline());
        ASSERT_FALSE(guest->services().gameService().isOnline());
        both(ms);
        server.resume();
    }
    // Both sides decided within the bound a stall may take, counted from now.
    bool bothDecide() {
        auto* h = host_.match();
        auto* gu = guest_.match();
        return h && gu && until([&] { return !h->outcome().empty() && !gu->outcome().empty(); },
                                MultiplayerGame::kLinkLostMs + MultiplayerGame::kEndWaitMs + MultiplayerGame::kAnswerMs + 2000);
    }
    // Once the server answers again, nobody is left in the room.
    void roomCleared(const std::string& room) {
        EXPECT_TRUE(until([&] { return server.run({"EXISTS", service.prefix + ":room:{" + room + "}:members"}).integer == 0; }, 5000))
            << "both left the room";
    }
    void playToTheEnd() {
        for (int i = 0; i < 5; ++i) {
            host_.solve();
            ASSERT_TRUE(until([&] { return guest_.match()->opponentScore() == 25 * (i + 1); }, 3000));
            both(1200);
        }
        ASSERT_TRUE(until([&] { return !host_.match()->outcome().empty() && !guest_.match()->outcome().empty(); }, 4000));
        EXPECT_EQ(host_.match()->outcome(), "YOUWIN");
        EXPECT_EQ(guest_.match()->outcome(), "YOULOSE");
    }
};

TEST_F(StalledMatchTest, AShortStallInTheCountdownChangesNothing) {
    meet();
    const std::string room = *g().matchId;
    stall(2000);
    untilPlay();
    EXPECT_EQ(guest_.match()->round().state().list25, host_.match()->round().state().list25);
    playToTheEnd();
    roomCleared(room);
}

TEST_F(StalledMatchTest, ALongStallInTheCountdownIsNoContestOnBoth) {
    // Hana's first seed never reaches Gus, and her phone stands still until his screen is up: when
    // the server stops, he holds at 0 with no seed, his own connection gone.
    meet(1, true, "scripts.mainMenu", {}, [this] { server.run({"XTRIM", msgsKey(), "MAXLEN", "0"}); });
    const std::string room = *g().matchId;
    auto* h = host_.match();
    auto* gu = guest_.match();
    server.pause();
    ASSERT_TRUE(until([&] { return !gu->outcome().empty(); }, MultiplayerGame::kLinkLostMs + 2000));
    EXPECT_FALSE(gu->round().hasBegun());
    EXPECT_EQ(guest_.text("countdown"), "Game Network Offline") << "not \"No Opponent\": his own network failed";
    guestShot("match-guest-countdown-stalled");
    ASSERT_TRUE(bothDecide());
    EXPECT_EQ(h->outcome(), "NoContest");
    EXPECT_EQ(gu->outcome(), "NoContest");
    lookShot("match-host-outcome-stalled");
    server.resume();
    roomCleared(room);
    both(3500);
    EXPECT_EQ(guest->engine().scenes().current(), "scripts.playMenu");
}

TEST_F(StalledMatchTest, ALongStallMidPlayIsNoContestOnBoth) {
    meet();
    untilPlay();
    const std::string room = *g().matchId;
    host_.solve();
    ASSERT_TRUE(until([&] { return guest_.match()->opponentScore() == 25; }));
    server.pause();
    const double start = engine().clock().nowMs();
    ASSERT_TRUE(bothDecide());
    EXPECT_EQ(host_.match()->outcome(), "NoContest");
    EXPECT_EQ(guest_.match()->outcome(), "NoContest");
    EXPECT_LT(engine().clock().nowMs() - start, 20000) << "within the bound the README gives";
    EXPECT_NE(host_.text("timerDisplay"), "0:00") << "the clock did not run out alone";
    server.resume();
    roomCleared(room);
}

TEST_F(StalledMatchTest, AStallAroundTheEndStillGivesOneResult) {
    meet();
    untilPlay();
    const std::string room = *g().matchId;
    for (int i = 0; i < 4; ++i) {
        host_.solve();
        guest_.solve();
        both(1200);
    }
    // Hana's last solve and her end go out into the stall; Gus plays on meanwhile.
    host_.solve();
    stall(1500);
    ASSERT_TRUE(until([&] { return !host_.match()->outcome().empty() && !guest_.match()->outcome().empty(); }, 8000));
    EXPECT_EQ(host_.match()->outcome(), "YOUWIN");
    EXPECT_EQ(guest_.match()->outcome(), "YOULOSE");
    EXPECT_EQ(guest_.match()->opponentScore(), 125);
    EXPECT_EQ(host_.match()->opponentScore(), 100);
    roomCleared(room);
}

} // namespace
