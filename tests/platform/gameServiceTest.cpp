// The local game service: achievements confirmed later (or refused), leaderboards kept and shown,
// sign-in, and two instances meeting in a room on one hub.
#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <set>

#include "servicesFixture.h"

using namespace plattest;

namespace {

struct GameServiceTest : ServicesTest {
    plat::GameService& gs() { return app->services->gameService(); }
    // Ids are looked up for the google store throughout this fixture, so the expectations match
    // only while the app under test is set up for the same store.
    std::string board(const char* key) { return app->services->config().leaderboardId(key, "google"); }
    std::filesystem::path scoresFile() const { return dir / "gameService.db"; }
    // Runs `sql` on the stored scores; the first column of every row it gives.
    std::vector<std::string> onScores(const std::string& sql) {
        std::vector<std::string> out;
        sqlite3* db = nullptr;
        // EXPECT is used here because a fatal ASSERT returns without a value and so compiles only
        // in functions returning void. A failure is recorded and the helper carries on.
        EXPECT_EQ(sqlite3_open(scoresFile().c_str(), &db), SQLITE_OK);
        // Stays null if the statement can't be prepared. The loop is then skipped,
        // sqlite3_finalize accepts null, and the caller gets an empty list.
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            // An SQL NULL comes back as a null pointer, which must not go into std::string; it is
            // listed as an empty string.
            const unsigned char* t = sqlite3_column_text(st, 0);
            out.push_back(t ? reinterpret_cast<const char*>(t) : "");
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    }
    // Runs a script of statements on the stored scores.
    void execOnScores(const std::string& sql) {
        sqlite3* db = nullptr;
        // ASSERT leaves only this helper, not the calling test, which goes on after a failure
        // here.
        ASSERT_EQ(sqlite3_open(scoresFile().c_str(), &db), SQLITE_OK);
        char* err = nullptr;
        // SQLite allocates the message only on an error, and it has to be released with
        // sqlite3_free, which takes null as well. The message is printed before it is freed.
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
        sqlite3_free(err);
        sqlite3_close(db);
    }
    // COUNT(*) gives one row even for an empty table, so at(0) throws only when the file or the
    // query failed in onScores.
    int scoreRows() { return std::stoi(onScores("SELECT COUNT(*) FROM scores").at(0)); }
    // "rank player score" for each row of the board.
    std::vector<std::string> shown(const std::string& boardId, plat::TimeScope scope) {
        std::vector<std::string> out;
        // Keeps the order the service returns, so comparing whole lists checks the ranking too. An
        // entry looks like "2 bea Bea 900", with the alias between player and score.
        for (const auto& e : gs().topScores(boardId, scope))
            out.push_back(std::to_string(e.rank) + " " + e.playerId + " " + e.alias + " " + std::to_string(e.score));
        return out;
    }
};

TEST_F(GameServiceTest, AchievementIsConfirmedLaterOrRefused) {
    const auto ids = app->services->config().achievementIds("google");
    // Fatal, since fixed positions of the list are used below. The achievements screen test counts
    // on the same total.
    ASSERT_EQ(ids.size(), 26u);
    for (bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "refused" : "confirmed");
        gs().settings().failAchievements = fail;
        // Each round takes an id of its own. The confirmed round leaves ids[3] unlocked, so using
        // it again would make isUnlocked true in the refused round.
        const auto& id = ids[fail ? 4 : 3];
        // Three states are needed: empty means no answer yet, which a plain bool could not tell
        // from a refusal.
        std::optional<bool> answer;
        gs().unlockAchievement(id, [&](bool ok) { answer = ok; });
        EXPECT_FALSE(answer) << "the answer must not come inside the call";
        // The answer is still out after 50 ms and must be there after 150 ms in all, so a changed
        // delay in the service has to stay between those two.
        app->advance(50);
        EXPECT_FALSE(answer);
        app->advance(100);
        ASSERT_TRUE(answer);
        EXPECT_EQ(*answer, !fail);
        EXPECT_EQ(gs().isUnlocked(id), !fail);
    }
}

TEST_F(GameServiceTest, FailSettingFromOptions) {
    // The running instance goes first, so that two of them never work on the same folder. This
    // time the refusal is set at start-up through the options, not on the live settings.
    app.reset();
    plat::ServicesOptions o;
    o.failAchievements = true;
    app = std::make_unique<Instance>(dir, o);
    std::optional<bool> answer;
    gs().unlockAchievement(app->services->config().achievementIds("google")[0], [&](bool ok) { answer = ok; });
    // Longer than the 150 ms within which an answer is expected elsewhere, so an empty answer here
    // means that none came.
    app->advance(200);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(*answer);
}

