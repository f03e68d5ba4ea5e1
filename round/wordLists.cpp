#include "round/wordLists.h"

#include <cstdio>
#include <iostream>

namespace qround {

namespace {

constexpr std::size_t kWordBytes = 5;

bool allIn(std::string_view w, char lo, char hi) {
    for (char c : w)
        if (c < lo || c > hi) return false;
    return true;
}

} // namespace

std::vector<std::string> parseWordLines(std::string_view contents, std::size_t* dropped) {
    std::vector<std::string_view> lines;
    lines.reserve(contents.size() / (kWordBytes + 1) + 1);
    std::size_t lower = 0, upper = 0;
    std::size_t start = 0;
    while (start < contents.size()) {
        std::size_t end = contents.find('\n', start);
        // A last line without its LF still counts as a line.
        if (end == std::string_view::npos) end = contents.size();
        std::string_view line = contents.substr(start, end - start);
        // A list saved with CRLF ends is read as its words.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (line.size() == kWordBytes) {
            lower += allIn(line, 'a', 'z');
            upper += allIn(line, 'A', 'Z');
        }
        start = end + 1;
    }
    // The list's case is the one most of its words have; a damaged line (NUL, 0xFF, a stray
    // capital) would otherwise be dealt as tiles of a word that cannot be solved.
    const char lo = upper > lower ? 'A' : 'a', hi = upper > lower ? 'Z' : 'z';
    std::vector<std::string> words;
    words.reserve(lines.size());
    for (std::string_view line : lines)
        if (line.size() == kWordBytes && allIn(line, lo, hi)) words.emplace_back(line);
    if (dropped) *dropped = lines.size() - words.size();
    return words;
}

std::vector<std::string> readWordFile(const std::filesystem::path& file, std::ostream& log) {
    // stdio with one read: this runs at every game-scene entry.
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) {
        log << "word list: cannot open " << file.string() << '\n';
        return {};
    }
    std::string contents;
    char buffer[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) contents.append(buffer, got);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        log << "word list: read error in " << file.string() << '\n';
        return {};
    }
    std::size_t dropped = 0;
    std::vector<std::string> words = parseWordLines(contents, &dropped);
    if (words.empty())
        log << "word list: no five-letter lines in " << file.string() << " (" << dropped << " lines dropped)\n";
    else if (dropped > 0)
        log << "word list: dropped " << dropped << " lines of " << file.string() << " that are not five letters\n";
    return words;
}

std::vector<std::string> readWordFile(const std::filesystem::path& file) {
    return readWordFile(file, std::cerr);
}

std::uint64_t wordKey(std::string_view word) {
    std::uint64_t key = 0;
    for (unsigned char c : word) key = (key << 8) | c;
    // Bit 40 marks a five-byte key, so no shorter value can collide with one.
    return word.size() == kWordBytes ? key | (std::uint64_t{1} << 40) : 0;
}

WordList::WordList(std::vector<std::string> words) : words_(std::move(words)) {
    index_.reserve(words_.size());
    for (const auto& w : words_) index_.insert(wordKey(w));
}

bool WordList::contains(std::string_view value) const {
    return value.size() == kWordBytes && index_.count(wordKey(value)) != 0;
}

WordPool::WordPool(std::vector<std::string> words) : words_(std::move(words)) {
    counts_.reserve(words_.size());
    for (const auto& w : words_) ++counts_[wordKey(w)];
}

bool WordPool::contains(std::string_view value) const {
    return value.size() == kWordBytes && counts_.count(wordKey(value)) != 0;
}

std::string WordPool::take(std::size_t pos) {
    std::string word = std::move(words_.at(pos));
    words_.erase(words_.begin() + static_cast<std::ptrdiff_t>(pos));
    auto it = counts_.find(wordKey(word));
    if (it != counts_.end() && --it->second == 0) counts_.erase(it);
    return word;
}

WordList buildDictionary(const std::filesystem::path& wordsDir) {
    return WordList(readWordFile(wordsDir / fiveWordListFile));
}

WordList buildGameDictionary(const std::filesystem::path& wordsDir) {
    return WordList(readWordFile(wordsDir / gameDictionaryFile));
}

std::vector<std::string> buildDictionaryCross(const std::filesystem::path& wordsDir, char letter) {
    const char upper = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 'a' + 'A') : letter;
    std::string name = "crossMatches/cross";
    name += upper;
    name += ".txt";
    return readWordFile(wordsDir / name);
}

std::vector<std::string> buildObscureList(const std::filesystem::path& wordsDir) {
    return readWordFile(wordsDir / obscureListFile);
}

bool isInList(const WordList& list, std::string_view value) { return list.contains(value); }

bool checkDictionary(const WordPool& pool, std::string_view guess, std::string_view target) {
    return guess != target && pool.contains(guess);
}

bool usedWord(const std::vector<std::string>& usedWords, std::string_view word) {
    for (const auto& w : usedWords)
        if (w == word) return true;
    return false;
}

std::string toUpperWord(std::string_view word) {
    std::string upper(word);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

bool isValidGuess(std::string_view guess, std::string_view target, const WordPool& pool,
                  const WordList& dictTable) {
    return guess == target || checkDictionary(pool, guess, target) ||
           isInList(dictTable, toUpperWord(guess));
}

} // namespace qround
