#include "round/wordLists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <random>
#include <sstream>

namespace qround {
namespace {

namespace fs = std::filesystem;

// The plain reading of a list of one case: getline on LF, drop a CR before it, keep lines of five
// letters all lower or all upper case, scan linearly.
std::vector<std::string> scanRead(const std::string& contents) {
    std::vector<std::string> out;
    std::istringstream in(contents);
    std::string line;
    auto all = [&line](char lo, char hi) { return std::all_of(line.begin(), line.end(), [=](char c) { return c >= lo && c <= hi; }); };
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() == 5 && (all('a', 'z') || all('A', 'Z'))) out.push_back(line);
    }
    return out;
}

bool scanHas(const std::vector<std::string>& list, std::string_view v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

class WordFileTest : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("quillora-words-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path write(const std::string& name, const std::string& contents) {
        const fs::path p = dir / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << contents;
        return p;
    }
};

TEST_F(WordFileTest, LineRule) {
    const std::string contents =
        "apple\n"
        "crane\r\n"   // a CRLF line is its word
        "bee\n"
        "\n"
        "toolong\n"
        "apple\n"     // duplicates stay
        "grape \n"    // trailing blank: six bytes
        "Grape\n"     // not the list's case
        "final";      // last line without LF still counts
    const auto words = readWordFile(write("mixed.txt", contents));
    EXPECT_EQ(words, (std::vector<std::string>{"apple", "crane", "apple", "final"}));
    EXPECT_EQ(words, scanRead(contents));
}