TEST_F(GameServiceTest, SubmittedScoreShowsOnTheBoard) {
    gs().submitScore(board("tournament"), 1250);
    gs().submitScore(board("tournament"), 800); // a player's best counts
    // A score for another board, which must not turn up in the tournament list: exactly one entry
    // is expected below.
    gs().submitScore(board("threeStrikes"), 7);
    // The call log holds the board id and the score as submitted.
    EXPECT_TRUE(contains(app->calls(), "leaderboard " + board("tournament") + " 1250"));
    auto top = gs().topScores(board("tournament"), plat::TimeScope::AllTime);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].score, 1250);
    gs().showLeaderboards(board("tournament"));
    // The script gives back an empty string when all its steps succeed. The 800 must be absent
    // because a board shows one row a player, and the final tap has to close the screen for the
    // next check to hold.
    ASSERT_EQ(app->run("expect Time Attack\nexpect 1250\nexpect-not 800\nexpect Player\ntap Close"), "");
    EXPECT_FALSE(gs().isScreenShown());
    // Kept across launches.
    app.reset();
    app = std::make_unique<Instance>(dir);
    EXPECT_EQ(gs().topScores(board("tournament"), plat::TimeScope::AllTime).at(0).score, 1250);
}

TEST_F(GameServiceTest, TodayScopeKeepsOnlyTodaysScores) {
    gs().submitScore(board("tournament"), 2000);
    // Moves the app's clock on by a whole day. The 2000 then counts as yesterday's, yet still
    // leads the all-time board.
    app->advance(24.0 * 3600 * 1000); // the next day
    gs().submitScore(board("tournament"), 300);
    EXPECT_EQ(gs().topScores(board("tournament"), plat::TimeScope::Today).at(0).score, 300);
    EXPECT_EQ(gs().topScores(board("tournament"), plat::TimeScope::AllTime).at(0).score, 2000);
    gs().showLeaderboards(board("tournament"), plat::TimeScope::AllTime);
    // The screen opens on all time and is switched by the tap, so this also checks that the old
    // rows are replaced and not added to.
    ASSERT_EQ(app->run("expect 2000\ntap Today\nexpect 300\nexpect-not 2000"), "");
}

// Hundreds of games keep one stored row a board, a player and a day: the best of that day. The
// boards show what they would with every game kept, for the higher-is-better boards and for Daily
// Play's fastest time.
TEST_F(GameServiceTest, ManyGamesKeepOneRowAPlayerADay) {
    // The order matters: the loop treats boards[1] as the one where the lower score wins.
    const std::string boards[] = {board("tournament"), board("daily")};
    std::uint32_t x = 12345;  // a fixed spread of scores, repeats included
    // The arithmetic wraps in 32 unsigned bits, and the shift leaves at most 65535, so the int is
    // never negative and the result lies in 0 to 499. The first step gives 3554416254, shifted
    // 54236, modulo 500 is 236, and so a first score of 237.
    auto next = [&x] { return int((x = x * 1103515245u + 12345u) >> 16) % 500; };
    std::map<std::string, std::int64_t> bestEver;
    constexpr int kGames = 120;
    for (int day = 0; day < 3; ++day) {
        // Starts empty each day while bestEver carries on, which gives the expected values for the
        // two scopes.
        std::map<std::string, std::int64_t> bestToday;
        for (int game = 0; game < kGames; ++game) {
            for (const auto& b : boards) {
                const std::int64_t score = next() + 1;
                const bool lower = b == boards[1];
                gs().submitScore(b, score);
                for (auto* best : {&bestToday, &bestEver}) {
                    // emplace inserts only when the board has no entry yet. The first score is
                    // thus taken as it is, and later ones go through min or max; starting from 0
                    // would make 0 the best time for ever.
                    auto [it, fresh] = best->emplace(b, score);
                    if (!fresh) it->second = lower ? std::min(it->second, score) : std::max(it->second, score);
                }
            }
            app->advance(4000);  // a game of a few seconds: the day's games all fall before midnight
        }
        for (const auto& b : boards) {
            SCOPED_TRACE("day " + std::to_string(day) + " " + b);
            ASSERT_EQ(gs().topScores(b, plat::TimeScope::AllTime).size(), 1u);
            EXPECT_EQ(gs().topScores(b, plat::TimeScope::AllTime)[0].score, bestEver[b]);
            EXPECT_EQ(gs().topScores(b, plat::TimeScope::Today).at(0).score, bestToday[b]);
        }
        // Each day adds 240 submissions but only two rows: 2, 4 and then 6 in the table.
        EXPECT_EQ(scoreRows(), 2 * (day + 1)) << "one row a board and a day";
        // The games took 120 * 4000 = 480,000 ms, so the remaining 85,920,000 ms complete the 24
        // hours and every round starts at the same time of day.
        app->advance(24.0 * 3600 * 1000 - kGames * 4000);
    }
}

