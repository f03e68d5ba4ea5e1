#include "round/wordLists.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <functional>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <system_error>

namespace qround {

namespace {

constexpr std::size_t kWordBytes = 5;

bool allIn(std::string_view w, char lo, char hi) {
    for (char c : w)
        if (c < lo || c > hi) return false;
    return true;
}

} // namespace

namespace {

// The line rule, once for every kind of result: `emit` gets each word in file order; the number
// of lines that are not words comes back. Two passes over the text, nothing kept between them
// but counts, so a long list costs in step with its length.
template <class Emit>
std::size_t parseInto(std::string_view contents, Emit&& emit, std::size_t* wordCount = nullptr) {
    auto eachLine = [&](auto&& visit) {
        std::size_t start = 0;
        while (start < contents.size()) {
            std::size_t end = contents.find('\n', start);
            // A last line without its LF still counts as a line.
            if (end == std::string_view::npos) end = contents.size();
            std::string_view line = contents.substr(start, end - start);
            // A list saved with CRLF ends is read as its words.
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            visit(line);
            start = end + 1;
        }
    };
    std::size_t lines = 0, lower = 0, upper = 0;
    eachLine([&](std::string_view line) {
        ++lines;
        if (line.size() == kWordBytes) {
            lower += allIn(line, 'a', 'z');
            upper += allIn(line, 'A', 'Z');
        }
    });
    // The list's case is the one most of its words have; a damaged line (NUL, 0xFF, a stray
    // capital) would otherwise be dealt as tiles of a word that cannot be solved.
    const char lo = upper > lower ? 'A' : 'a', hi = upper > lower ? 'Z' : 'z';
    if (wordCount) *wordCount = std::max(lower, upper);
    std::size_t words = 0;
    eachLine([&](std::string_view line) {
        if (line.size() == kWordBytes && allIn(line, lo, hi)) {
            emit(line);
            ++words;
        }
    });
    return lines - words;
}

// The file's bytes; false, logged, when it cannot be read.
bool readWordText(const std::filesystem::path& file, std::ostream& log, std::string& contents) {
    // stdio with one read into a buffer of the file's size (more is read if the file grew meanwhile).
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) {
        log << "word list: cannot open " << file.string() << '\n';
        return false;
    }
    std::error_code ec;
    const auto expected = std::filesystem::file_size(file, ec);
    contents.resize(ec ? 0 : static_cast<std::size_t>(expected));
    contents.resize(contents.empty() ? 0 : std::fread(contents.data(), 1, contents.size(), f));
    char buffer[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) contents.append(buffer, got);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        log << "word list: read error in " << file.string() << '\n';
        return false;
    }
    return true;
}

void logDropped(const std::filesystem::path& file, std::size_t words, std::size_t dropped, std::ostream& log) {
    if (words == 0)
        log << "word list: no five-letter lines in " << file.string() << " (" << dropped << " lines dropped)\n";
    else if (dropped > 0)
        log << "word list: dropped " << dropped << " lines of " << file.string() << " that are not five letters\n";
}

} // namespace

std::vector<std::string> parseWordLines(std::string_view contents, std::size_t* dropped) {
    std::vector<std::string> words;
    std::size_t expected = 0;
    const std::size_t off = parseInto(contents, [&](std::string_view w) {
        if (words.empty()) words.reserve(expected);  // known once the first pass counted
        words.emplace_back(w);
    }, &expected);
    if (dropped) *dropped = off;
    return words;
}

