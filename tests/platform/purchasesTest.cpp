// The local app store: sheet answers, failures, transaction ids, restore and the one start per run.
#include <set>

#include "servicesFixture.h"

using namespace plattest;

namespace {

// Drives the local store through the sequence a game follows: init, purchase, an answer on the
// sheet, then consume and finishTransaction. Results don't come back from those calls; the store
// reports them to the listener given to init, which appends them to events, and the tests advance
// the app before reading them. A test therefore calls start() first, unless it checks the store
// before init or replaces the listener. Tests of a later launch rebuild app on the same dir, so
// what carries over comes from that folder.
struct PurchasesTest : ServicesTest {
    std::vector<plat::StoreEvent> events;
    plat::Purchases& store() { return app->services->purchases(); }
    std::string pack(const char* suffix) { return app->services->config().productPrefix + suffix; }
    // The second clear drops the init event, so tests see just what follows it. An ASSERT that
    // fails in here ends start() alone, and the calling test still runs on.
    void start() {
        events.clear();
        ASSERT_TRUE(store().init([this](const plat::StoreEvent& e) { events.push_back(e); }));
        app->advance(20);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].name, "init");
        events.clear();
    }
    // Keeps the order of arrival, so back() is the newest transaction. It returns copies, which
    // stay usable after events is cleared.
    std::vector<plat::Transaction> transactions() {
        std::vector<plat::Transaction> t;
        for (auto& e : events)
            if (e.name == "transaction") t.push_back(e.transaction);
        return t;
    }
};

TEST_F(PurchasesTest, SheetAnswersBecomeTransactions) {
    struct Case {
        const char* answer;
        bool failSetting;
        const char* state;
    };
    for (const Case c : {Case{"Buy", false, "purchased"}, Case{"Cancel", false, "cancelled"},
                         Case{"Buy", true, "failed"}}) {
        SCOPED_TRACE(std::string(c.answer) + (c.failSetting ? " failing" : ""));
        // The framework has already run SetUp once, so each case tears that down and builds a new
        // app. init can then succeed again, and the id checked below is tx=1 in all three cases.
        TearDown();
        SetUp();
        start();
        store().setFailPurchases(c.failSetting);
        store().purchase(pack(".largetokens"));
        ASSERT_EQ(app->run("expect 750 Coins\nexpect $4.99\nexpect Buy\nexpect Cancel"), "");
        ASSERT_EQ(app->run(std::string("tap ") + c.answer + "\nwait 50"), "");
        EXPECT_FALSE(store().isSheetShown());
        EXPECT_EQ(app->run("expect-not Buy"), "");
        auto t = transactions();
        ASSERT_EQ(t.size(), 1u);
        EXPECT_EQ(t[0].productIdentifier, pack(".largetokens"));
        EXPECT_EQ(t[0].state, c.state);
        // A cancelled purchase is not an error; of the three states only "failed" sets the flag.
        EXPECT_EQ(t[0].isError, std::string(c.state) == "failed");
        EXPECT_TRUE(contains(app->calls(), "purchase " + pack(".largetokens") + " " + c.state + " tx=1"));
    }
}

TEST_F(PurchasesTest, RefusedPurchasesFailWithoutASheet) {
    start();
    store().purchase("com.other.app.smalltokens");   // not one of ours
    store().purchase(pack(".smalltokens") + "x");     // the whole id must match
    // Switched off only now, so the two calls above are refused for their ids and not for this
    // setting.
    store().setCanMakePurchases(false);
    store().purchase(pack(".smalltokens"));           // purchases switched off on the device
    EXPECT_FALSE(store().isSheetShown());
    app->advance(20);
    auto t = transactions();
    ASSERT_EQ(t.size(), 3u);
    for (auto& x : t) {
        EXPECT_EQ(x.state, "failed");
        EXPECT_TRUE(x.isError);
        EXPECT_FALSE(x.errorString.empty());
    }
}

TEST_F(PurchasesTest, BeforeInitAPurchaseFails) {
    store().purchase(pack(".smalltokens"));
    EXPECT_FALSE(store().isSheetShown());
}