// A scores file of an earlier version, one row a game for two players: it reads as it did, and the
// player's next game folds their rows into one a day without moving anyone on the boards; a tie
// still goes to whoever played first.
TEST_F(GameServiceTest, AnEarlierScoresFileReadsAndFoldsWithoutReordering) {
    // Copied out before the app goes, because the rows below must carry the very id and alias that
    // the next instance will use for its local player.
    const std::string me = gs().localPlayer().playerId, alias = gs().localPlayer().alias;
    const std::string b = board("tournament");
    app.reset();
    // The instance has to be gone before its file is deleted. With no file left, the CREATE TABLE
    // below can't meet an existing table.
    std::filesystem::remove(scoresFile());
    // In milliseconds, 2023-11-14 22:13:20 UTC. The new instance has to take that date for today,
    // as the Today board is expected to hold the rows marked 2023-11-14.
    const std::int64_t now = 1'700'000'000'000, hour = 3'600'000;
    struct Row { const char* player; const char* alias; std::int64_t score; const char* day; std::int64_t at; };
    // Both days end in a tie. On the 13th both reach 900, bea two hours earlier, but the local
    // player's first game (30 hours back) precedes hers (28). On the 14th both reach 700, and
    // again the local player's first game is the older, 5 hours against 4. First place thus goes
    // by the earliest game, not by when the best score was made.
    const Row rows[] = {
        {"me", "", 500, "2023-11-13", now - 30 * hour}, {"bea", "Bea", 900, "2023-11-13", now - 28 * hour},
        {"me", "", 900, "2023-11-13", now - 26 * hour},  {"me", "", 200, "2023-11-13", now - 25 * hour},
        {"me", "", 300, "2023-11-14", now - 5 * hour},   {"bea", "Bea", 700, "2023-11-14", now - 4 * hour},
        {"me", "", 700, "2023-11-14", now - 3 * hour},   {"me", "", 700, "2023-11-14", now - 2 * hour},
    };
    std::string sql =
        "CREATE TABLE scores(board TEXT NOT NULL, player TEXT NOT NULL, alias TEXT NOT NULL, score INTEGER NOT NULL,"
        " day TEXT NOT NULL, at INTEGER NOT NULL);";
    // The word "me" stands for the local player and is replaced by the real id and alias.
    for (const Row& r : rows)
        sql += "INSERT INTO scores VALUES('" + b + "', '" + (std::string(r.player) == "me" ? me : r.player) + "', '" +
               (std::string(r.player) == "me" ? alias : r.alias) + "', " + std::to_string(r.score) + ", '" + r.day + "', " +
               std::to_string(r.at) + ");";
    execOnScores(sql);
    app = std::make_unique<Instance>(dir);

    const std::vector<std::string> allTime = {"1 " + me + " " + alias + " 900", "2 bea Bea 900"};
    const std::vector<std::string> today = {"1 " + me + " " + alias + " 700", "2 bea Bea 700"};
    EXPECT_EQ(shown(b, plat::TimeScope::AllTime), allTime);
    EXPECT_EQ(shown(b, plat::TimeScope::Today), today);

    // Too low to change any best, so only the folding can have an effect. A folded row that kept
    // the time of its best score would put the player behind bea: 26 hours back against her 28.
    gs().submitScore(b, 100);
    EXPECT_EQ(shown(b, plat::TimeScope::AllTime), allTime);
    EXPECT_EQ(shown(b, plat::TimeScope::Today), today);
    // Day and score are joined in SQL because onScores returns only the first column. The player's
    // three rows of the 13th become one of 900, and those of the 14th, with the new 100, one of
    // 700.
    EXPECT_EQ(onScores("SELECT day || ' ' || score FROM scores WHERE player = '" + me + "' ORDER BY day"),
              (std::vector<std::string>{"2023-11-13 900", "2023-11-14 700"}));
    EXPECT_EQ(onScores("SELECT COUNT(*) FROM scores WHERE player = 'bea'"), std::vector<std::string>{"2"}) << "only the player's own rows";

    // A better score moves the player up on its own; the row of the day takes it.
    gs().submitScore(b, 950);
    EXPECT_EQ(shown(b, plat::TimeScope::AllTime), (std::vector<std::string>{"1 " + me + " " + alias + " 950", "2 bea Bea 900"}));
    // Two rows for each player: the 950 replaced the 700 of the same day and added none.
    EXPECT_EQ(scoreRows(), 4);
}