// Bytes of a damaged file that happen to make five-byte lines are no words: they would be dealt as
// blank tiles of a word nobody can solve. Only five letters of the list's case stay, and the
// loader says how many lines it dropped.
TEST_F(WordFileTest, DamagedBytesAreDroppedAndCounted) {
    struct Case {
        const char* what;
        std::string contents;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"lower-case list", std::string("apple\nab\0de\n\xff\xff\xff\xff\xff\ncrane\nCR4NE\nTRAIN\nbr\xc3\xa9" "e\n", 42),
         {"apple", "crane"}},
        {"upper-case list", std::string("APPLE\n\0\0\0\0\0\nCRANE\nplumb\nTR-IN\nHello\n\n", 37), {"APPLE", "CRANE"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ostringstream log;
        EXPECT_EQ(readWordFile(write("damaged.txt", c.contents), log), c.words);
        EXPECT_NE(log.str().find("dropped 5 lines"), std::string::npos) << log.str();
    }
    std::ostringstream clean;
    readWordFile(write("clean.txt", "apple\ncrane\n"), clean);
    EXPECT_EQ(clean.str(), "") << "a clean file logs nothing";
}

// A list saved with CRLF line ends (or with some lines so) reads as its words and logs nothing; a
// CR anywhere but before the LF still spoils its line.
TEST_F(WordFileTest, CrlfLinesAreTheirWords) {
    struct Case {
        const char* what;
        std::string contents;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"all CRLF", "apple\r\ncrane\r\n", {"apple", "crane"}},
        {"mixed ends", "APPLE\nCRANE\r\nTRAIN", {"APPLE", "CRANE", "TRAIN"}},
        {"last line without its LF", "apple\r\ncrane\r", {"apple", "crane"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ostringstream log;
        EXPECT_EQ(readWordFile(write("crlf.txt", c.contents), log), c.words);
        EXPECT_EQ(log.str(), "");
    }
    std::ostringstream log;
    EXPECT_EQ(readWordFile(write("cr.txt", "ap\rle\napple\r\r\ncrane\n"), log), (std::vector<std::string>{"crane"}));
    EXPECT_NE(log.str().find("dropped 2 lines"), std::string::npos) << log.str();
}

// A file is read a buffer at a time: lines cut by a buffer's end, a CR on one side and its LF on
// the other, a line longer than a buffer, read as the whole text would.
TEST_F(WordFileTest, LinesAcrossReadBuffersReadAsTheWholeText) {
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        // Seven bytes a line: buffers of any power of two cut these lines at every offset.
        std::string contents;
        for (int i = 0; i < 70000; ++i) contents += std::string(1, static_cast<char>('a' + i % 26)) + "rane\r\n";
        while (contents.size() < 900000) {
            const unsigned kind = rng() % 20;
            std::string line;
            if (kind == 0) line.assign(70000 + rng() % 3, 'q');  // longer than a buffer
            else if (kind < 4) line.assign(rng() % 8, 'b');     // not a word
            else if (kind == 4) line = "Grape";
            else
                for (int i = 0; i < 5; ++i) line += static_cast<char>('a' + rng() % 26);
            if (kind % 3 == 0) line += '\r';
            contents += line + "\n";
        }
        contents += "lastw";  // and no LF
        const fs::path file = write("long.txt", contents);
        const auto scanned = scanRead(contents);
        EXPECT_EQ(readWordFile(file), scanned);
        EXPECT_EQ(readWordList(file).words(), scanned);
    }
}

TEST_F(WordFileTest, MissingAndEmptyFilesAreLoggedNotThrown) {
    std::ostringstream log;
    EXPECT_TRUE(readWordFile(dir / "nope.txt", log).empty());
    EXPECT_NE(log.str().find("nope.txt"), std::string::npos);
    std::ostringstream log2;
    EXPECT_TRUE(readWordFile(write("empty.txt", ""), log2).empty());
    EXPECT_NE(log2.str().find("empty.txt"), std::string::npos);
    // A folder of the same name is no word file either.
    fs::create_directories(dir / "adir.txt");
    std::ostringstream log3;
    EXPECT_TRUE(readWordFile(dir / "adir.txt", log3).empty());
    EXPECT_FALSE(log3.str().empty());

    // The named loaders on a folder with no word files give empty lists.
    EXPECT_TRUE(buildDictionary(dir).empty());
    EXPECT_TRUE(buildGameDictionary(dir).empty());
    EXPECT_TRUE(buildDictionaryCross(dir, 'A').empty());
}

TEST_F(WordFileTest, LoadersUseTheResourceNames) {
    write("fiveWordList.txt", "APPLE\nCRANE\n");
    write("gameDictionary.txt", "apple\n");
    write("crossMatches/crossR.txt", "crane\ntrain\n");
    write("crossMatches/obscureChallengeList.txt", "jazzy\n");
    EXPECT_EQ(buildDictionary(dir).words(), (std::vector<std::string>{"APPLE", "CRANE"}));
    EXPECT_EQ(buildGameDictionary(dir).words(), (std::vector<std::string>{"apple"}));
    EXPECT_EQ(buildDictionaryCross(dir, 'r'), (std::vector<std::string>{"crane", "train"}));
    EXPECT_EQ(buildDictionaryCross(dir, 'R'), (std::vector<std::string>{"crane", "train"}));
    EXPECT_EQ(buildObscureList(dir), (std::vector<std::string>{"jazzy"}));
}

// Every game screen asks for the lists: the file is read once and every caller shares it, until
// the file changes.
TEST_F(WordFileTest, LoadersShareOneReadUntilTheFileChanges) {
    write("fiveWordList.txt", "APPLE\nCRANE\n");
    const WordList first = buildDictionary(dir), again = buildDictionary(dir);
    ASSERT_EQ(first.words(), (std::vector<std::string>{"APPLE", "CRANE"}));
    EXPECT_EQ(&first.words().front(), &again.words().front());
    write("fiveWordList.txt", "BRICK\nSTONE\nTRAIN\n");
    const WordList changed = buildDictionary(dir);
    EXPECT_EQ(changed.words(), (std::vector<std::string>{"BRICK", "STONE", "TRAIN"}));
    EXPECT_TRUE(changed.contains("STONE"));
    EXPECT_FALSE(changed.contains("APPLE"));
    EXPECT_TRUE(first.contains("APPLE"));  // a list already held stays as it was read
}

TEST(WordList, IndexAnswersAsTheScanOnTheRealLists) {
    for (auto name : {fiveWordListFile, gameDictionaryFile}) {
        std::ifstream in(fs::path(QUILLORA_WORDS_DIR) / name, std::ios::binary);
        const std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto scanned = scanRead(contents);
        ASSERT_FALSE(scanned.empty()) << name;
        const WordList list(parseWordLines(contents));
        ASSERT_EQ(list.words(), scanned);
        // The loaders' packed form of the same file answers the same.
        const WordList packed = readWordList(fs::path(QUILLORA_WORDS_DIR) / name);
        ASSERT_EQ(packed.words(), scanned);

        std::vector<std::string> probes;
        for (std::size_t i = 0; i < scanned.size(); i += 7) {
            probes.push_back(scanned[i]);
            probes.push_back(toUpperWord(scanned[i]));
            std::string lower = scanned[i];
            for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            probes.push_back(lower);
            probes.push_back(scanned[i].substr(0, 4));
            probes.push_back(scanned[i] + "s");
        }
        std::mt19937 rng(42);
        for (int i = 0; i < 3000; ++i) {
            std::string w(5, 'a');
            for (char& c : w) c = static_cast<char>('a' + rng() % 26);
            probes.push_back(w);
            probes.push_back(toUpperWord(w));
        }
        probes.push_back("");
        for (const auto& p : probes) {
            ASSERT_EQ(isInList(list, p), scanHas(scanned, p)) << name << " " << p;
            ASSERT_EQ(isInList(packed, p), scanHas(scanned, p)) << name << " " << p;
        }
    }
}

TEST(WordList, KeysNeverCollide) {
    // Bytes that are not letters, and values of other lengths.
    const WordList list({std::string("ab\0de", 5), "\xff\xff\xff\xff\xff", "abcde"});
    EXPECT_TRUE(list.contains(std::string("ab\0de", 5)));
    EXPECT_FALSE(list.contains("ab"));
    EXPECT_FALSE(list.contains(std::string("\0abcde", 6)));
    EXPECT_FALSE(list.contains("abcd"));
    EXPECT_TRUE(list.contains("\xff\xff\xff\xff\xff"));
    EXPECT_FALSE(list.contains("\xff\xff\xff\xff\xfe"));
}

TEST(WordPool, DealingKeepsOrderAndIndexInStep) {
    WordPool pool({"apple", "crane", "apple", "train", "brick"});
    EXPECT_EQ(pool.take(1), "crane");
    EXPECT_EQ(pool.words(), (std::vector<std::string>{"apple", "apple", "train", "brick"}));
    EXPECT_FALSE(pool.contains("crane"));
    // One copy of a duplicate dealt: the other still counts.
    EXPECT_EQ(pool.take(0), "apple");
    EXPECT_TRUE(pool.contains("apple"));
    EXPECT_EQ(pool.take(0), "apple");
    EXPECT_FALSE(pool.contains("apple"));
    EXPECT_EQ(pool.size(), 2u);
    EXPECT_THROW(pool.take(2), std::out_of_range);
}

TEST(WordPool, IndexMatchesScanWhileDealing) {
    auto words = buildGameDictionary(QUILLORA_WORDS_DIR).words();
    ASSERT_FALSE(words.empty());
    const std::vector<std::string> head(words.begin(), words.begin() + 50);
    words.insert(words.end(), head.begin(), head.end());  // some duplicates
    WordPool pool(words);
    std::vector<std::string> model = words;
    std::mt19937 rng(7);
    while (!model.empty()) {
        const std::size_t pos = rng() % model.size();
        const std::string dealt = pool.take(pos);
        ASSERT_EQ(dealt, model[pos]);
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(pos));
        ASSERT_EQ(pool.contains(dealt), scanHas(model, dealt)) << dealt;
        if (model.size() % 97 == 0) {
            ASSERT_EQ(pool.words(), model);
        }
    }
    EXPECT_TRUE(pool.empty());
}

TEST(Judging, AcceptRule) {
    const WordList dict({"APPLE", "CRANE", "brick"});
    WordPool pool({"apple", "crane", "spare", "Stone"});
    pool.take(1);  // "crane" dealt earlier

    struct Case {
        const char* guess;
        const char* target;
        bool pool;   // checkDictionary
        bool valid;  // whole rule
    };
    const Case cases[] = {
        {"spare", "apple", true, true},    // an undealt pool word
        {"apple", "apple", false, true},   // the target itself, not through the pool
        {"crane", "spare", false, true},   // dealt: only the guess list still takes it
        {"brick", "apple", false, false},  // lower case in the guess list never matches
        {"stone", "apple", false, false},  // upper case in the pool never matches
        {"zzzzz", "apple", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(checkDictionary(pool, c.guess, c.target), c.pool) << c.guess;
        EXPECT_EQ(isValidGuess(c.guess, c.target, pool, dict), c.valid) << c.guess;
    }
    EXPECT_TRUE(usedWord({"SPARE", "CRANE"}, "CRANE"));
    EXPECT_FALSE(usedWord({"SPARE", "CRANE"}, "crane"));
}

} // namespace
} // namespace qround
