#pragma once
// The round's game-test fixture: opens a mode through the driver and plays it
// the way a person does, tapping the tiles that spell (or miss) the target.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "gameFixture.h"
#include "records/records.h"
#include "scripts/registry.h"
#include "round/results.h"
#include "round/roundScene.h"
#include "round/wordRound.h"
#include "scripts/dailyPlay.h"
#include "scripts/threeStrikes.h"
#include "scripts/timeAttack.h"

namespace roundtest {

using qround::WordRound;

class RoundGame : public gametest::GameFixture {
protected:
    // Registers the game scenes with stand-ins for the menus, opens `scene` and waits out the fade.
    // `afterStart` runs once start-up has set the shared values, before the scene is entered.
    void open(const std::string& scene, const std::function<void()>& afterStart = {}) {
        // Once a test: registering again would free the scene on show under its own transition.
        if (!engine().scenes().has("scripts.startScreen")) quill::registerScenes(app());
        for (const char* s : {"scripts.playMenu", "scripts.mainMenu", "scripts.tutorial"})
            if (!engine().scenes().has(s)) standIn(s);
        g().myDate = {"2024", "05", "03"};
        app().start();
        ASSERT_EQ(run("wait 600"), "");
        if (engine().device().targetStore == "apple") run("tap OK");  // the Game Center welcome alert
        if (afterStart) afterStart();
        ASSERT_EQ(run("goto " + scene + " fade\nwait 600"), "");
        ASSERT_EQ(engine().scenes().current(), scene);
    }
    // Writes `value` into entry `entry` of the record `key` and saves it; call before open().
    void seedEntry(const char* key, std::size_t entry, plat::Value value) {
        auto t = app().records().read(key);
        t->set(entry, std::move(value));
        app().records().save(key);
    }
    WordRound& round() {
        auto* s = dynamic_cast<qround::RoundScene*>(engine().scenes().find(engine().scenes().current()));
        EXPECT_NE(s, nullptr) << "not a game screen";
        return s->round();
    }
    // The word row carries the target for tests; the player's side is only the tiles.
    std::string target() { return gametest::shownTag(driver(), "wordRow", "target"); }
    std::string pattern() { return gametest::shownTag(driver(), "wordRow", "pattern"); }

    // The bank tiles still waiting to be placed: tile number -> letter.
    std::map<int, char> freeTiles() {
        std::map<int, char> out;
        for (int i = 1; i <= 10; ++i)
            if (auto t = driver().findName("tile" + std::to_string(i)); t && t->hasListener()) out[i] = t->tag("type")[0];
        return out;
    }
    // Taps the tiles that spell `letters` into the blanks, left to right.
    void tapLetters(const std::string& letters) {
        auto free = freeTiles();
        for (char c : letters) {
            auto it = std::find_if(free.begin(), free.end(), [c](auto& kv) { return kv.second == c; });
            ASSERT_NE(it, free.end()) << "no free tile " << c;
            ASSERT_EQ(run("tap name:tile" + std::to_string(it->first)), "");
            free.erase(it);
        }
    }
    std::string missing() {
        std::string out;
        const std::string p = pattern(), t = target();
        for (size_t i = 0; i < p.size(); ++i)
            if (p[i] == '_') out += t[i];
        return out;
    }
    void solve() { tapLetters(missing()); }
    // Fills the blanks with free tiles so that the whole guess passes `wanted`; false when the bank
    // cannot spell such a guess.
    bool fillBlanksWith(const std::function<bool(const std::string& guess)>& wanted) {
        std::vector<char> letters;
        for (auto& kv : freeTiles()) letters.push_back(kv.second);
        const std::string p = pattern();
        const size_t blanks = size_t(std::count(p.begin(), p.end(), '_'));
        std::vector<bool> used(letters.size(), false);
        std::string fill;
        std::function<bool()> search = [&]() -> bool {
            if (fill.size() == blanks) {
                std::string guess = p;
                size_t k = 0;
                for (auto& ch : guess)
                    if (ch == '_') ch = fill[k++];
                return wanted(guess);
            }
            for (size_t i = 0; i < letters.size(); ++i) {
                if (used[i]) continue;
                used[i] = true;
                fill += letters[i];
                if (search()) return true;
                fill.pop_back();
                used[i] = false;
            }
            return false;
        };
        if (!search()) return false;
        tapLetters(fill);
        return true;
    }
    bool isValid(const std::string& guess) {
        return qround::isValidGuess(guess, target(), round().state().listOfWordsDup, round().dictionary());
    }
    // Fills the blanks with tiles that make no valid word; false when the bank has none.
    bool guessWrong() {
        return fillBlanksWith([this](const std::string& g) { return !isValid(g); });
    }
    std::string help() {
        auto line = named<eng::Text>("helpLine");
        EXPECT_TRUE(line) << "no help line";
        return line && line->isShown() ? line->text() : "";
    }
    double stat(size_t i) { return record("statTable")->num(i, -1); }
    std::string ach(size_t i) { return record("achTable")->str(i, "incomplete"); }
    std::vector<std::string> logLines() {
        out();
        EXPECT_EQ(run("log"), "");
        std::vector<std::string> lines;
        std::istringstream in(out());
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    bool logged(const std::vector<std::string>& lines, const std::string& prefix) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }
    // The round's object of that name, shown or not (null when there is none).
    template <class T = eng::DisplayObject>
    std::shared_ptr<T> named(const std::string& name) {
        std::shared_ptr<T> found;
        eng::walk(engine().stage(), [&](const eng::DisplayObject& o) {
            if (o.name == name)
                if (auto t = std::dynamic_pointer_cast<T>(std::const_pointer_cast<eng::DisplayObject>(o.shared_from_this()))) found = t;
        }, false);
        return found;
    }
    // Whether every object in `names` exists, shown or not. Tests assert it before they read the
    // objects, so a renamed one fails the test instead of crashing it.
    ::testing::AssertionResult exist(std::initializer_list<const char*> names) {
        std::string missing;
        for (const char* n : names)
            if (!named(n)) missing += std::string(missing.empty() ? "" : ", ") + n;
        if (missing.empty()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no object named " << missing;
    }
    std::shared_ptr<eng::Image> tile(size_t i) { return named<eng::Image>("tile" + std::to_string(i + 1)); }
    // The hearts left to right, whole or broken.
    std::vector<eng::ObjPtr> hearts() {
        std::vector<eng::ObjPtr> out;
        for (int i = 1;; ++i) {
            auto h = named("heart" + std::to_string(i));
            if (!h) h = named("brokenHeart" + std::to_string(i));
            if (!h) return out;
            out.push_back(h);
        }
    }
    // Tiles on screen, and the ones away from their bank place.
    int tileCount() {
        int n = 0;
        eng::walk(engine().stage(), [&](const eng::DisplayObject& o) { if (o.name.rfind("tile", 0) == 0) ++n; }, true);
        return n;
    }
};

} // namespace roundtest
