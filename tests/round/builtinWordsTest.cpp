/*
 * Guards the built-in list of five-letter words: its exact content and order, its layout, its
 * agreement with the guess dictionary, and the independence of the pool handed out. A hash pins
 * the whole list, while the other tests check single properties that a changed list would still
 * have to keep.
 */
#include "round/builtinWords.h"
#include "round/wordLists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>

namespace qround {
namespace {

std::uint64_t fnv1a(const std::array<std::string_view, builtinWordCount>& words) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    bool first = true;
    for (auto w : words) {
        // The newline goes between words and not after the last, so moving a letter across a word
        // boundary changes the hash.
        if (!first) h = (h ^ '\n') * 0x100000001b3ull;
        first = false;
        for (unsigned char c : w) h = (h ^ c) * 0x100000001b3ull;
    }
    return h;
}

// Any edit to the list changes every player's daily words: this must fail.
TEST(BuiltinWords, ContentIsFrozen) {
    EXPECT_EQ(fnv1a(builtinWords()), 0x10e71ed584b115bbull);
    EXPECT_EQ(builtinWords().front(), "about");
    EXPECT_EQ(builtinWords().back(), "skirt");
}

TEST(BuiltinWords, HasTheRuledShape) {
    const auto& words = builtinWords();
    for (auto w : words) {
        ASSERT_EQ(w.size(), 5u) << w;
        EXPECT_TRUE(std::all_of(w.begin(), w.end(), [](char c) { return c >= 'a' && c <= 'z'; })) << w;
    }
    EXPECT_TRUE(std::is_sorted(words.begin(), words.begin() + 48));
    EXPECT_EQ(words[107], "puppy");
    EXPECT_EQ(words[112], "puppy");
    // 200 entries with puppy at both 107 and 112 leave 199 distinct words.
    EXPECT_EQ(std::set<std::string_view>(words.begin(), words.end()).size(), 199u);

    // A word counts once, however many of these letters it has.
    const auto rare = std::count_if(words.begin() + 48, words.end(), [](std::string_view w) {
        return w.find_first_of("jkqxz") != std::string_view::npos;
    });
    // About two thirds of the 152 entries after the common block.
    EXPECT_GE(rare, 95);
    EXPECT_LE(rare, 108);
}

TEST(BuiltinWords, EveryWordIsAValidGuess) {
    const WordList dict = buildDictionary(QUILLORA_WORDS_DIR);
    // Stops here if no words were loaded, instead of failing once for each word.
    ASSERT_FALSE(dict.empty());
    for (auto w : builtinWords()) EXPECT_TRUE(isInList(dict, toUpperWord(w))) << w;
}

TEST(BuiltinWords, PoolIsAFreshCopy) {
    auto pool = builtinWordPool();
    ASSERT_EQ(pool.size(), builtinWordCount);
    // Must not reach the list that the next call copies.
    pool.erase(pool.begin());
    EXPECT_EQ(builtinWordPool().front(), "about");
}

} // namespace
} // namespace qround
