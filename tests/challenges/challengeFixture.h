#pragma once
// A returning player at the challenges menu, with the helpers the challenge tests share: coins in
// the live and the stored record, the word on show and a person's taps that spell it, screenshots,
// and a resource folder whose word files the test writes itself.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../support/gameFixture.h"
#include "platform/kvStore.h"
#include "records/records.h"
#include "round/roundScene.h"
#include "scripts/challengeRuns/challengeEnding.h"
#include "scripts/challengeRuns/challengesMenu.h"
#include "scripts/registry.h"

namespace challengetest {

inline constexpr char kMenu[] = "scripts.challengeRuns.challengesMenu";
inline constexpr char kHell[] = "scripts.challengeRuns.destruction";
inline constexpr char kObscure[] = "scripts.challengeRuns.obscure";
inline constexpr char kEnigma[] = "scripts.challengeRuns.enigma";

class ChallengesTest : public gametest::GameFixture {
protected:
    void TearDown() override {
        GameFixture::TearDown();
        std::error_code ec;
        if (!wordsDir_.empty()) std::filesystem::remove_all(wordsDir_, ec);
    }

    // A returning player at the challenges menu with `coins`.
    void boot(double coins, bool night = false) {
        quill::registerScenes(app());
        auto& scenes = engine().scenes();
        for (const char* s : {"scripts.themeStore", "scripts.challengeRuns.crossWord"})
            if (!scenes.has(s)) standIns[s] = standIn(s);
        auto& store = services().store();
        store.save("statTable", plat::Value(plat::Table::list({0, 0, 0, 0, 0, 0, 0, 0, 0})));
        store.save("settingsTable", plat::Value(plat::Table::list({night, true, true})));
        app().start();
        ASSERT_EQ(run("wait 600"), "");
        setCoins(coins);
        ASSERT_EQ(run(std::string("goto ") + kMenu + "\nwait 100\nexpect-scene " + kMenu), "");
    }
    // Pays for card `card` (1-6) at the menu and waits until the run is up.
    void enter(int card) { ASSERT_EQ(run("tap name:card" + std::to_string(card) + "\nwait 50\ntap name:playButton\nwait 200"), ""); }

    void setCoins(double coins) {
        app().records().read(rec::keys::themeTable)->set(rec::theme::coins, coins);
        app().records().save(rec::keys::themeTable);
    }
    // The saved balance, read back from the database rather than the live table.
    double storedCoins() {
        plat::KeyValueStore onDisk(services().store().path());
        auto t = onDisk.table(rec::keys::themeTable);
        return t ? t->num(rec::theme::coins, -1) : -1;
    }
    quill::ChallengesMenu& menu() { return *static_cast<quill::ChallengesMenu*>(engine().scenes().find(kMenu)); }
    const qround::WordRound& round() {
        auto* s = dynamic_cast<qround::RoundScene*>(engine().scenes().find(engine().scenes().current()));
        EXPECT_NE(s, nullptr) << "not a run";
        return s->round();
    }
    // Today's goals by hand, progress 0.
    void setGoals(const std::array<std::string, 3>& kinds) {
        app().decideGoals(true, "");
        auto goals = app().records().read(rec::keys::goalSaveTable);
        for (int s = 1; s <= 3; ++s) {
            goals->set(rec::goals::kindEntry(s), kinds[size_t(s - 1)]);
            goals->set(rec::goals::targetEntry(s), 1);
            goals->set(rec::goals::progressEntry(s), 0);
        }
        app().records().save(rec::keys::goalSaveTable);
    }
    double goalProgress(int s) { return app().records().read(rec::keys::goalSaveTable)->num(rec::goals::progressEntry(s)); }

    // The word on show and its blanks, as the round tags them for tests.
    std::string target() { return gametest::shownTag(driver(), "wordRow", "target"); }
    std::string pattern() { return gametest::shownTag(driver(), "wordRow", "pattern"); }
    std::string text(const std::string& name) {
        auto t = std::dynamic_pointer_cast<eng::Text>(driver().findName(name));
        return t ? t->text() : "";
    }
    // The bank tiles still waiting to be placed: tile number -> letter.
    std::map<int, char> freeTiles() {
        std::map<int, char> out;
        for (int i = 1; i <= 10; ++i)
            if (auto t = driver().findName("tile" + std::to_string(i)); t && t->hasListener()) out[i] = t->tag("type")[0];
        return out;
    }
    // Taps tiles that spell `letters` into the blanks, left to right; false when the bank lacks one.
    bool spell(const std::string& letters) {
        auto free = freeTiles();
        for (char c : letters) {
            auto it = std::find_if(free.begin(), free.end(), [c](auto& kv) { return kv.second == c; });
            if (it == free.end()) return false;
            EXPECT_EQ(run("tap name:tile" + std::to_string(it->first)), "");
            free.erase(it);
        }
        return true;
    }
    // The letters of `word` that the blanks of the word on show take.
    std::string blanksOf(const std::string& word) {
        std::string out;
        const std::string p = pattern();
        for (size_t i = 0; i < p.size() && i < word.size(); ++i)
            if (p[i] == '_') out += word[i];
        return out;
    }
    void solve() { ASSERT_TRUE(spell(blanksOf(target()))) << "the bank cannot spell " << target(); }
    // A wrong guess: the first free tiles that do not spell the target.
    void guessWrong() {
        auto free = freeTiles();
        const std::string want = blanksOf(target());
        std::string letters;
        for (auto& [n, c] : free) {
            if (letters.size() == want.size()) break;
            letters += c;
        }
        if (letters == want) std::swap(letters.front(), letters.back());
        ASSERT_NE(letters, want);
        ASSERT_TRUE(spell(letters));
    }

    // The house interstitial the results may show: waits for its close control and taps it.
    void closeAnyAd() {
        if (!services().ads().isFullScreenShown()) return;
        ASSERT_EQ(run("wait 3100\ntap Close\nwait 50"), "");
        ASSERT_FALSE(services().ads().isFullScreenShown());
    }
    std::string alertTitle() { return services().alerts().currentTitle(); }
    void shot(const std::string& name) { lookShot(name); }

    // Before the game is built: a resource folder that is the build's, except for the word files
    // given here (path under the folder -> words, one a line).
    void useWords(const std::map<std::string, std::vector<std::string>>& files) {
        namespace fs = std::filesystem;
        std::string tmpl = (fs::temp_directory_path() / "quillora-words-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        wordsDir_ = tmpl;
        const fs::path real = QUILLORA_TEST_RES_DIR;
        auto mirror = [&](const fs::path& from, const fs::path& to, auto& self) -> void {
            fs::create_directories(to);
            for (const auto& e : fs::directory_iterator(from)) {
                const fs::path rel = fs::relative(e.path(), real);
                const bool replacedBelow = std::any_of(files.begin(), files.end(), [&](auto& f) {
                    return f.first.rfind(rel.generic_string() + "/", 0) == 0;
                });
                if (files.count(rel.generic_string())) continue;
                if (replacedBelow) self(e.path(), to / e.path().filename(), self);
                else fs::create_symlink(e.path(), to / e.path().filename());
            }
        };
        mirror(real, wordsDir_, mirror);
        for (const auto& [rel, words] : files) {
            fs::create_directories((wordsDir_ / rel).parent_path());
            std::ofstream out(wordsDir_ / rel);
            for (const auto& w : words) out << w << "\n";
        }
        resDir = wordsDir_.string();
    }

    std::map<std::string, gametest::StandInScene*> standIns;

private:
    std::filesystem::path wordsDir_;
};

} // namespace challengetest
