/*
 * Pins down a table with indexes from 1, possible holes and named fields, and its form as JSON.
 * The Value tests cover the table in memory: absent entries, defaults, sharing and cycles. The
 * Json tests compare the exact text written, then send values through roundTrip, which writes and
 * parses them again, to show that holes, kinds and fields survive.
 */
#include <gtest/gtest.h>

#include "platform/json.h"
#include "platform/value.h"

using plat::Table;
using plat::TablePtr;
using plat::Value;

namespace {

Value roundTrip(const Value& v) {
    auto text = plat::toJson(v);
    EXPECT_TRUE(text);
    auto back = plat::parseJson(*text);
    EXPECT_TRUE(back) << *text;
    // Text that does not parse back comes out as nil, after the failure above has been recorded.
    return back ? *back : Value();
}

} // namespace

TEST(Value, AbsentIsNeitherFalseNorZero) {
    // The list fills indexes 1 to 3 and the next line sets 5, so 4 is a hole. Length is the
    // highest set index, 5, while count is the number of set entries, 4.
    Table t{false, 0, ""};
    t.set(5, true);

    EXPECT_TRUE(t.has(1));
    EXPECT_FALSE(t.get(1).isNil());
    EXPECT_FALSE(t.has(4));
    EXPECT_TRUE(t.get(4).isNil());
    EXPECT_EQ(t.length(), 5u);
    EXPECT_EQ(t.count(), 4u);

    // Defaults apply only to absent entries and to entries of another kind.
    EXPECT_EQ(t.num(2, 7), 0);
    EXPECT_EQ(t.num(4, 7), 7);
    EXPECT_FALSE(t.flag(1, true));
    EXPECT_TRUE(t.flag(4, true));
    EXPECT_EQ(t.num(1, 3), 3);      // false is not a number
    EXPECT_EQ(t.str(2, "x"), "x");  // 0 is not a string
    EXPECT_TRUE(t.flag(2, true));   // nor a boolean
}

TEST(Value, SettingNilRemovesAndIndexZeroIsNeverSet) {
    Table t{1, 2, 3};
    // Removing the last entry shrinks the length from 3 to 2, so the append further down lands at
    // index 3. Setting index 0 is ignored without an error.
    t.set(3, Value());
    EXPECT_EQ(t.length(), 2u);
    t.set(0, 9);
    EXPECT_FALSE(t.has(0));
    EXPECT_TRUE(t.get(0).isNil());
    t.append(4);
    EXPECT_EQ(t.num(3), 4);
}

TEST(Value, SharedTablesAreOneObject) {
    auto inner = Table::list({1});
    Table outer;
    outer.set(1, inner);
    // table(1) hands back the same object as inner, so the change shows there; after deepCopy the
    // nested table is separate and the 6 does not reach inner.
    outer.table(1)->set(2, 5);
    EXPECT_EQ(inner->num(2), 5);

    TablePtr copy = outer.deepCopy();
    copy->table(1)->set(2, 6);
    EXPECT_EQ(inner->num(2), 5);
}

TEST(Value, SelfContainingTableIsRefused) {
    auto t = Table::list({1});
    t->set(2, t);
    EXPECT_TRUE(plat::hasCycle(*t));
    // Following such a table would never end, so copying gives null and writing gives no text.
    EXPECT_EQ(t->deepCopy(), nullptr);
    EXPECT_FALSE(plat::toJson(Value(t)));
    t->set(2, Value());  // break the cycle so the table is freed
}