TEST_F(GameServiceTest, DailyPlayRanksTheFastestTimeFirst) {
    // The slower time goes in first; ranking by the highest score would leave 95 on top.
    gs().submitScore(board("daily"), 95);
    gs().submitScore(board("daily"), 61);
    EXPECT_EQ(gs().topScores(board("daily"), plat::TimeScope::AllTime).at(0).score, 61);
}

TEST_F(GameServiceTest, LeaderboardIdsFollowTheTargetStore) {
    const auto& c = app->services->config();
    for (const char* key : {"daily", "tournament", "threeStrikes", "quickPlay"}) {
        SCOPED_TRACE(key);
        std::set<std::string> ids;
        for (const char* store : {"google", "apple", "amazon"}) ids.insert(c.leaderboardId(key, store));
        // A set drops duplicates, so three entries prove that the three stores have different ids.
        EXPECT_EQ(ids.size(), 3u);
        // A missing id reads as an empty string, which could still pass as one of three distinct
        // entries.
        EXPECT_FALSE(ids.count(""));
        EXPECT_EQ(c.leaderboardId(key, "samsung"), c.leaderboardId(key, "apple"));
    }
    EXPECT_EQ(c.leaderboardId("nope", "google"), "");
}

TEST_F(GameServiceTest, AllBoardsScreenLeadsToEachBoard) {
    gs().submitScore(board("quickPlay"), 4200);
    // Without a board id the screen starts at the list of boards, and Back from a single board
    // must return there instead of closing.
    gs().showLeaderboards();
    ASSERT_EQ(app->run("expect Daily Play\nexpect 3 Strikes\ntap Quick Play\nexpect 4200\ntap Back\nexpect Time Attack\n"
                       "tap Close"),
              "");
}

TEST_F(GameServiceTest, AchievementsScreenMarksUnlocked) {
    const auto ids = app->services->config().achievementIds("google");
    // The callback is optional. The unlocking still needs the clock to move before the screen can
    // show it.
    gs().unlockAchievement(ids[0]);
    app->advance(200);
    gs().showAchievements();
    ASSERT_EQ(app->run("expect Unlocked\nexpect 1 of 26 unlocked\ntap Close\nexpect-not Unlocked"), "");
}

TEST_F(GameServiceTest, SignInAnswersLater) {
    std::optional<plat::Player> who;
    // Kept apart from the player, since an empty player is also what a failed sign-in delivers.
    bool answered = false;
    gs().login([&](std::optional<plat::Player> p) {
        answered = true;
        who = p;
    });
    EXPECT_FALSE(answered);
    app->advance(150);
    ASSERT_TRUE(who);
    EXPECT_TRUE(gs().isLoggedIn());
    EXPECT_EQ(who->alias, app->services->config().localPlayerName);
    // The second attempt starts while signed in, so the checks below show that a failure both
    // delivers an empty player and ends the earlier sign-in.
    gs().settings().failSignIn = true;
    answered = false;
    gs().login([&](std::optional<plat::Player> p) {
        answered = true;
        who = p;
    });
    app->advance(150);
    EXPECT_TRUE(answered);
    EXPECT_FALSE(who);
    EXPECT_FALSE(gs().isLoggedIn());
}

