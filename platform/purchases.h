#pragma once
// The local app store: a purchase sheet over the scene with the product, its price, "Buy" and
// "Cancel". Outcomes come back only as transaction events to the listener given at init. Logged
// ("purchase <productId> purchased tx=<n>").
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/config.h"

namespace eng {
class Engine;
class Group;
} // namespace eng

namespace plat {

class CallLog;
class TableFileStore;

struct Transaction {
    std::string identifier;  // "tx-<n>"; unique for the install, one per purchase
    std::string productIdentifier;
    std::string state;       // "purchased", "cancelled", "failed", "restored"
    std::string errorString; // why, on "failed"
    bool isError = false;
};

struct StoreEvent {
    std::string name = "transaction"; // "init" or "transaction"
    bool isError = false;
    std::string errorString;
    Transaction transaction; // for "transaction"
};
using StoreListener = std::function<void(const StoreEvent&)>;

class Purchases {
public:
    // Owned purchases (bought, not yet consumed) are kept in "purchases.json" through `files`.
    // On "google" a bought pack must be consumed before it can be bought again; elsewhere finishing
    // its transaction uses it up.
    Purchases(eng::Engine& engine, CallLog& log, const Config& config, TableFileStore& files,
              std::string targetStore);
    ~Purchases();
    Purchases(const Purchases&) = delete;
    Purchases& operator=(const Purchases&) = delete;

    // Starts the store once per run; "init" follows on the next frame. A second init is ignored
    // (its listener is not used) and returns false.
    bool init(StoreListener listener);
    bool isActive() const { return started_; }
    // Replaces the listener of a started store (a screen that holds the old listener is gone).
    void setListener(StoreListener listener);
    // Whether the device allows purchases (Apple's switch); true by default.
    bool canMakePurchases() const { return canPurchase_; }
    void setCanMakePurchases(bool on) { canPurchase_ = on; }

    // Opens the sheet for the product. "Buy" delivers "purchased" (or "failed" with the fail
    // setting), "Cancel" delivers "cancelled". An unknown product id, a store not started, or a
    // pack still owned (not consumed) delivers "failed" at once, without a sheet.
    void purchase(const std::string& productId);
    bool isSheetShown() const { return sheet_ != nullptr; }
    // Answers the open sheet as its buttons would.
    void buy();
    void cancel();

    // Uses up an owned pack so it can be bought again. Logs "consume <productId>".
    void consume(const std::string& productId);
    // Marks a transaction handled; an unfinished purchase is delivered again at the next init.
    // Logs "finish tx=<n>".
    void finishTransaction(const Transaction& t);
    // Delivers "restored" for every owned pack, under its original transaction id (a consumed pack
    // is not restored, so nothing is credited twice).
    void restore();

    // Makes every Buy fail (tests).
    void setFailPurchases(bool on) { failPurchases_ = on; }

private:
    struct Owned {
        std::string tx, product;
        bool finished = false;
    };
    void deliver(Transaction t);
    void closeSheet();
    void load();
    void persist();
    eng::Engine& engine_;
    CallLog& log_;
    const Config& config_;
    TableFileStore& files_;
    std::string store_;
    StoreListener listener_;
    bool started_ = false, canPurchase_ = true, failPurchases_ = false;
    long long nextTx_ = 1;
    std::vector<Owned> owned_;
    std::shared_ptr<eng::Group> sheet_;
    std::string sheetProduct_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace plat