TEST_F(PurchasesTest, EveryTransactionHasItsOwnIdAcrossRuns) {
    std::set<std::string> ids;
    // Each run makes three bought transactions and one cancelled one, so two runs give 4 + 4 = 8
    // distinct ids.
    for (int run = 0; run < 2; ++run) {
        start();
        for (const char* p : {".smalltokens", ".medtokens", ".xltokens"}) {
            store().purchase(pack(p));
            store().buy();
            app->advance(20);
            auto t = transactions().back();
            EXPECT_TRUE(ids.insert(t.identifier).second) << t.identifier;
            // The second run buys the same packs, and a pack that was not consumed would be
            // refused there.
            store().consume(t.productIdentifier);
            store().finishTransaction(t);
        }
        store().purchase(pack(".smalltokens"));
        store().cancel();
        app->advance(20);
        EXPECT_TRUE(ids.insert(transactions().back().identifier).second);
        // A new launch on the same data folder.
        events.clear();
        // Destroys the old instance before the new one opens the folder. Assigning directly would
        // construct the second while the first still lived.
        app.reset();
        app = std::make_unique<Instance>(dir);
    }
    EXPECT_EQ(ids.size(), 8u);
}

TEST_F(PurchasesTest, RestoreBringsNoNewTransaction) {
    start();
    std::set<std::string> seen;
    for (const char* p : {".smalltokens", ".medtokens"}) {
        store().purchase(pack(p));
        store().buy();
        app->advance(20);
        auto t = transactions().back();
        seen.insert(t.identifier);
        store().consume(t.productIdentifier);
        store().finishTransaction(t);
    }
    // Bought and still unused: a real store would restore it.
    store().purchase(pack(".xltokens"));
    store().buy();
    app->advance(20);
    seen.insert(transactions().back().identifier);
    events.clear();

    store().restore();
    app->advance(20);
    for (auto& t : transactions()) {
        EXPECT_EQ(t.state, "restored");
        EXPECT_TRUE(seen.count(t.identifier)) << "restore made up a new transaction " << t.identifier;
    }
    // The loop above also passes when nothing is restored, so the count is what proves the unused
    // pack came back.
    EXPECT_EQ(transactions().size(), 1u); // only the unused pack
}

TEST_F(PurchasesTest, GooglePackMustBeConsumedBeforeItSellsAgain) {
    start();
    store().purchase(pack(".medtokens"));
    store().buy();
    app->advance(20);
    auto first = transactions().back();
    // Finishing alone does not free the pack: the next purchase fails without a sheet until
    // consume() is called.
    store().finishTransaction(first);
    store().purchase(pack(".medtokens"));
    EXPECT_FALSE(store().isSheetShown());
    app->advance(20);
    EXPECT_EQ(transactions().back().state, "failed");
    store().consume(pack(".medtokens"));
    store().purchase(pack(".medtokens"));
    EXPECT_TRUE(store().isSheetShown());
}

TEST_F(PurchasesTest, UnfinishedPurchaseComesBackAtNextLaunch) {
    start();
    store().purchase(pack(".smalltokens"));
    store().buy();
    app->advance(20);
    const auto tx = transactions().back().identifier;
    app.reset(); // killed before the game finished it
    app = std::make_unique<Instance>(dir);
    events.clear();
    // start() would not do here: it expects init as the sole event and then clears the list, which
    // would lose the purchase being delivered again.
    ASSERT_TRUE(store().init([this](const plat::StoreEvent& e) { events.push_back(e); }));
    app->advance(20);
    auto t = transactions();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].identifier, tx);
    EXPECT_EQ(t[0].state, "purchased");
}

TEST_F(PurchasesTest, SecondInitIsIgnored) {
    start();
    int second = 0;
    EXPECT_FALSE(store().init([&](const plat::StoreEvent&) { ++second; }));
    store().purchase(pack(".smalltokens"));
    store().buy();
    app->advance(20);
    EXPECT_EQ(second, 0);
    // The refused init leaves the first listener in place, and it hears the purchase exactly once.
    EXPECT_EQ(transactions().size(), 1u);
}

TEST_F(PurchasesTest, Screenshot) {
    start();
    store().purchase(pack(".medtokens"));
    shot("purchase-sheet.png");
}

} // namespace