std::vector<std::string> readWordFile(const std::filesystem::path& file, std::ostream& log) {
    std::string contents;
    if (!readWordText(file, log, contents)) return {};
    std::size_t dropped = 0;
    std::vector<std::string> words = parseWordLines(contents, &dropped);
    logDropped(file, words.size(), dropped, log);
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

namespace {
// A slot holds a key (41 bits) and, above it, how many times it occurs.
constexpr int kCountShift = 41;
constexpr std::uint64_t kKeyMask = (std::uint64_t{1} << kCountShift) - 1;
} // namespace

WordIndex::WordIndex(const std::vector<std::string>& words) {
    std::vector<std::uint64_t> keys;
    keys.reserve(words.size());
    for (const auto& w : words) keys.push_back(wordKey(w));
    build(keys);
}

WordIndex::WordIndex(std::string_view packed) {
    std::vector<std::uint64_t> keys;
    keys.reserve(packed.size() / kWordBytes);
    for (std::size_t at = 0; at + kWordBytes <= packed.size(); at += kWordBytes)
        keys.push_back(wordKey(packed.substr(at, kWordBytes)));
    build(keys);
}

void WordIndex::build(std::vector<std::uint64_t>& keys) {
    // A power of two with a quarter or more free: short probe runs, and one word of table each.
    std::size_t slots = 16;
    while (slots * 3 < keys.size() * 4) slots *= 2;
    shift_ = 64 - std::countr_zero(slots);
    slots_.assign(slots, 0);
    const std::size_t mask = slots - 1;
    auto home = [&](std::uint64_t key) { return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_); };
    // A table larger than the caches is filled part by part: the keys are first put in order
    // of their part of the table, so the load stays in step with the list's length.
    constexpr int kPartBits = 10;
    if (slots > (std::size_t{1} << 16) && shift_ + kPartBits <= 64) {
        std::vector<std::size_t> start((std::size_t{1} << kPartBits) + 1, 0);
        const int partShift = 64 - kPartBits;
        auto part = [&](std::uint64_t key) { return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> partShift); };
        for (std::uint64_t k : keys) ++start[part(k) + 1];
        for (std::size_t p = 1; p < start.size(); ++p) start[p] += start[p - 1];
        std::vector<std::uint64_t> ordered(keys.size());
        for (std::uint64_t k : keys) ordered[start[part(k)]++] = k;
        keys.swap(ordered);
    }
    for (std::uint64_t key : keys) {
        if (key == 0) continue;
        std::size_t i = home(key);
        while (slots_[i] != 0 && (slots_[i] & kKeyMask) != key) i = (i + 1) & mask;
        slots_[i] = (slots_[i] + (std::uint64_t{1} << kCountShift)) | key;
    }
}

std::uint32_t WordIndex::count(std::uint64_t key) const {
    if (slots_.empty() || key == 0) return 0;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);; i = (i + 1) & mask) {
        if ((slots_[i] & kKeyMask) == key) return static_cast<std::uint32_t>(slots_[i] >> kCountShift);
        if (slots_[i] == 0) return 0;
    }
}

WordList::WordList(std::vector<std::string> words) {
    auto d = std::make_shared<Data>();
    d->words = std::move(words);
    d->count = d->words.size();
    d->index = WordIndex(d->words);
    std::call_once(d->spelled, [] {});
    data_ = std::move(d);
}

WordList WordList::fromPacked(std::string packed) {
    auto d = std::make_shared<Data>();
    d->packed = std::move(packed);
    d->count = d->packed.size() / kWordBytes;
    d->index = WordIndex(std::string_view(d->packed));
    WordList out;
    out.data_ = std::move(d);
    return out;
}

const std::vector<std::string>& WordList::words() const {
    static const std::vector<std::string> none;
    if (!data_) return none;
    // A list read from its file is kept packed; most lists are only asked whether they hold a word.
    std::call_once(data_->spelled, [d = data_.get()] {
        d->words.reserve(d->count);
        for (std::size_t i = 0; i < d->count; ++i) d->words.emplace_back(d->packed, i * kWordBytes, kWordBytes);
    });
    return data_->words;
}

std::size_t WordList::size() const { return data_ ? data_->count : 0; }

bool WordList::contains(std::string_view value) const {
    return data_ && value.size() == kWordBytes && data_->index.count(wordKey(value)) != 0;
}

WordPool::WordPool(std::vector<std::string> words)
    : all_(std::make_shared<const std::vector<std::string>>(std::move(words))),
      index_(std::make_shared<const WordIndex>(*all_)), dealtTree_(all_->size() + 1, 0), dealt_(all_->size(), false),
      size_(all_->size()) {}