TEST_F(GameServiceTest, Screenshot) {
    const char* names[] = {"Ada", "Bea", "Cy", "Dot", "Eli", "Fay", "Gus", "Hal", "Ivy", "Jo", "Kit", "Lou", "Max"};
    long long score = 3100;
    for (const char* n : names) {
        // A board lists one row a player, so the local player is switched before each submission
        // to fill it with several names.
        gs().setLocalPlayer(std::string("p-") + n, n);
        // The subtraction happens before the call: Ada gets 2930 and the thirteenth, Max, 890.
        gs().submitScore(board("tournament"), score -= 170);
    }
    gs().setLocalPlayer("local-player", "Player");
    // Falls between Dot's 2420 and Eli's 2250, which places the local player fifth among the
    // others.
    gs().submitScore(board("tournament"), 2400);
    gs().showLeaderboards(board("tournament"));
    shot("leaderboard.png");
    gs().showAchievements();
    shot("achievements.png");
}

// ---- two instances on one hub

struct RoomTest : ::testing::Test {
    std::filesystem::path base;
    // The only link between the two instances: each has its own folder, and both are given this
    // hub in their options.
    std::shared_ptr<plat::RoomHub> hub = std::make_shared<plat::RoomHub>();
    std::unique_ptr<Instance> host, guest;
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "quillora-room-XXXXXX").string();
        // mkdtemp writes the final name over the X characters, so it needs a writable buffer, and
        // base may be set only afterwards.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        base = tmpl;
        plat::ServicesOptions o;
        o.hub = hub;
        host = std::make_unique<Instance>(base / "host", o);
        guest = std::make_unique<Instance>(base / "guest", o);
    }
    void TearDown() override {
        // Both instances go before their folders are removed. The error_code form of remove_all
        // keeps a failed clean-up from throwing.
        host.reset();
        guest.reset();
        std::error_code ec;
        std::filesystem::remove_all(base, ec);
    }
    void both(double ms) {
        // The clocks move in turn by 50 ms, so an exchange can go back and forth within one call.
        // A remainder is rounded up: 120 would run three steps, 150 ms each.
        for (double t = 0; t < ms; t += 50) {
            host->advance(50);
            guest->advance(50);
        }
    }
    plat::GameService& hgs() { return host->services->gameService(); }
    plat::GameService& ggs() { return guest->services->gameService(); }
};

TEST_F(RoomTest, HostAndGuestMeetAndExchangeMessages) {
    // All that follows addresses players by id, so two fresh instances must not share one.
    ASSERT_NE(hgs().localPlayer().playerId, ggs().localPlayer().playerId);
    std::vector<plat::RoomEvent> hostRooms, guestRooms;
    std::vector<plat::Invitation> guestInvites;
    std::vector<plat::RoomMessage> hostGot, guestGot;
    hgs().setRoomListener([&](const plat::RoomEvent& e) { hostRooms.push_back(e); });
    ggs().setRoomListener([&](const plat::RoomEvent& e) { guestRooms.push_back(e); });
    ggs().setInvitationListener([&](const plat::Invitation& i) { guestInvites.push_back(i); });
    hgs().setMessageListener([&](const plat::RoomMessage& m) { hostGot.push_back(m); });
    ggs().setMessageListener([&](const plat::RoomMessage& m) { guestGot.push_back(m); });

    // The host picks the guest in the player picker and creates the room.
    std::vector<std::string> picked;
    // The answer comes while the script below taps a name. With minimum and maximum both 1, a
    // single tap completes the choice.
    hgs().selectPlayers(1, 1, [&](std::vector<std::string> ids) { picked = ids; });
    ASSERT_EQ(host->run("tap " + ggs().localPlayer().alias), "");
    ASSERT_EQ(picked, std::vector<std::string>{ggs().localPlayer().playerId});
    hgs().createRoom(picked, 1, 1);
    // The guest's clock has to run as well, since its invitation is checked next.
    both(300);
    ASSERT_EQ(hostRooms.size(), 1u);
    EXPECT_EQ(hostRooms[0].type, "createRoom");
    EXPECT_FALSE(hostRooms[0].isError);
    const std::string roomId = hostRooms[0].roomId;
    ASSERT_EQ(guestInvites.size(), 1u);
    EXPECT_EQ(guestInvites[0].inviterName, hgs().localPlayer().alias);

    std::optional<plat::WaitingRoomEvent> hostStart, guestStart;
    // Its callback reports the start, so it must stay silent while the host is alone in the room.
    hgs().showWaitingRoom(roomId, 0, [&](const plat::WaitingRoomEvent& e) { hostStart = e; });
    both(300);
    EXPECT_FALSE(hostStart) << "nobody joined yet";

    // The guest opens the inbox and picks the invitation.
    std::optional<plat::Invitation> chosen;
    ggs().showInvitations([&](std::optional<plat::Invitation> i) { chosen = i; });
    ASSERT_EQ(guest->run("tap From " + hgs().localPlayer().alias), "");
    ASSERT_TRUE(chosen);
    // Joining is a separate step: picking an invitation only hands it over through the callback.
    ggs().joinRoom(chosen->roomId);
    ggs().showWaitingRoom(chosen->roomId, 0, [&](const plat::WaitingRoomEvent& e) { guestStart = e; });
    both(400);
    ASSERT_TRUE(hostStart);
    ASSERT_TRUE(guestStart);
    EXPECT_EQ(hostStart->phase, "start");
    // The opponent comes first in each list.
    EXPECT_EQ(hostStart->participantIds.at(0), ggs().localPlayer().playerId);
    EXPECT_EQ(guestStart->participantIds.at(0), hgs().localPlayer().playerId);
    EXPECT_EQ(guestRooms.at(0).type, "joinRoom");
    // Joining uses the invitation up.
    EXPECT_TRUE(ggs().invitations().empty());

    // A true result means the message was accepted; it arrives only once the clocks move.
    ASSERT_TRUE(hgs().sendReliable(roomId, {ggs().localPlayer().playerId}, R"(["DECIDERANDOM",1234])"));
    ASSERT_TRUE(hgs().sendReliable(roomId, {ggs().localPlayer().playerId}, R"(["SECOND",1])"));
    ASSERT_TRUE(ggs().sendReliable(roomId, {hgs().localPlayer().playerId}, R"(["GOTIT"])"));
    both(100);
    ASSERT_EQ(guestGot.size(), 2u);
    EXPECT_EQ(guestGot[0].message, R"(["DECIDERANDOM",1234])"); // in order
    EXPECT_EQ(guestGot[1].message, R"(["SECOND",1])");
    EXPECT_EQ(guestGot[0].senderId, hgs().localPlayer().playerId);
    EXPECT_EQ(guestGot[0].roomId, roomId);
    ASSERT_EQ(hostGot.size(), 1u);
    EXPECT_TRUE(contains(host->calls(), R"(room send ["DECIDERANDOM",1234])"));

    // After leaving, nothing more is sent into the room.
    ggs().leaveRoom(roomId);
    // The host learns of the departure only as time passes, by an event and not by a failed send.
    both(200);
    EXPECT_EQ(hostRooms.back().type, "peerLeft");
    EXPECT_FALSE(ggs().sendReliable(roomId, {hgs().localPlayer().playerId}, "[]"));
}

