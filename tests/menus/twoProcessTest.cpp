// Two `quillora` processes, each with its own data folder, headless under the driver and pointed at
// one redis-server of the test's own: both play Time Attack the way a person does, and each then sees
// both scores on the All Time and Today boards in rank order; the server stopped under them is
// "Game Network Offline" without a crash, and once it is back the games reconnect with their
// records whole.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "../support/childGame.h"
#include "../support/redisServer.h"
#include <gtest/gtest.h>

namespace {

// One game process and its driver, spoken to line by line through pipes.
class GameProcess {
public:
    GameProcess(const std::filesystem::path& dataDir, const std::string& service) : dataDir_(dataDir) {
        std::filesystem::create_directories(dataDir);
        const gametest::ChildGame c = gametest::startChildGame(
            QUILLORA_EXE,
            {"--headless", "--script", "-", "--data-dir", dataDir.string(), "--res", QUILLORA_TEST_RES_DIR, "--service",
             service, "--now", "2024-05-03T09:00:00", "--tz-offset", "0", "--mute"},
            dataDir / "stderr.txt");
        if (c.pid <= 0) return;
        pid_ = c.pid;
        to_ = ::fdopen(c.to, "w");
        from_ = ::fdopen(c.from, "r");
    }
    ~GameProcess() {
        if (to_) std::fclose(to_);
        if (from_) std::fclose(from_);
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // Runs driver lines; what they printed, or nullopt when the game stopped (a failed line ends it).
    // A line of theirs that prints "null" would end the batch early: read only records that exist.
    std::optional<std::string> run(const std::string& lines) {
        // A record nobody keeps prints "null": the end of this batch's output.
        std::fprintf(to_, "%s\nrecord no-such-record\n", lines.c_str());
        std::fflush(to_);
        std::string all;
        char buf[1 << 16];
        std::string line;
        while (std::fgets(buf, sizeof buf, from_)) {
            line += buf;
            if (line.empty() || line.back() != '\n') continue;
            if (line == "null\n") return all;
            all += line;
            line.clear();
        }
        return std::nullopt;
    }
    std::string stderrText() const {
        std::ifstream f(dataDir_ / "stderr.txt");
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // Kills the game at once, as a crash or a flat battery would.
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }
    // Ends the run with "quit"; the exit status.
    int quit() {
        std::fprintf(to_, "quit\n");
        std::fflush(to_);
        int status = -1;
        ::waitpid(pid_, &status, 0);
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    std::filesystem::path dataDir_;
    pid_t pid_ = 0;
    FILE* to_ = nullptr;
    FILE* from_ = nullptr;
};

// Every named or texted object of a dump, in drawing order.
void collect(const nlohmann::json& n, std::vector<const nlohmann::json*>& out) {
    if (!n.is_object()) return;
    out.push_back(&n);
    if (n.contains("children"))
        for (const auto& c : n["children"]) collect(c, out);
}

nlohmann::json dump(GameProcess& p) {
    auto text = p.run("dump");
    if (!text) return {};
    return nlohmann::json::parse(*text, nullptr, false);
}

// Plays one word of the round on show: taps the bank tiles that fill its blanks.
void solveWord(GameProcess& p) {
    auto d = dump(p);
    std::vector<const nlohmann::json*> all;
    collect(d["stage"], all);
    std::string pattern, target;
    std::multimap<char, std::string> tiles;
    for (const auto* o : all) {
        const std::string name = o->value("name", "");
        if (name == "wordRow") {
            pattern = (*o)["tags"].value("pattern", "");
            target = (*o)["tags"].value("target", "");
        } else if (name.rfind("tile", 0) == 0 && o->value("listens", false) && o->contains("tags")) {
            const std::string letter = (*o)["tags"].value("type", "");
            if (!letter.empty()) tiles.emplace(letter[0], name);
        }
    }
    ASSERT_EQ(pattern.size(), target.size());
    ASSERT_FALSE(pattern.empty()) << "no word on show";
    std::string taps;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '_') continue;
        auto it = tiles.find(target[i]);
        ASSERT_NE(it, tiles.end()) << "no tile " << target[i];
        taps += "tap name:" + it->second + "\n";
        tiles.erase(it);
    }
    ASSERT_TRUE(p.run(taps + "wait 1200"));
}

// Which of `names` the board on show lists, from top to bottom.
std::vector<std::string> boardRows(GameProcess& p, const std::vector<std::string>& names) {
    auto d = dump(p);
    std::vector<const nlohmann::json*> all;
    collect(d["stage"], all);
    collect(d["overlay"], all);
    std::vector<std::pair<float, std::string>> found;
    for (const auto* o : all) {
        const std::string t = o->value("text", "");
        if (std::find(names.begin(), names.end(), t) != names.end() && o->contains("bounds"))
            found.emplace_back((*o)["bounds"][1].get<float>(), t);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> out;
    for (const auto& [y, name] : found) out.push_back(name);
    return out;
}

std::string field(const std::string& json, const char* name) {
    auto j = nlohmann::json::parse(json, nullptr, false);
    return j.is_object() && j.contains(name) && j[name].is_string() ? j[name].get<std::string>() : "";
}

// The score the game sent to the Time Attack board, from its call log.
long long submitted(const std::string& log) {
    std::istringstream in(log);
    for (std::string l; std::getline(in, l);)
        if (l.rfind("leaderboard ", 0) == 0) return std::stoll(l.substr(l.rfind(' ') + 1));
    return -1;
}

TEST(TwoProcessTest, TwoGamesShareTheBoardsAndRideOutTheServerGoing) {
    redistest::RedisServer server;
    REQUIRE_REDIS(server);
    std::string tmpl = (std::filesystem::temp_directory_path() / "quillora-procs-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const std::filesystem::path base = tmpl;
    {
        GameProcess ada(base / "ada", server.address()), bea(base / "bea", server.address());
        std::string names[2];
        long long scores[2];
        GameProcess* games[2] = {&ada, &bea};
        for (int i = 0; i < 2; ++i) {
            auto& p = *games[i];
            auto me = p.run("wait 600\nrecord servicePlayer");
            ASSERT_TRUE(me) << p.stderrText();
            names[i] = field(*me, "name");
            ASSERT_FALSE(names[i].empty()) << *me;
            // Ada solves two words, Bea one; the clock ends each game.
            ASSERT_TRUE(p.run("goto scripts.timeAttack fade\nwait 800\nlog")) << p.stderrText();
            for (int w = 0; w < 2 - i; ++w) solveWord(p);
            auto log = p.run("wait 21000\nlog");
            ASSERT_TRUE(log) << p.stderrText();
            scores[i] = submitted(*log);
            ASSERT_GT(scores[i], 0) << *log;
        }
        ASSERT_NE(names[0], names[1]);
        ASSERT_GT(scores[0], scores[1]) << "two words beat one";
        const std::vector<std::string> both{names[0], names[1]}; // best first
        const std::string toBoards = "goto scripts.mainMenu fade\nwait 800\ntap name:leaderboardButton\nwait 400\n"
                                     "tap 135 419\nwait 100\ntap Time Attack\nwait 100";
        for (GameProcess* p : games) {
            ASSERT_TRUE(p->run(toBoards + "\nexpect " + std::to_string(scores[0]) + "\nexpect " +
                               std::to_string(scores[1])))
                << p->stderrText();
            EXPECT_EQ(boardRows(*p, both), both);
            ASSERT_TRUE(p->run("tap Today\nwait 100"));
            EXPECT_EQ(boardRows(*p, both), both);
            ASSERT_TRUE(p->run("tap Back\ntap Close\ntap 10 144\nwait 500"));
        }

        // The server goes away under both games and comes back.
        server.stop();
        for (GameProcess* p : games) {
            ASSERT_TRUE(p->run("wait 500\ntap name:leaderboardButton\nwait 400\ntap 135 419\n"
                               "expect Game Network Offline\ntap OK\ntap 10 144\nwait 500"))
                << p->stderrText();
        }
        ASSERT_TRUE(server.start());
        for (GameProcess* p : games) {
            auto out = p->run("wait 2500\nlog\nrecord statTable");
            ASSERT_TRUE(out) << p->stderrText();
            EXPECT_NE(out->find("game network online"), std::string::npos) << *out;
            const auto stats = nlohmann::json::parse(out->substr(out->rfind('[')), nullptr, false);
            ASSERT_TRUE(stats.is_array()) << *out;
            EXPECT_EQ(stats.at(1), 1) << "its one Time Attack game is still counted: " << *out;
            EXPECT_EQ(p->stderrText().find("password"), std::string::npos);
        }
        EXPECT_EQ(ada.quit(), 0);
        EXPECT_EQ(bea.quit(), 0);
    }
    std::error_code ec;
    std::filesystem::remove_all(base, ec);
}

// What a match screen shows, read from one dump.
struct MatchView {
    std::string scene, target, pattern, outcome;
    std::map<std::string, std::string> texts; // by object name
    std::multimap<char, std::string> tiles;   // tappable bank tiles by letter
    bool banner = false;
};

MatchView look(GameProcess& p) {
    MatchView v;
    auto d = dump(p);
    if (!d.is_object()) return v;
    v.scene = d.value("scene", "");
    std::vector<const nlohmann::json*> all;
    collect(d["stage"], all);
    collect(d["overlay"], all);
    std::map<int, char> letters;
    for (const auto* o : all) {
        const std::string name = o->value("name", "");
        if (name == "inviteBanner") v.banner = true;
        if (name == "wordRow" && o->contains("tags")) {
            v.pattern = (*o)["tags"].value("pattern", "");
            v.target = (*o)["tags"].value("target", "");
        } else if (name.rfind("tile", 0) == 0 && o->value("listens", false) && o->contains("tags")) {
            const std::string letter = (*o)["tags"].value("type", "");
            if (!letter.empty()) v.tiles.emplace(letter[0], name);
        } else if (name.rfind("outcome", 0) == 0) {
            // The outcome's tiles are letter pictures: ".../letterYFlat-2560.png".
            const std::string img = o->value("image", "");
            const auto at = img.rfind("/letter");
            if (at != std::string::npos && at + 7 < img.size()) letters[std::atoi(name.c_str() + 7)] = img[at + 7];
        }
        if (!name.empty() && o->contains("text")) v.texts[name] = o->value("text", "");
    }
    for (const auto& [i, c] : letters) v.outcome += c;
    return v;
}

// The taps that fill the blanks of the word on show.
std::string solveTaps(MatchView v) {
    std::string taps;
    for (size_t i = 0; i < v.pattern.size() && i < v.target.size(); ++i) {
        if (v.pattern[i] != '_') continue;
        auto it = v.tiles.find(v.target[i]);
        if (it == v.tiles.end()) return "";
        taps += "tap name:" + it->second + "\n";
        v.tiles.erase(it);
    }
    return taps;
}

// Two games meet through the lobby, each in its own process with its own data folder: Ada makes a
// game and picks Bea, Bea opens the invitation from her main menu, and both reach their match screen.
class TwoProcessMatchTest : public testing::Test {
protected:
    redistest::RedisServer server;
    std::filesystem::path base;
    std::unique_ptr<GameProcess> ada, bea;
    std::string names[2];
    MatchView a, b;

    void SetUp() override {
        REQUIRE_REDIS(server);
        std::string tmpl = (std::filesystem::temp_directory_path() / "quillora-match-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        base = tmpl;
        ada = std::make_unique<GameProcess>(base / "ada", server.address());
        bea = std::make_unique<GameProcess>(base / "bea", server.address());
    }
    void TearDown() override {
        ada.reset();
        bea.reset();
        std::error_code ec;
        if (!base.empty()) std::filesystem::remove_all(base, ec);
    }
    // Both clocks move on together, in small steps, as two phones' would.
    void both(int ms) {
        for (int t = 0; t < ms; t += 100) {
            ASSERT_TRUE(ada->run("wait 100")) << ada->stderrText();
            ASSERT_TRUE(bea->run("wait 100")) << bea->stderrText();
        }
    }
    void lookBoth() {
        a = look(*ada);
        b = look(*bea);
    }
    // Moves both on until `done` holds, at most `ms`.
    void until(const std::function<bool()>& done, int ms) {
        for (int t = 0; t < ms && !done(); t += 100) {
            both(100);
            lookBoth();
        }
    }
    void meetInMatch() {
        GameProcess* games[2] = {ada.get(), bea.get()};
        for (int i = 0; i < 2; ++i) {
            // A played game's statistics, to find whole after the match (and never "null", which
            // would read as the end of a batch).
            auto me = games[i]->run("wait 600\nset-record statTable [3,1,0,0,0,0,0,0,0]\nrecord servicePlayer");
            ASSERT_TRUE(me) << games[i]->stderrText();
            names[i] = field(*me, "name");
            ASSERT_FALSE(names[i].empty()) << *me;
        }
        // Bea's lobby listens for invitations; she waits on the main menu.
        ASSERT_TRUE(bea->run("goto scripts.playMenu\nwait 800\nlobby listen\ngoto scripts.mainMenu\nwait 800"));
        // Ada makes a game and picks Bea.
        ASSERT_TRUE(ada->run("goto scripts.playMenu\nwait 800\nlobby\nexpect Join Game\ntap Make Game\nwait 300"))
            << ada->stderrText();
        both(300);
        ASSERT_TRUE(ada->run("expect Invite a Player\ntap " + names[1])) << ada->stderrText();
        until([&] { return b.banner; }, 4000);
        ASSERT_TRUE(b.banner) << "the invitation reached Bea";
        both(1000);
        ASSERT_TRUE(bea->run("tap name:inviteBanner\nexpect Invitation Received\nexpect You received an invitation from " +
                             names[0] + "\ntap Open"))
            << bea->stderrText();
        both(300);
        ASSERT_TRUE(bea->run("tap From " + names[0])) << bea->stderrText();
        until([&] { return a.scene == "scripts.multiplayerGameP1" && b.scene == "scripts.multiplayerGameP2"; }, 6000);
        ASSERT_EQ(a.scene, "scripts.multiplayerGameP1");
        ASSERT_EQ(b.scene, "scripts.multiplayerGameP2");
        // The countdown, then the first word on both.
        until([&] { return !a.target.empty() && !b.target.empty() && !a.tiles.empty() && !b.tiles.empty(); }, 10000);
        ASSERT_FALSE(a.target.empty());
        ASSERT_FALSE(b.target.empty());
    }
    // Ada solves the word on show; her new score shows on Bea's side.
    void adaSolves(int scoreAfter) {
        lookBoth();
        const std::string taps = solveTaps(a);
        ASSERT_FALSE(taps.empty()) << a.pattern << " " << a.target;
        ASSERT_TRUE(ada->run(taps)) << ada->stderrText();
        until([&] { return b.texts["scoreRight"] == std::to_string(scoreAfter); }, 3000);
        EXPECT_EQ(b.texts["scoreRight"], std::to_string(scoreAfter)) << "Ada's solve shows on Bea's side";
    }
    void untilOutcomes(int ms) {
        until([&] { return !a.outcome.empty() && !b.outcome.empty(); }, ms);
    }
};

// Both play the match to the end: the same words in the same order, each solve shown on the other
// side, and one outcome spelled from both sides.
TEST_F(TwoProcessMatchTest, TwoGamesPlayAMatchToTheEnd) {
    meetInMatch();
    // Ada plays every word, Bea all but the last.
    for (int w = 0; w < 5; ++w) {
        SCOPED_TRACE("word " + std::to_string(w + 1));
        lookBoth();
        EXPECT_EQ(a.target, b.target) << "the same word on both sides";
        adaSolves(25 * (w + 1));
        if (w == 4) break;
        const std::string taps = solveTaps(look(*bea));
        ASSERT_FALSE(taps.empty());
        ASSERT_TRUE(bea->run(taps)) << bea->stderrText();
        both(1200); // the next word comes up on both
    }
    untilOutcomes(6000);
    EXPECT_EQ(a.outcome, "YOUWIN") << ada->stderrText();
    EXPECT_EQ(b.outcome, "YOULOSE") << bea->stderrText();
    EXPECT_EQ(a.texts["scoreLeft"], "125");
    EXPECT_EQ(a.texts["scoreRight"], "100");
    EXPECT_EQ(b.texts["scoreLeft"], "100");
    EXPECT_EQ(b.texts["scoreRight"], "125");
    both(5500);
    for (auto* p : {ada.get(), bea.get()}) {
        ASSERT_TRUE(p->run("expect Multiplayer\ntap Continue\nwait 600\nexpect-scene scripts.playMenu")) << p->stderrText();
        EXPECT_EQ(p->stderrText().find("match: dropped"), std::string::npos) << p->stderrText();
    }
    EXPECT_EQ(ada->quit(), 0);
    EXPECT_EQ(bea->quit(), 0);
}

// Mid-match a third client writes a solve into the room as someone else, which counts for nothing;
// then the server dies: neither game crashes, both stop the play once the network has been gone a
// while and, with no two ends exchanged, both call it no contest; once the server is back both
// reconnect with their records whole.
TEST_F(TwoProcessMatchTest, AnIntruderAndTheServerGoingMidMatch) {
    meetInMatch();
    adaSolves(25);
    const auto rooms = server.run({"KEYS", "quillora:room:*:msgs"});
    ASSERT_EQ(rooms.items.size(), 1u);
    auto bId = bea->run("record servicePlayer");
    ASSERT_TRUE(bId);
    const std::string beaId = field(*bId, "id");
    server.run({"XADD", rooms.items[0], "*", "from", "p-intruder", "to", beaId, "body",
                "[\"increaseP1Score\",25,\"decreaseWordsP1\"]"});
    both(600);
    lookBoth();
    EXPECT_EQ(b.texts["scoreRight"], "25") << "the intruder's solve counts for nothing";
    EXPECT_EQ(b.texts["wordsLeftP2"], "4");
    EXPECT_NE(bea->stderrText().find("not from its other player"), std::string::npos) << bea->stderrText();

    auto aRecord = ada->run("record servicePlayer\nrecord statTable"), bRecord = bea->run("record servicePlayer\nrecord statTable");
    ASSERT_TRUE(aRecord && bRecord);
    ASSERT_NE(aRecord->find("[3,1,0"), std::string::npos) << *aRecord;
    server.stop();
    untilOutcomes(20000);
    EXPECT_EQ(a.outcome, "NOCONTEST") << ada->stderrText();
    EXPECT_EQ(b.outcome, "NOCONTEST") << bea->stderrText();
    EXPECT_NE(a.texts["timerDisplay"], "0:00") << "stopped before the clock ran out";
    ASSERT_TRUE(server.start());
    both(6000);
    for (auto* p : {ada.get(), bea.get()}) {
        auto out = p->run("log\ntap Continue\nwait 600\nexpect-scene scripts.playMenu");
        ASSERT_TRUE(out) << p->stderrText();
        EXPECT_NE(out->find("game network offline"), std::string::npos) << *out;
        EXPECT_NE(out->find("game network online"), std::string::npos) << *out;
    }
    EXPECT_EQ(ada->run("record servicePlayer\nrecord statTable"), aRecord) << "Ada's records are whole";
    EXPECT_EQ(bea->run("record servicePlayer\nrecord statTable"), bRecord) << "Bea's records are whole";
    EXPECT_EQ(ada->quit(), 0);
    EXPECT_EQ(bea->quit(), 0);
}

// Bea's game dies mid-match without a word: once her presence runs out, Ada's match ends on its own
// rather than running out its clock; with no end of Bea's to compare, it is no contest.
TEST_F(TwoProcessMatchTest, AnOpponentThatVanishesEndsTheMatchForTheOneLeft) {
    meetInMatch();
    adaSolves(25);
    auto bId = bea->run("record servicePlayer");
    ASSERT_TRUE(bId);
    bea->kill();
    // Her presence would run out in its own time; the test's client makes it now.
    EXPECT_EQ(server.run({"DEL", "quillora:online:" + field(*bId, "id")}).integer, 1);
    for (int t = 0; t < 8000 && a.outcome.empty(); t += 100) {
        ASSERT_TRUE(ada->run("wait 100")) << ada->stderrText();
        a = look(*ada);
    }
    EXPECT_EQ(a.outcome, "NOCONTEST") << ada->stderrText();
    EXPECT_NE(a.texts["timerDisplay"], "0:00") << "ended before the clock ran out";
    ASSERT_TRUE(ada->run("wait 5500\ntap Continue\nwait 600\nexpect-scene scripts.playMenu")) << ada->stderrText();
    EXPECT_EQ(ada->quit(), 0);
}

} // namespace
