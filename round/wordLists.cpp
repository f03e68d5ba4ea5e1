#include "round/wordLists.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <mutex>
#include <optional>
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

// The line rule over text that may come in pieces (a file read a buffer at a time): five-letter
// lines of either case are kept packed, in file order, as they pass; finish() then keeps those of
// the list's case. One pass, nothing held but the words, so a long list costs in step with its
// length.
class PackedReader {
public:
    explicit PackedReader(std::size_t expectedBytes = 0) { packed.reserve(expectedBytes / 6 * kWordBytes + kWordBytes); }

    void feed(std::string_view text) {
        const char* p = text.data();
        const std::size_t n = text.size();
        std::size_t start = 0;
        if (!partial_.empty() || partialLong_) {
            const void* nl = std::memchr(p, '\n', n);
            const std::size_t end = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - p) : n;
            keepPartial(p, end);
            if (!nl) return;
            takeLine(partialLong_ ? kLongLine : std::string_view(partial_));
            partial_.clear();
            partialLong_ = false;
            start = end + 1;
        }
        while (start < n) {
            std::size_t end = start + kWordBytes;
            // Most lines are a word and its LF.
            if (end >= n || p[end] != '\n') {
                const void* nl = std::memchr(p + start, '\n', n - start);
                if (!nl) {
                    keepPartial(p + start, n - start);
                    return;
                }
                end = static_cast<std::size_t>(static_cast<const char*>(nl) - p);
            }
            takeLine(std::string_view(p + start, end - start));
            start = end + 1;
        }
    }

    // Ends the text: `packed` holds the list's words, `dropped` counts the lines that are not words.
    void finish() {
        // A last line without its LF still counts as a line.
        if (!partial_.empty() || partialLong_) takeLine(partialLong_ ? kLongLine : std::string_view(partial_));
        partial_.clear();
        partialLong_ = false;
        // The list's case is the one most of its words have; a damaged line (NUL, 0xFF, a stray
        // capital) would otherwise be dealt as tiles of a word that cannot be solved.
        const bool upperList = upper_ > lower_;
        if ((upperList ? lower_ : upper_) > 0) {
            std::size_t kept = 0;
            for (std::size_t at = 0; at < packed.size(); at += kWordBytes) {
                const bool isUpper = packed[at] >= 'A' && packed[at] <= 'Z';
                if (isUpper != upperList) continue;
                if (kept != at) packed.replace(kept, kWordBytes, packed, at, kWordBytes);
                kept += kWordBytes;
            }
            packed.resize(kept);
        }
        dropped = lines_ - packed.size() / kWordBytes;
    }

    std::string packed;  // five bytes a word
    std::size_t dropped = 0;

private:
    static constexpr std::string_view kLongLine = "(a line longer than any word)";

    void keepPartial(const char* p, std::size_t n) {
        if (partialLong_) return;
        // Six bytes at most can still make a word (five letters and a CR).
        if (partial_.size() + n > kWordBytes + 1) {
            partialLong_ = true;
            partial_.clear();
            return;
        }
        partial_.append(p, n);
    }

    void takeLine(std::string_view line) {
        ++lines_;
        // A list saved with CRLF ends is read as its words.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() != kWordBytes) return;
        if (allIn(line, 'a', 'z')) ++lower_;
        else if (allIn(line, 'A', 'Z')) ++upper_;
        else return;
        packed.append(line);
    }

    std::string partial_;  // the start of a line the next piece ends
    bool partialLong_ = false;
    std::size_t lines_ = 0, lower_ = 0, upper_ = 0;
};

// The file through the reader, a buffer at a time; nothing, logged, when it cannot be read.
std::optional<PackedReader> readPacked(const std::filesystem::path& file, std::ostream& log) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) {
        log << "word list: cannot open " << file.string() << '\n';
        return std::nullopt;
    }
    std::error_code ec;
    const auto expected = std::filesystem::file_size(file, ec);
    std::optional<PackedReader> reader(std::in_place, ec ? 0 : static_cast<std::size_t>(expected));
    std::vector<char> buffer(std::size_t{1} << 16);
    std::size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) reader->feed(std::string_view(buffer.data(), got));
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        log << "word list: read error in " << file.string() << '\n';
        return std::nullopt;
    }
    reader->finish();
    return reader;
}

std::vector<std::string> spelled(const std::string& packed) {
    std::vector<std::string> words;
    words.reserve(packed.size() / kWordBytes);
    for (std::size_t at = 0; at + kWordBytes <= packed.size(); at += kWordBytes) words.emplace_back(packed, at, kWordBytes);
    return words;
}

void logDropped(const std::filesystem::path& file, std::size_t words, std::size_t dropped, std::ostream& log) {
    if (words == 0)
        log << "word list: no five-letter lines in " << file.string() << " (" << dropped << " lines dropped)\n";
    else if (dropped > 0)
        log << "word list: dropped " << dropped << " lines of " << file.string() << " that are not five letters\n";
}

} // namespace

std::vector<std::string> parseWordLines(std::string_view contents, std::size_t* dropped) {
    PackedReader reader(contents.size());
    reader.feed(contents);
    reader.finish();
    if (dropped) *dropped = reader.dropped;
    return spelled(reader.packed);
}

std::vector<std::string> readWordFile(const std::filesystem::path& file, std::ostream& log) {
    const std::optional<PackedReader> reader = readPacked(file, log);
    if (!reader) return {};
    std::vector<std::string> words = spelled(reader->packed);
    logDropped(file, words.size(), reader->dropped, log);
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
    build(words.size(), [&](std::size_t i) { return wordKey(words[i]); });
}

WordIndex::WordIndex(std::string_view packed) {
    build(packed.size() / kWordBytes, [&](std::size_t i) { return wordKey(packed.substr(i * kWordBytes, kWordBytes)); });
}

template <class KeyAt>
void WordIndex::build(std::size_t count, KeyAt&& keyAt) {
    // A power of two with a quarter or more free: short probe runs, and one word of table each.
    std::size_t slots = 16;
    while (slots * 3 < count * 4) slots *= 2;
    shift_ = 64 - std::countr_zero(slots);
    slots_.assign(slots, 0);
    const std::size_t mask = slots - 1;
    auto home = [&](std::uint64_t key) { return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_); };
    // A long list's table is larger than the caches: the slot of a key a few words ahead is asked
    // for while this one goes in, so the waits for memory overlap and the load stays in step with
    // the list's length.
    constexpr std::size_t kAhead = 16;
    for (std::size_t w = 0; w < count; ++w) {
        if (w + kAhead < count) __builtin_prefetch(&slots_[home(keyAt(w + kAhead))], 1);
        const std::uint64_t key = keyAt(w);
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
    std::optional<PackedReader> reader = readPacked(file, std::cerr);
    if (!reader) return WordList::fromPacked({});
    logDropped(file, reader->packed.size() / kWordBytes, reader->dropped, std::cerr);
    return WordList::fromPacked(std::move(reader->packed));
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
