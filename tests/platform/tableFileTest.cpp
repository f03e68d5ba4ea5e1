/*
 * Checks how tables are saved to and loaded from named files in one folder, including after a
 * crash or damage, which the tests imitate by writing files by hand. Load gives null for a missing
 * file, an unusable one and a refused name alike, but it moves only the unusable one aside. Save
 * goes through a temporary beside the target, so a reader finds either the old contents or the
 * new.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/tableFile.h"
#include "scratchDir.h"

using plat::Table;
using plat::TableFileStore;

namespace fs = std::filesystem;

class TableFile : public ScratchDir {
protected:
    std::string readFile(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(TableFile, AbsentFileLoadsAsNothingAndSaveCreatesIt) {
    TableFileStore files(dir);
    EXPECT_EQ(files.load("settings.json"), nullptr);

    ASSERT_TRUE(files.save("settings.json", Table()));
    auto empty = files.load("settings.json");
    ASSERT_TRUE(empty);
    // An empty table that was saved loads as an empty table, not as null, so it can be told from a
    // file that never existed.
    EXPECT_TRUE(empty->empty());

    empty->setField("timesRun", 1);
    ASSERT_TRUE(files.save("settings.json", *empty));
    EXPECT_EQ(files.load("settings.json")->numField("timesRun"), 1);
    // Only the file itself is left: the temporary was renamed over it.
    std::vector<fs::path> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<fs::path>{"settings.json"});
}

TEST_F(TableFile, StaleTemporaryDoesNotMatter) {
    TableFileStore files(dir);
    Table t;
    t.setField("timesRun", 4);
    ASSERT_TRUE(files.save("settings.json", t));
    // A crash between writing the temporary and renaming it leaves this.
    std::ofstream(dir / "settings.json.tmp") << "{\"timesRun\": 9";
    // The half-written 9 is ignored and the last complete save, 4, is read. The next save reuses
    // the temporary's name and renames it away.
    EXPECT_EQ(files.load("settings.json")->numField("timesRun"), 4);
    t.setField("timesRun", 5);
    ASSERT_TRUE(files.save("settings.json", t));
    EXPECT_EQ(files.load("settings.json")->numField("timesRun"), 5);
    EXPECT_FALSE(fs::exists(dir / "settings.json.tmp"));
}

TEST_F(TableFile, BrokenFileLoadsAsNothingAndIsKept) {
    // The string and the number are valid JSON but not tables, so they count as broken just like
    // the cut-off text and the empty file.
    const char* broken[] = {"{\"timesRun\": 4", "", "\"just a string\"", "12", "\xff\xfe garbage"};
    int n = 0;
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        ++n;
        std::ofstream(dir / "settings.json", std::ios::binary | std::ios::trunc) << text;
        TableFileStore files(dir);
        EXPECT_EQ(files.load("settings.json"), nullptr);
        // The number grows from 1 to 5 although each round makes a new store, so an earlier
        // damaged copy is not overwritten by a later one.
        fs::path kept = dir / ("settings.json.damaged-" + std::to_string(n));
        ASSERT_TRUE(fs::exists(kept));
        EXPECT_EQ(readFile(kept), text);
        EXPECT_FALSE(fs::exists(dir / "settings.json"));
    }
}

TEST_F(TableFile, OnlyPlainNamesAreAccepted) {
    // The store sits one level down, so "../outside.json" names a file that really exists and must
    // still be refused.
    TableFileStore files(dir / "data");
    fs::create_directories(dir / "data");
    std::ofstream(dir / "outside.json") << "{}";
    for (const char* name : {"../outside.json", "", ".", "..", "a/b.json"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(files.load(name), nullptr);
        EXPECT_FALSE(files.save(name, Table()));
    }
    EXPECT_TRUE(fs::exists(dir / "outside.json"));  // not treated as damaged either
}
