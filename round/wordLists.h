#pragma once
// Word files and the lookups that judge a guess.
//
// A word file is plain text, one word a line, each line ended by one LF (or
// CR LF: a CR just before the LF is not part of the line). Only lines of five
// letters are words: a to z, or A to Z in a list whose words are mostly upper
// case. Everything else (damaged bytes, mixed case, stray blanks) is dropped,
// and the loader logs how many lines it dropped. Words keep file order and
// duplicates.
// Lookups go through a hash index but answer exactly as a scan of the list
// would, case included. The named loaders read each file once a run; later
// calls share what was read, until the file changes.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qround {

// Resource file names, relative to the word resource folder.
inline constexpr std::string_view fiveWordListFile = "fiveWordList.txt";
inline constexpr std::string_view gameDictionaryFile = "gameDictionary.txt";
inline constexpr std::string_view obscureListFile = "crossMatches/obscureChallengeList.txt";
// The 22 crossing letters that have a "crossMatches/cross<L>.txt" file.
inline constexpr std::string_view crossLetters = "ABCDEGHIKLMNOPRSTUVWXY";

// Splits file contents by the word-file line rule (see the top of this file);
// `dropped`, when given, gets the number of lines that are not words.
std::vector<std::string> parseWordLines(std::string_view contents, std::size_t* dropped = nullptr);

// Reads a word file. A missing, unreadable or wordless file gives an empty
// list and one line on `log` naming the file; it never throws.
std::vector<std::string> readWordFile(const std::filesystem::path& file, std::ostream& log);
std::vector<std::string> readWordFile(const std::filesystem::path& file);  // logs to stderr

// Five bytes packed into one integer: the index key. Only five-byte values
// have a key; no list word can equal anything else.
std::uint64_t wordKey(std::string_view word);

// How many times each key occurs: one flat table, so building it stays linear in
// the list however long the list is.
class WordIndex {
public:
    WordIndex() = default;
    explicit WordIndex(const std::vector<std::string>& words);
    explicit WordIndex(std::string_view packed);  // five bytes a word
    std::uint32_t count(std::uint64_t key) const;

private:
    template <class KeyAt>
    void build(std::size_t count, KeyAt&& keyAt);
    std::vector<std::uint64_t> slots_;  // 0: an empty slot (no word has key 0)
    int shift_ = 64;
};

// A loaded word list with a membership index (`dictTable`, `gameDictTable`).
// Copies share the words and the index.
class WordList {
public:
    WordList() = default;
    explicit WordList(std::vector<std::string> words);
    // Words of five bytes each, one after another.
    static WordList fromPacked(std::string packed);

    const std::vector<std::string>& words() const;
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    // True when some word equals `value` exactly (case counts).
    bool contains(std::string_view value) const;

private:
    struct Data {
        std::string packed;
        std::size_t count = 0;
        WordIndex index;
        mutable std::once_flag spelled;  // words below are filled
        mutable std::vector<std::string> words;
    };
    std::shared_ptr<const Data> data_;
};

// The round's pool of targets not yet dealt (`listOfWordsDup`): keeps list
// order for index draws, and an index of what is left for `checkDictionary`.
// Not to be confused with the fixed built-in list (builtinWords.h).
// A deal finds and removes its entry in time that grows with the log of the
// pool, not with the pool: entries stay in place and a tree counts the dealt.
class WordPool {
public:
    WordPool() = default;
    explicit WordPool(std::vector<std::string> words);

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Undealt entry `pos` (0-based); throws std::out_of_range past the end.
    const std::string& at(std::size_t pos) const;
    // The undealt entries in list order.
    std::vector<std::string> words() const;
    // True while some undealt entry equals `value` exactly.
    bool contains(std::string_view value) const;
    // Deals entry `pos` (0-based): removes it, later entries move down by one.
    // Throws std::out_of_range when pos >= size().
    std::string take(std::size_t pos);

private:
    std::size_t slotOf(std::size_t pos) const;  // the list slot of undealt entry pos

    std::shared_ptr<const std::vector<std::string>> all_;  // every entry, dealt or not
    std::shared_ptr<const WordIndex> index_;                // duplicates count
    std::vector<std::uint32_t> dealtTree_;                  // dealt entries, a Fenwick tree over slots
    std::vector<bool> dealt_;
    std::unordered_map<std::uint64_t, std::uint32_t> dealtCounts_;
    std::size_t size_ = 0;
};

// A word file read and indexed, every time (the loaders below share one read a run).
WordList readWordList(const std::filesystem::path& file);

// `buildDictionary()`: "fiveWordList.txt" under `wordsDir` (upper-case guesses).
WordList buildDictionary(const std::filesystem::path& wordsDir);
// `buildGameDictionary()`: "gameDictionary.txt" under `wordsDir` (lower-case targets).
WordList buildGameDictionary(const std::filesystem::path& wordsDir);
// `buildDictionaryCross(letter)`: "crossMatches/cross<L>.txt", L in capitals.
std::vector<std::string> buildDictionaryCross(const std::filesystem::path& wordsDir, char letter);
// The Obscure run's pool file.
std::vector<std::string> buildObscureList(const std::filesystem::path& wordsDir);

// `isInList(list, value)`: yes/no membership, exact case.
bool isInList(const WordList& list, std::string_view value);
// `checkDictionary(guess, target)`: the guess is a still-undealt pool word other than the target.
bool checkDictionary(const WordPool& pool, std::string_view guess, std::string_view target);
// `usedWord(word)`: `word` equals an entry of the current target's `usedWords` exactly.
bool usedWord(const std::vector<std::string>& usedWords, std::string_view word);

// The main modes' accept rule: the target itself, an undealt pool word, or a
// word of "fiveWordList.txt" once upper-cased.
bool isValidGuess(std::string_view guess, std::string_view target, const WordPool& pool,
                  const WordList& dictTable);

// ASCII upper case of a word (the guess is compared in upper case with `dictTable`).
std::string toUpperWord(std::string_view word);

} // namespace qround
