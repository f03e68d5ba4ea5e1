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
// would, case included.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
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

// A loaded word list with a membership index (`dictTable`, `gameDictTable`).
class WordList {
public:
    WordList() = default;
    explicit WordList(std::vector<std::string> words);

    const std::vector<std::string>& words() const { return words_; }
    std::size_t size() const { return words_.size(); }
    bool empty() const { return words_.empty(); }
    // True when some word equals `value` exactly (case counts).
    bool contains(std::string_view value) const;

private:
    std::vector<std::string> words_;
    std::unordered_set<std::uint64_t> index_;
};

// The round's pool of targets not yet dealt (`listOfWordsDup`): keeps list
// order for index draws, and an index of what is left for `checkDictionary`.
// Not to be confused with the fixed built-in list (builtinWords.h).
class WordPool {
public:
    WordPool() = default;
    explicit WordPool(std::vector<std::string> words);

    std::size_t size() const { return words_.size(); }
    bool empty() const { return words_.empty(); }
    const std::string& at(std::size_t pos) const { return words_.at(pos); }
    const std::vector<std::string>& words() const { return words_; }
    // True while some undealt entry equals `value` exactly.
    bool contains(std::string_view value) const;
    // Deals entry `pos` (0-based): removes it, later entries move down by one.
    // Precondition: pos < size().
    std::string take(std::size_t pos);

private:
    std::vector<std::string> words_;
    std::unordered_map<std::uint64_t, std::uint32_t> counts_;  // duplicates count
};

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