std::size_t WordPool::slotOf(std::size_t pos) const {
    if (pos >= size_) throw std::out_of_range("word pool: no entry " + std::to_string(pos));
    // Descend the tree for the slot with pos undealt entries before it.
    const std::size_t n = all_->size();
    std::size_t at = 0, left = pos + 1;
    for (std::size_t step = std::bit_floor(n); step > 0; step >>= 1) {
        const std::size_t next = at + step;
        if (next <= n && step - dealtTree_[next] < left) {
            at = next;
            left -= step - dealtTree_[next];
        }
    }
    return at;  // 0-based slot
}

const std::string& WordPool::at(std::size_t pos) const { return (*all_)[slotOf(pos)]; }

std::vector<std::string> WordPool::words() const {
    std::vector<std::string> out;
    out.reserve(size_);
    if (!all_) return out;
    for (std::size_t i = 0; i < all_->size(); ++i)
        if (!dealt_[i]) out.push_back((*all_)[i]);
    return out;
}

bool WordPool::contains(std::string_view value) const {
    if (!index_ || value.size() != kWordBytes) return false;
    const std::uint64_t key = wordKey(value);
    const std::uint32_t total = index_->count(key);
    if (total == 0) return false;
    auto it = dealtCounts_.find(key);
    return it == dealtCounts_.end() || it->second < total;
}

std::string WordPool::take(std::size_t pos) {
    const std::size_t slot = slotOf(pos);
    dealt_[slot] = true;
    for (std::size_t i = slot + 1; i < dealtTree_.size(); i += i & (~i + 1)) ++dealtTree_[i];
    --size_;
    const std::string& word = (*all_)[slot];
    ++dealtCounts_[wordKey(word)];
    return word;
}

namespace {

// Word files read this run, by path, with the size and time of the file they were read from.
struct Loaded {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time;
    WordList list;
};

} // namespace

WordList readWordList(const std::filesystem::path& file) {
    std::string contents;
    if (!readWordText(file, std::cerr, contents)) return WordList::fromPacked({});
    std::string packed;
    std::size_t expected = 0;
    const std::size_t dropped = parseInto(contents, [&](std::string_view w) {
        if (packed.empty()) packed.reserve(expected * kWordBytes);
        packed.append(w);
    }, &expected);
    logDropped(file, packed.size() / kWordBytes, dropped, std::cerr);
    return WordList::fromPacked(std::move(packed));
}

namespace {

WordList loadShared(const std::filesystem::path& file) {
    static std::mutex mutex;
    static std::unordered_map<std::string, Loaded> loaded;
    std::error_code ec1, ec2;
    const auto size = std::filesystem::file_size(file, ec1);
    const auto time = std::filesystem::last_write_time(file, ec2);
    if (ec1 || ec2) return readWordList(file);  // missing or not a file: says so each time
    std::lock_guard<std::mutex> lock(mutex);
    auto it = loaded.find(file.string());
    if (it != loaded.end() && it->second.size == size && it->second.time == time) return it->second.list;
    Loaded l{size, time, readWordList(file)};
    WordList out = l.list;
    loaded[file.string()] = std::move(l);
    return out;
}

} // namespace

WordList buildDictionary(const std::filesystem::path& wordsDir) { return loadShared(wordsDir / fiveWordListFile); }

WordList buildGameDictionary(const std::filesystem::path& wordsDir) { return loadShared(wordsDir / gameDictionaryFile); }

std::vector<std::string> buildDictionaryCross(const std::filesystem::path& wordsDir, char letter) {
    const char upper = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 'a' + 'A') : letter;
    std::string name = "crossMatches/cross";
    name += upper;
    name += ".txt";
    return loadShared(wordsDir / name).words();
}

std::vector<std::string> buildObscureList(const std::filesystem::path& wordsDir) {
    return loadShared(wordsDir / obscureListFile).words();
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
