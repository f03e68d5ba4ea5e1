// The Hell, Obscure and Enigma runs played through the driver: each run's clock, words line and way
// of ending, Hell's clock moves, Obscure's rare-letter rule and its pool that never runs dry,
// Enigma's one given letter, its cycle of unsolved words, its one tile permutation a UTC day, its
// silent refusal, and a word list too short for its draw.
#include <set>
#include <tuple>

#include "challengeFixture.h"
#include "theme.h"
#include "round/seededRandom.h"
#include "round/wordLists.h"
#include "scripts/challengeRuns/challengeRuns.h"

namespace {

using challengetest::ChallengesTest;
using challengetest::kEnigma;
using challengetest::kHell;
using challengetest::kMenu;
using challengetest::kObscure;

constexpr int kObscureCard = 1, kSandBoxCard = 2, kCrossWordCard = 3, kHellCard = 4, kEnigmaCard = 5;
const std::string kWrongSound = "sound soundFx/Wrong 5.mp3";
const std::string kClickSound = "sound soundFx/Button 5.mp3";

// What each run shows at its start, and that an X at once fails it and stops everything.
TEST_F(ChallengesTest, EachRunStartsOnItsClockAndAnXAtOnceFailsIt) {
    struct Case { int card; const char* scene; const char* title; const char* clock; const char* words; const char* tag; int price; };
    const Case cases[] = {
        {kHellCard, kHell, "Hell", "Time: 0:15", "Words: 0/10", "hellmode", 10},
        {kObscureCard, kObscure, "Obscure", "Time: 5:00", "Words: 0/10", "obscure", 5},
        {kEnigmaCard, kEnigma, "Enigma", "Time: 10:00", "Words: 0/10", "enigma", 10},
        {2, "scripts.challengeRuns.freestyle", "SandBox", "Time: 5:00", "Words: 0/10", "freestyle", 5},
        {3, "scripts.challengeRuns.crossWord", "CrossWord", "Time: 10:00", "Words: 0/5", "crossWord", 5},
    };
    boot(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        setCoins(c.price);
        ASSERT_EQ(run(std::string("goto ") + kMenu + "\nwait 100"), "");
        enter(c.card);
        ASSERT_EQ(run(std::string("expect-scene ") + c.scene), "");
        EXPECT_EQ(text("bannerTitle"), c.title);
        EXPECT_EQ(text("clockLine"), c.clock);
        EXPECT_EQ(text("wordsLine"), c.words);
        EXPECT_EQ(driver().findName("scoreLine"), nullptr);
        EXPECT_EQ(g().currentScreen, c.tag);
        EXPECT_EQ(storedCoins(), 0);

        g().universalPause = true;
        ASSERT_EQ(run("wait 1000\ntap name:xButton"), "");
        // The runs that watch the invitation pause leave the flag to the invitation.
        const bool watches = std::string(c.scene) == kEnigma || std::string(c.title) == "SandBox";
        EXPECT_EQ(g().universalPause, watches);
        g().universalPause = false;
        const std::string clock = text("clockLine");
        const int skips = round().state().numSkips;
        ASSERT_EQ(run("tap name:skipButton\ntap name:tile1\nwait 2200\nexpect FAILED!"), "");
        EXPECT_EQ(round().state().numSkips, skips);
        EXPECT_EQ(text("clockLine"), clock) << "the clock never ticks after the end";
        ASSERT_EQ(run("wait 1500\nexpect Return to Challenges\nexpect +0\nwait 1500"), "");
        closeAnyAd();
        ASSERT_EQ(run("tap Okay\nwait 50"), "");
        EXPECT_EQ(storedCoins(), 0);
        ASSERT_EQ(run("tap Return to Challenges\nwait 600\nexpect-scene " + std::string(kMenu)), "");
    }
}

// Hell's clock: every solve, miss and skip moves it at once, and the line shows it at the next tick.
TEST_F(ChallengesTest, HellsClockGainsOnASolveAndLosesOnAMissAndASkip) {
    enum class Act { Solve, Miss, Skip };
    struct Step { Act act; int change; };
    const Step steps[] = {{Act::Solve, +10}, {Act::Miss, -5}, {Act::Skip, -2}, {Act::Solve, +10}, {Act::Skip, -2}};
    boot(10);
    enter(kHellCard);
    ASSERT_EQ(run("wait 1000"), "");
    int clock = 14;
    ASSERT_EQ(text("clockLine"), "Time: 0:14");
    for (const auto& s : steps) {
        const std::string before = text("clockLine");
        switch (s.act) {
        case Act::Solve: solve(); break;
        case Act::Miss: guessWrong(); break;
        case Act::Skip: ASSERT_EQ(run("tap name:skipButton"), ""); break;
        }
        EXPECT_EQ(text("clockLine"), before) << "the line waits for the tick";
        ASSERT_EQ(run("wait 1000"), "");
        clock += s.change - 1;
        EXPECT_EQ(text("clockLine"), "Time: 0:" + std::string(clock < 10 ? "0" : "") + std::to_string(clock));
        // One more tick while the next word's tiles arrive, or the missed guess's tiles come home.
        ASSERT_EQ(run("wait 1000"), "");
        clock -= 1;
    }
    EXPECT_EQ(text("wordsLine"), "Words: 2/10");
}

// Obscure's judge, on a list of two common words: the target itself and the other list word are
// both refused with the rule's message; only the other word counts, once per target.
TEST_F(ChallengesTest, ObscureRefusesAValidWordWithACommonFirstLetter) {
    useWords({{"crossMatches/obscureChallengeList.txt", {"lemon", "melon"}}});
    boot(5);
    enter(kObscureCard);
    ASSERT_EQ(run(std::string("expect-scene ") + kObscure), "");
    // A word whose blanks take its first and third letter: the other word spells from the same tiles.
    for (int skips = 0; skips < 60 && !(pattern()[0] == '_' && pattern()[2] == '_'); ++skips)
        ASSERT_EQ(run("tap name:skipButton\nwait 50"), "");
    ASSERT_TRUE(pattern()[0] == '_' && pattern()[2] == '_') << "no deal blanked letters 1 and 3";
    EXPECT_FALSE(round().hasEnded()) << "the two-word list never runs dry";
    const std::string tgt = target(), other = tgt == "lemon" ? "melon" : "lemon";
    const double counted = rec::statEntry(*app().records().statTable(rec::stats::menuFillLength), rec::stats::numNotRightClose);
    struct Guess { std::string word; int counts; };
    const Guess guesses[] = {{tgt, 0}, {other, 1}, {other, 0}};
    double want = counted;
    for (const auto& gs : guesses) {
        SCOPED_TRACE(gs.word);
        run("log");
        out();
        const int clock = round().state().totTime;
        ASSERT_TRUE(spell(blanksOf(gs.word)));
        EXPECT_EQ(round().state().totTime, clock) << "a refusal costs no time";
        EXPECT_EQ(text("helpLine"), "Must start with J,K,Q,X,Z!");
        ASSERT_EQ(run("log"), "");
        EXPECT_NE(out().find(kWrongSound), std::string::npos);
        want += gs.counts;
        EXPECT_EQ(rec::statEntry(*app().records().statTable(rec::stats::menuFillLength), rec::stats::numNotRightClose), want);
        EXPECT_EQ(text("wordsLine"), "Words: 0/10");
        ASSERT_EQ(run("wait 1600"), "");
        EXPECT_EQ(target(), tgt) << "a refusal keeps the target";
        EXPECT_EQ(freeTiles().size(), 10u) << "the tiles come home";
    }
}

// Obscure's pool is read again by a skip that finds one word or none left in it, so the skip's
// deal always has a choice; a solve's next word refills it only when it is empty.
TEST_F(ChallengesTest, ObscuresSkipRefillsThePoolAtItsLastWord) {
    useWords({{"crossMatches/obscureChallengeList.txt", {"jokes", "quilt", "zebra"}}});
    boot(5);
    enter(kObscureCard);
    ASSERT_EQ(run(std::string("expect-scene ") + kObscure), "");
    EXPECT_EQ(round().state().listOfWordsDup.size(), 2u) << "one of three dealt";
    // Left in the pool after each skip's deal: two left deal down to one; one left is read again
    // (three) before the deal.
    for (size_t left : {1u, 2u, 1u, 2u}) {
        ASSERT_EQ(run("tap name:skipButton\nwait 200"), "");
        EXPECT_EQ(round().state().listOfWordsDup.size(), left);
    }
}

// A refused word counted in a run that then fails is still counted after the game is closed.
TEST_F(ChallengesTest, ObscuresRefusedWordsOutliveAFailedRunAndAClosedGame) {
    useWords({{"crossMatches/obscureChallengeList.txt", {"lemon", "melon"}}});
    boot(5);
    enter(kObscureCard);
    for (int skips = 0; skips < 60 && !(pattern()[0] == '_' && pattern()[2] == '_'); ++skips)
        ASSERT_EQ(run("tap name:skipButton\nwait 50"), "");
    ASSERT_TRUE(pattern()[0] == '_' && pattern()[2] == '_') << "no deal blanked letters 1 and 3";
    const double counted = rec::statEntry(*app().records().statTable(rec::stats::menuFillLength), rec::stats::numNotRightClose);
    ASSERT_TRUE(spell(blanksOf(target() == "lemon" ? "melon" : "lemon")));
    ASSERT_EQ(run("wait 1600\ntap name:xButton\nwait 2200\nexpect FAILED!"), "");
    relaunch();
    EXPECT_EQ(record(rec::keys::statTable)->num(rec::stats::numNotRightClose, 0), counted + 1);
}

// With the real list every target starts with a rare letter and solves; nothing is counted.
TEST_F(ChallengesTest, ObscureSolvesARareWordAndCountsNothing) {
    boot(5);
    enter(kObscureCard);
    const double counted = rec::statEntry(*app().records().statTable(rec::stats::menuFillLength), rec::stats::numNotRightClose);
    const std::string first = target();
    EXPECT_TRUE(quill::challenges::startsWithRareLetter(qround::toUpperWord(first))) << first;
    const int clock = round().state().totTime;
    solve();
    EXPECT_EQ(text("wordsLine"), "Words: 1/10");
    EXPECT_EQ(round().state().totTime, clock) << "no time for a solve";
    ASSERT_EQ(run("wait 1100"), "");
    EXPECT_NE(target(), first);
    EXPECT_EQ(rec::statEntry(*app().records().statTable(rec::stats::menuFillLength), rec::stats::numNotRightClose), counted);
}

class EnigmaRun : public ChallengesTest {
protected:
    struct Deal {
        std::string target, pattern, tiles;
    };
    Deal deal() {
        std::string tiles;
        for (int i = 1; i <= 10; ++i)
            if (auto t = driver().findName("tile" + std::to_string(i))) tiles += t->tag("type");
        return {target(), pattern(), tiles};
    }
    // The ten entries as a skip shows them, from entry 1 round to entry 1 again.
    std::vector<Deal> skipRound() {
        std::vector<Deal> deals{deal()};
        for (int k = 1; k <= 10; ++k) {
            EXPECT_EQ(run("tap name:skipButton"), "");
            deals.push_back(deal());
        }
        return deals;
    }
    using Places = std::set<std::tuple<int, int, int, int>>;
    // The tile places that hold the four missing letters, in blank order, in every one of `deals`.
    static Places missingLetterPlaces(const std::vector<Deal>& deals) {
        Places out;
        bool first = true;
        for (const auto& d : deals) {
            std::string missing;
            for (size_t i = 0; i < 5; ++i)
                if (d.pattern[i] == '_') missing += d.target[i];
            Places here;
            for (int a = 0; a < 10; ++a)
                for (int b = 0; b < 10; ++b)
                    for (int c = 0; c < 10; ++c)
                        for (int e = 0; e < 10; ++e) {
                            if (a == b || a == c || a == e || b == c || b == e || c == e) continue;
                            if (d.tiles[size_t(a)] == missing[0] && d.tiles[size_t(b)] == missing[1] &&
                                d.tiles[size_t(c)] == missing[2] && d.tiles[size_t(e)] == missing[3])
                                here.insert({a, b, c, e});
                        }
            if (first) out = here;
            else {
                Places both;
                for (const auto& p : here)
                    if (out.count(p)) both.insert(p);
                out = both;
            }
            first = false;
        }
        return out;
    }
    void leaveRun() {
        ASSERT_EQ(run("tap name:xButton\nwait 6000"), "");
        closeAnyAd();
        ASSERT_EQ(run("tap Okay\nwait 50"), "");
        ASSERT_EQ(run("tap Return to Challenges\nwait 600"), "");
        ASSERT_EQ(engine().scenes().current(), kMenu);
    }
};

// Ten entries, each with one given letter, never the fourth; skips cycle through all ten silently
// and at no cost, and come back to entry 1.
TEST_F(EnigmaRun, EveryEntryShowsOneLetterNeverTheFourth) {
    boot(10);
    enter(kEnigmaCard);
    run("log");
    out();
    const int clock = round().state().totTime;
    const auto deals = skipRound();
    std::set<std::string> targets;
    for (size_t k = 0; k < 10; ++k) {
        SCOPED_TRACE(deals[k].target);
        const std::string& p = deals[k].pattern;
        EXPECT_EQ(std::count(p.begin(), p.end(), '_'), 4);
        EXPECT_EQ(p[3], '_') << "the fourth letter is never given";
        targets.insert(deals[k].target);
    }
    EXPECT_EQ(targets.size(), 10u) << "ten different words";
    EXPECT_EQ(deals[10].target, deals[0].target);
    EXPECT_EQ(deals[10].pattern, deals[0].pattern) << "an entry keeps its layout";
    EXPECT_EQ(text("wordsLine"), "Words: 0/10");
    EXPECT_EQ(round().state().totTime, clock);
    ASSERT_EQ(run("log"), "");
    EXPECT_EQ(out().find(kClickSound), std::string::npos) << "a silent skip";
    EXPECT_EQ(text("helpLine"), "Skip!");
}

// A solved entry never comes back; ten solved end the run completed at the move-on, with the
// solving words in the results, the flag, the achievement and the 10 coins.
TEST_F(EnigmaRun, SolvingAllTenCompletesTheRun) {
    boot(10);
    enter(kEnigmaCard);
    const std::string first = target();
    solve();
    ASSERT_EQ(run("wait 1100"), "");
    const auto rest = skipRound();
    for (const auto& d : rest) EXPECT_NE(d.target, first);
    for (int w = 2; w <= 10; ++w) {
        SCOPED_TRACE(w);
        solve();
        EXPECT_EQ(text("wordsLine"), "Words: " + std::to_string(w) + "/10");
        ASSERT_EQ(run(w < 10 ? "wait 1100" : "wait 900"), "");
    }
    EXPECT_FALSE(round().hasEnded()) << "the tenth solve ends the run at its move-on";
    ASSERT_EQ(run("wait 200"), "");
    EXPECT_TRUE(round().hasEnded());
    ASSERT_EQ(run("wait 2200\nexpect COMPLETED!\nwait 1500\nexpect +10\nexpect Expand Results"), "");
    EXPECT_EQ(record("statTable")->num(rec::stats::enigmaCompl, 0), 1);
    EXPECT_EQ(rec::achStatus(*record("achTable"), rec::ach::enigmaCompleted), "UnlockMe");
    ASSERT_EQ(run("wait 3000\ntap Okay\nwait 50"), "");
    EXPECT_EQ(storedCoins(), 10);
}

// One UTC date, one permutation: the four missing letters sit on the same tile places in every deal
// of every run that day; another day puts them elsewhere.
TEST_F(EnigmaRun, OneTilePermutationAUtcDay) {
    boot(20);
    enter(kEnigmaCard);
    const auto morning = skipRound();
    EXPECT_EQ(g().rSeed, (long long)qround::dateProductSeed(2024, 5, 3));
    EXPECT_EQ(g().myDate.year + g().myDate.month + g().myDate.day, "20240503");
    leaveRun();
    ASSERT_EQ(run("wait 5000"), "");
    enter(kEnigmaCard);
    const auto later = skipRound();
    EXPECT_NE(later[0].target + later[1].target, morning[0].target + morning[1].target) << "a new draw";
    auto both = morning;
    both.insert(both.end(), later.begin(), later.end());
    const Places today = missingLetterPlaces(both);
    EXPECT_FALSE(today.empty());

    relaunch();
    startTime = "2024-05-04T09:00:00";
    boot(10);
    enter(kEnigmaCard);
    auto withTomorrow = morning;
    const auto tomorrow = skipRound();
    withTomorrow.insert(withTomorrow.end(), tomorrow.begin(), tomorrow.end());
    EXPECT_FALSE(missingLetterPlaces(tomorrow).empty());
    EXPECT_TRUE(missingLetterPlaces(withTomorrow).empty());
}

// A word only the undrawn pool knows is turned away without a message or a sound; a dictionary word
// other than the target solves the entry and names its line in the results.
TEST_F(EnigmaRun, PoolWordsAreTurnedAwaySilentlyAndDictionaryWordsSolve) {
    struct Case { std::vector<std::string> dictionary; bool solves; };
    const Case cases[] = {{{"QQQQQ"}, false}, {{"ANGLE", "ANGEL"}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.solves);
        relaunch();
        // Two words apart only in their last two letters, which are always blanks.
        std::vector<std::string> pool(10, "angle");
        pool.insert(pool.end(), 10, "angel");
        useWords({{"gameDictionary.txt", pool}, {"fiveWordList.txt", c.dictionary}});
        boot(10);
        enter(kEnigmaCard);
        auto other = [&] { return target() == "angle" ? std::string("angel") : std::string("angle"); };
        // An entry whose given letter the two words share, the other still undrawn.
        int k = 0;
        for (; k < 10; ++k) {
            const std::string p = pattern();
            if (p[4] == '_' && round().state().listOfWordsDup.contains(other())) break;
            ASSERT_EQ(run("tap name:skipButton"), "");
        }
        ASSERT_LT(k, 10) << "no entry shares a given letter with the other word";
        const size_t entry = size_t(round().state().iteratorCheck - 1);
        const std::string word = other();
        ASSERT_EQ(run("wait 2100\nlog"), "");
        out();
        ASSERT_TRUE(spell(blanksOf(word)));
        ASSERT_EQ(run("log"), "");
        const std::string calls = out();
        EXPECT_EQ(round().state().attemptTable[entry], 1);
        if (c.solves) {
            EXPECT_EQ(text("wordsLine"), "Words: 1/10");
            EXPECT_EQ(round().state().allWordsTable[entry], word);
        } else {
            EXPECT_EQ(text("helpLine"), "");
            EXPECT_EQ(calls.find(kWrongSound), std::string::npos);
            EXPECT_EQ(text("wordsLine"), "Words: 0/10");
            ASSERT_EQ(run("wait 1600"), "");
            EXPECT_EQ(freeTiles().size(), 10u) << "the tiles come home";
        }
        leaveRun();
    }
}

// A word list too short for the draw: nothing is dealt, the entry comes back, and the player is
// back at the menu with a word of why.
TEST_F(EnigmaRun, AListTooShortForTheDrawRefundsAndReturns) {
    useWords({{"gameDictionary.txt", {"lemon", "melon", "apple"}}});
    boot(10);
    enter(kEnigmaCard);
    ASSERT_EQ(run("wait 600"), "");
    EXPECT_EQ(engine().scenes().current(), kMenu);
    EXPECT_EQ(services().alerts().currentTitle(), "Not Enough Words");
    EXPECT_EQ(storedCoins(), 10);
    ASSERT_EQ(run("expect This challenge needs 10 words and found 3. Your 10 coins are back.\ntap Okay\nwait 50"), "");
    EXPECT_EQ(record("statTable")->num(rec::stats::enigmaCompl, 0), 0);
}

// A word list saved with CRLF line ends reads as its words: the run deals from it and plays.
TEST_F(EnigmaRun, AListWithCrlfLineEndsStillPlays) {
    const std::vector<std::string> words = {"lemon", "melon", "apple", "grape", "peach", "mango", "guava", "olive", "onion", "bread", "cream"};
    std::vector<std::string> lines;
    for (const auto& w : words) lines.push_back(w + "\r");
    useWords({{"gameDictionary.txt", lines}});
    boot(10);
    enter(kEnigmaCard);
    ASSERT_EQ(run("wait 600"), "");
    ASSERT_EQ(engine().scenes().current(), kEnigma);
    EXPECT_EQ(alertTitle(), "");
    EXPECT_NE(std::find(words.begin(), words.end(), target()), words.end()) << target();
    solve();
    EXPECT_EQ(round().state().numWords, 1);
}

// Behind the round. Hell, SandBox, CrossWord and Enigma take the theme's background colour under
// every theme and show only theme 8's space picture; Obscure also shows the holiday pictures of
// themes 13 to 18, tinted by day with the theme's background colour like every other background.
TEST_F(ChallengesTest, EachRunsBackgroundUnderTheThemes) {
    struct Case { int theme, card; std::string picture; };
    std::vector<Case> cases = {
        {8, kHellCard, "images/spaceBackground.png"}, {8, kObscureCard, "images/spaceBackground.png"}, {3, kObscureCard, ""},
    };
    const char* const holidays[] = {"hal", "thanks", "christ", "val", "patrick", "easter"};
    for (int t = 13; t <= 18; ++t) {
        for (int card : {kHellCard, kSandBoxCard, kCrossWordCard, kEnigmaCard}) cases.push_back({t, card, ""});
        cases.push_back({t, kObscureCard, std::string("images/") + holidays[t - 13] + "Background.png"});
    }
    boot(0);
    for (const auto& c : cases) {
        SCOPED_TRACE("theme " + std::to_string(c.theme) + ", card " + std::to_string(c.card));
        auto themes = app().records().read(rec::keys::themeTable);
        themes->set(rec::theme::active, c.theme);
        setCoins(10);
        ASSERT_EQ(run(std::string("goto ") + kMenu + "\nwait 100"), "");
        enter(c.card);
        auto bg = std::dynamic_pointer_cast<eng::Rect>(driver().findName("background"));
        ASSERT_NE(bg, nullptr);
        EXPECT_EQ(bg->fillImage, c.picture);
        const eng::Color want = quill::themeRow(c.theme).background;
        EXPECT_EQ(bg->fill, want) << "fill " << bg->fill.r * 255 << ", " << bg->fill.g * 255 << ", " << bg->fill.b * 255;
        if (c.theme == 15) lookShot("run-theme15-card" + std::to_string(c.card));
    }
}

TEST(DateProductSeed, IsYearSquaredDaySquaredMonthTimes120) {
    struct Case { int year, month, day; std::uint64_t seed; };
    const Case cases[] = {
        {2024, 1, 1, 491589120ull}, {2024, 3, 5, 36869184000ull}, {2024, 12, 31, 5669005731840ull},
    };
    for (const auto& c : cases) EXPECT_EQ(qround::dateProductSeed(c.year, c.month, c.day), c.seed) << c.month << "/" << c.day;
}

} // namespace


