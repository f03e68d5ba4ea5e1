// The SandBox run through the driver: any listed word spelled from the ten tiles counts, ten of
// them complete the run with "NA" attempts in the results; every deal passes the vowel rule; one
// date's runs deal alike.
#include <array>

#include "challengeFixture.h"
#include "round/wordLists.h"

namespace {

using challengetest::ChallengesTest;

constexpr int kSandBoxCard = 2;
constexpr char kSandBox[] = "scripts.challengeRuns.freestyle";

class SandBoxTest : public ChallengesTest {
protected:
    // A word of "fiveWordList.txt" that the free tiles spell, lower case; "" when none does.
    std::string spellable() {
        static const std::vector<std::string> words = qround::readWordFile(std::filesystem::path(QUILLORA_TEST_RES_DIR) / "fiveWordList.txt");
        std::array<int, 26> have{};
        for (auto& [n, c] : freeTiles()) ++have[size_t(c - 'a')];
        for (const auto& w : words) {
            std::array<int, 26> need = have;
            bool ok = true;
            for (char c : w) ok = ok && c >= 'A' && c <= 'Z' && --need[size_t(c - 'A')] >= 0;
            if (ok) {
                std::string lower = w;
                for (char& c : lower) c = char(c - 'A' + 'a');
                return lower;
            }
        }
        return "";
    }
    // Spells a listed word, skipping deals that spell none; returns it.
    std::string spellAWord() {
        for (int k = 0; k < 50; ++k) {
            const std::string w = spellable();
            if (!w.empty()) {
                EXPECT_TRUE(spell(w));
                return w;
            }
            EXPECT_EQ(run("tap name:skipButton"), "");
        }
        ADD_FAILURE() << "fifty deals without a listed word";
        return "";
    }
};

TEST_F(SandBoxTest, TenListedWordsCompleteTheRunWithNaAttempts) {
    boot(5);
    enter(kSandBoxCard);
    ASSERT_EQ(run(std::string("expect-scene ") + kSandBox + "\nexpect SandBox\nexpect Time: 5:00\nexpect Words: 0/10"), "");
    EXPECT_EQ(pattern(), "_____");
    std::vector<std::string> spelled;
    for (int w = 1; w <= 10; ++w) {
        SCOPED_TRACE(w);
        spelled.push_back(spellAWord());
        EXPECT_EQ(text("wordsLine"), "Words: " + std::to_string(w) + "/10");
        if (w < 10) {
            ASSERT_EQ(run("wait 1150"), "");
        }
    }
    ASSERT_EQ(run("wait 1000"), "");
    EXPECT_TRUE(round().hasEnded());
    EXPECT_EQ(round().state().allWordsTable, spelled) << "the results list what was spelled, in order";
    ASSERT_EQ(run("wait 1800\nexpect COMPLETED!\nwait 1500\nexpect +5\nexpect NA\nexpect Expand Results"), "");
    EXPECT_EQ(record("statTable")->num(rec::stats::freestyleCompl, 0), 1);
    EXPECT_EQ(rec::achStatus(*record("achTable"), rec::ach::sandBoxCompleted), "UnlockMe");
    ASSERT_EQ(run("wait 3000"), "");
    closeAnyAd();
    ASSERT_EQ(run("tap Okay\nwait 50"), "");
    EXPECT_EQ(storedCoins(), 5);
    // Every row of the Attempts column, on the preview and on the pages.
    int na = 0;
    eng::walk(engine().stage(), [&](const eng::DisplayObject& o) {
        if (auto* t = dynamic_cast<const eng::Text*>(&o); t && t->isShown() && t->text() == "NA") ++na;
    }, true);
    EXPECT_EQ(na, 6);
    ASSERT_EQ(run("tap Expand Results\nwait 50\nexpect-not 0"), "");
}

// A guess off the list is turned away and the tiles come home; an X fails the run at once.
TEST_F(SandBoxTest, AnUnlistedGuessIsRejectedAndAnXFails) {
    boot(5);
    enter(kSandBoxCard);
    std::string guess;
    for (auto& [n, c] : freeTiles())
        if (guess.size() < 5) guess += c;
    const bool listed = round().dictionary().contains(qround::toUpperWord(guess));
    ASSERT_TRUE(spell(guess));
    EXPECT_EQ(text("wordsLine"), listed ? "Words: 1/10" : "Words: 0/10");
    if (!listed) {
        ASSERT_EQ(run("wait 1600"), "");
        EXPECT_EQ(freeTiles().size(), 10u);
    }
    ASSERT_EQ(run("tap name:xButton\nwait 2200\nexpect FAILED!\nwait 1500\nexpect +0"), "");
    EXPECT_EQ(record("statTable")->num(rec::stats::freestyleCompl, 0), 0);
}

// Every deal: a vowel, no letter three or four times, at most two pairs, three letters at least.
TEST_F(SandBoxTest, EveryDealPassesTheVowelRule) {
    boot(5);
    enter(kSandBoxCard);
    for (int k = 0; k < 40; ++k) {
        std::array<int, 26> count{};
        std::string tiles;
        for (auto& [n, c] : freeTiles()) {
            ++count[size_t(c - 'a')];
            tiles += c;
        }
        ASSERT_EQ(tiles.size(), 10u);
        SCOPED_TRACE(tiles);
        EXPECT_NE(tiles.find_first_of("aeiou"), std::string::npos);
        EXPECT_EQ(std::count(count.begin(), count.end(), 3) + std::count(count.begin(), count.end(), 4), 0);
        EXPECT_LE(std::count(count.begin(), count.end(), 2), 2);
        EXPECT_GE(26 - std::count(count.begin(), count.end(), 0), 3);
        ASSERT_EQ(run("tap name:skipButton"), "");
    }
}

// Two players entering in the same second of one UTC date get the same deals; a day later differs.
TEST_F(SandBoxTest, OneMomentOfOneDateDealsAlike) {
    auto tilesOf = [](eng::Driver& d) {
        std::string out;
        for (int i = 1; i <= 10; ++i)
            if (auto t = d.findName("tile" + std::to_string(i))) out += t->tag("type");
        return out;
    };
    auto play = [&](auto& game) -> std::array<std::string, 2> {
        quill::registerScenes(game.app());
        game.services().store().save("settingsTable", plat::Value(plat::Table::list({false, true, true})));
        game.app().start();
        EXPECT_EQ(game.run(std::string("wait 600\ngoto ") + kSandBox + "\nwait 100"), "");
        const std::string first = tilesOf(game.driver());
        EXPECT_EQ(game.run("tap name:skipButton"), "");
        return {first, tilesOf(game.driver())};
    };
    gametest::SecondGame a({deviceName, "2024-05-03T09:00:00", 0, seed, targetStore, nullptr, {}, ""});
    gametest::SecondGame b({deviceName, "2024-05-03T09:00:00", 0, seed, targetStore, nullptr, {}, ""});
    gametest::SecondGame c({deviceName, "2024-05-04T09:00:00", 0, seed, targetStore, nullptr, {}, ""});
    const auto da = play(a), db = play(b), dc = play(c);
    EXPECT_EQ(da, db);
    EXPECT_NE(da, dc);
    EXPECT_EQ(a.g().myDate.year + a.g().myDate.month + a.g().myDate.day, "20240503");
}

} // namespace