TEST_F(RoomTest, JoiningAGoneRoomIsAnError) {
    std::vector<plat::RoomEvent> events;
    ggs().setRoomListener([&](const plat::RoomEvent& e) { events.push_back(e); });
    // No room was created on this hub. The failure arrives as an ordinary joinRoom event with
    // isError set.
    ggs().joinRoom("room-99");
    both(200);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, "joinRoom");
    EXPECT_TRUE(events[0].isError);
}

TEST_F(RoomTest, AutomaticMatchingPairsTwoRequests) {
    std::vector<plat::RoomEvent> h, g;
    hgs().setRoomListener([&](const plat::RoomEvent& e) { h.push_back(e); });
    ggs().setRoomListener([&](const plat::RoomEvent& e) { g.push_back(e); });
    // An empty list of players asks for automatic matching. The second request must join the first
    // one's room, not open another, which the comparison of the room lists confirms.
    hgs().createRoom({}, 1, 1);
    ggs().createRoom({}, 1, 1);
    both(300);
    ASSERT_FALSE(h.empty());
    ASSERT_FALSE(g.empty());
    EXPECT_EQ(h[0].roomId, g[0].roomId);
    EXPECT_EQ(hgs().rooms(), ggs().rooms());
}

TEST_F(RoomTest, AGuestThatGoesAwayLeavesItsRooms) {
    std::vector<plat::RoomEvent> h;
    hgs().setRoomListener([&](const plat::RoomEvent& e) { h.push_back(e); });
    hgs().createRoom({}, 1, 1);
    ggs().createRoom({}, 1, 1);
    both(300);
    // Destroyed without calling leaveRoom, so the departure has to follow from the instance going
    // away.
    guest.reset();
    // The host is advanced directly because both() would use the guest, which is now null.
    for (int i = 0; i < 6; ++i) host->advance(50);
    EXPECT_EQ(h.back().type, "peerLeft");
    EXPECT_EQ(hub->players().size(), 1u);
}

} // namespace