namespace {

// On a notched phone a run moves only its top row, by a 25th of the screen; Obscure moves as the
// main modes do: the top row a 18th, the info banner a 35th.
class NotchedRuns : public ChallengesTest {};

TEST_F(NotchedRuns, HellMovesOnlyItsTopRowAndObscureMovesLikeTheMainModes) {
    deviceName = "iphone-1125x2436";
    struct Case { int card; const char* scene; int price; float topRow, info; };
    const Case cases[] = {{kHellCard, kHell, 10, 1.f / 25, 0}, {kObscureCard, kObscure, 5, 1.f / 18, 1.f / 35}};
    boot(0);
    if (!alertTitle().empty()) {
        ASSERT_EQ(run("tap OK"), "");  // the Game Center welcome
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        setCoins(c.price);
        ASSERT_EQ(run(std::string("goto ") + kMenu + "\nwait 100"), "");
        enter(c.card);
        ASSERT_EQ(run(std::string("expect-scene ") + c.scene), "");
        const auto& geo = app().screen().geometry;
        ASSERT_TRUE(app().screen().profile.isNotched);
        const float H = float(geo.screenHeight), top = float(geo.screenTop);
        ASSERT_TRUE(driver().findName("titleBanner"));
        ASSERT_TRUE(driver().findName("infoBanner"));
        EXPECT_NEAR(driver().findName("titleBanner")->y, top + H / 22 + H * c.topRow, 0.5f);
        EXPECT_NEAR(driver().findName("infoBanner")->y, top + 2.75f * H / 11 + H * c.info, 0.5f);
        ASSERT_EQ(run("tap name:xButton\nwait 6000"), "");
        closeAnyAd();
    }
}

} // namespace