TEST(Json, HolesAndKindsRoundTrip) {
    auto t = Table::make();
    t->set(1, 0);
    t->set(2, false);
    t->set(3, "incomplete");
    // Going from 3 to 18 leaves fourteen holes, 4 to 17, each written as null so that later
    // entries keep their index.
    t->set(18, 1);  // past the end of a short list
    t->set(19, 2.5);
    t->set(20, -3);
    t->set(21, Table::list({Value(), 1}));
    // An empty table has nothing to show whether it is a list or has fields; it is written as [].
    t->set(22, Table::make());

    EXPECT_EQ(*plat::toJson(Value(t)),
              R"([0,false,"incomplete",null,null,null,null,null,null,null,null,null,null,null,null,null,null,1,2.5,-3,[null,1],[]])");
    Value back = roundTrip(Value(t));
    ASSERT_TRUE(back.isTable());
    EXPECT_EQ(*back.asTable(), *t);
    EXPECT_FALSE(back.asTable()->has(4));
    EXPECT_FALSE(back.asTable()->has(17));
    EXPECT_EQ(back.asTable()->length(), 22u);
}

TEST(Json, FieldsAndMixedTables) {
    auto settings = Table::make();
    settings->setField("timesRun", -10);
    EXPECT_EQ(*plat::toJson(Value(settings)), R"({"timesRun":-10})");

    // One named field turns the whole table into an object. Its indexes become string keys and the
    // hole at 2 is left out; on reading, "1" and "3" turn back into indexes.
    auto mixed = Table::list({1, Value(), 3});
    mixed->setField("NumDaily", 4);
    EXPECT_EQ(*plat::toJson(Value(mixed)), R"({"1":1,"3":3,"NumDaily":4})");
    Value back = roundTrip(Value(mixed));
    EXPECT_EQ(*back.asTable(), *mixed);
}

TEST(Json, ReadingFixtures) {
    struct Case {
        const char* text;
        bool valid;
        std::size_t length;  // of the table read, when valid
    };
    const Case cases[] = {
        {R"([1,null,3])", true, 3},
        {R"({"18": 1})", true, 18},   // a sparse list
        {R"({"07": 1})", true, 0},    // not a canonical index: a field
        {R"({"0": 1})", true, 0},
        {R"([])", true, 0},
        {R"({})", true, 0},
        {R"([1, 2)", false, 0},
        {"", false, 0},
        {"\"text\"", true, 0},
        {"[1] trailing", false, 0},
    };
    for (const Case& c : cases) {
        auto v = plat::parseJson(c.text);
        EXPECT_EQ(v.has_value(), c.valid) << c.text;
        // A bare string parses but is no table, so its length is not checked.
        if (v && v->isTable()) {
            EXPECT_EQ(v->asTable()->length(), c.length) << c.text;
        }
    }
    auto odd = plat::parseJson(R"({"07": 1, "0": 2})");
    EXPECT_EQ(odd->asTable()->numField("07"), 1);
    EXPECT_EQ(odd->asTable()->numField("0"), 2);
}

TEST(Json, ScalarsAndNumbers) {
    EXPECT_EQ(*plat::toJson(Value()), "null");
    EXPECT_EQ(*plat::toJson(Value(100)), "100");
    // This is 2 to the power 53, which must come out in full digits with no exponent or fraction.
    EXPECT_EQ(*plat::toJson(Value(9007199254740992.0)), "9007199254740992");
    EXPECT_EQ(*plat::toJson(Value(0.1)), "0.1");
    EXPECT_EQ(roundTrip(Value(0.1)).asNumber(), 0.1);
    EXPECT_EQ(roundTrip(Value(1e300)).asNumber(), 1e300);
    // A string made only of digits must stay a string and not turn into a number.
    EXPECT_EQ(roundTrip(Value("20240503")).asString(), "20240503");
    EXPECT_TRUE(roundTrip(Value(true)).asBool());
}

TEST(Json, NestingIsBounded) {
    // The brackets are balanced, so depth is the only reason for parsing to fail.
    std::string deep(plat::maxJsonDepth + 5, '[');
    deep += std::string(plat::maxJsonDepth + 5, ']');
    EXPECT_FALSE(plat::parseJson(deep));

    std::string ok(10, '[');
    ok += std::string(10, ']');
    EXPECT_TRUE(plat::parseJson(ok));
}
