// The shipped word files: the game relies on their form, so a regenerated
// set that breaks it must not land.

#include "round/wordLists.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace qround {
namespace {

namespace fs = std::filesystem;
const fs::path kWords = QUILLORA_WORDS_DIR;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool allIn(std::string_view w, char lo, char hi) {
    for (char c : w)
        if (c < lo || c > hi) return false;
    return true;
}

// Every line five bytes plus one LF, nothing else; gives the words.
std::vector<std::string> strictWords(const fs::path& p) {
    const std::string contents = slurp(p);
    EXPECT_FALSE(contents.empty()) << p;
    EXPECT_EQ(contents.size() % 6, 0u) << p;
    std::vector<std::string> words;
    for (std::size_t i = 0; i + 6 <= contents.size(); i += 6) {
        EXPECT_EQ(contents[i + 5], '\n') << p << " line " << i / 6 + 1;
        words.push_back(contents.substr(i, 5));
    }
    EXPECT_EQ(words, parseWordLines(contents)) << p;
    return words;
}

TEST(WordFiles, MainListsFormAndCase) {
    const auto guesses = strictWords(kWords / fiveWordListFile);
    const auto targets = strictWords(kWords / gameDictionaryFile);
    for (const auto& w : guesses) ASSERT_TRUE(allIn(w, 'A', 'Z')) << w;
    for (const auto& w : targets) ASSERT_TRUE(allIn(w, 'a', 'z')) << w;
    // Sizes a player would like: thousands of targets, a broad guess list.
    EXPECT_GT(targets.size(), 2000u);
    EXPECT_GT(guesses.size(), 8000u);
    EXPECT_LT(guesses.size(), 13000u);
    EXPECT_EQ(std::set<std::string>(guesses.begin(), guesses.end()).size(), guesses.size());
    EXPECT_EQ(std::set<std::string>(targets.begin(), targets.end()).size(), targets.size());

    const WordList dict(guesses);
    for (const auto& w : targets) EXPECT_TRUE(dict.contains(toUpperWord(w))) << w;
}

TEST(WordFiles, ObscureList) {
    const auto words = strictWords(kWords / obscureListFile);
    const WordList dict = buildDictionary(kWords);
    const WordList targets = buildGameDictionary(kWords);
    // Enough that a player who replays the run does not meet the same targets within a few runs.
    EXPECT_GE(words.size(), 150u);
    EXPECT_EQ(std::set<std::string>(words.begin(), words.end()).size(), words.size());
    std::set<char> firsts;
    for (const auto& w : words) {
        firsts.insert(w[0]);
        EXPECT_TRUE(allIn(w, 'a', 'z')) << w;
        EXPECT_NE(std::string_view("jkqxz").find(w[0]), std::string_view::npos) << w;
        EXPECT_TRUE(dict.contains(toUpperWord(w))) << w;
        EXPECT_FALSE(targets.contains(w)) << w << " is a common target, not obscure";
    }
    EXPECT_EQ(firsts, (std::set<char>{'j', 'k', 'q', 'x', 'z'})) << "every rare letter has words";
}

TEST(WordFiles, CrossFiles) {
    const WordList dict = buildDictionary(kWords);
    for (char letter : crossLetters) {
        const auto name = std::string("crossMatches/cross") + letter + ".txt";
        const auto words = strictWords(kWords / name);
        EXPECT_GE(words.size(), 36u) << name;
        for (const auto& w : words) {
            EXPECT_TRUE(allIn(w, 'a', 'z')) << name << " " << w;
            EXPECT_EQ(w[1], letter - 'A' + 'a') << name << " " << w;
            EXPECT_TRUE(dict.contains(toUpperWord(w))) << name << " " << w;
        }
    }
    for (char letter : std::string_view("FJQZ")) {
        EXPECT_FALSE(fs::exists(kWords / (std::string("crossMatches/cross") + letter + ".txt"))) << letter;
    }
}

} // namespace
} // namespace qround
