#pragma once
// The coin packs' side of the purchase service: starts it once per run and credits what it sells.
// It outlives every store visit, because a transaction may come back at any time: while the COINS
// overlay is open, after the store was left, or at the next launch for a purchase never finished.
#include <cstddef>
#include <functional>
#include <string>

#include "main.h"

namespace plat {
struct StoreEvent;
}

namespace quill::store {

// Persisted list of the transaction ids already credited, saved in one write with the balance,
// so a transaction delivered again (a kill before it was finished) never pays twice.
inline constexpr char kCreditedKey[] = "creditedPurchasesTable";
// The newest ids the ledger keeps, oldest dropped first. A transaction is delivered again only until
// it is finished, right after its credit, so only the latest few can ever come back; bounded far
// below the stored lists' limit (maxJsonPosition), the ledger always has room for the next credit.
inline constexpr std::size_t kCreditedKept = 1000;
// The step count of a prize spin that a video has paid for and that has not stopped yet.
inline constexpr char kPendingSpinKey[] = "pendingSpin";

class PurchaseDesk {
public:
    explicit PurchaseDesk(App& app) : app_(app) {}

    // Starts the purchase service with this desk as its listener (once per run).
    void start();
    // Starts the purchase of coin pack `row` (1-4). On an Apple device that refuses purchases it
    // shows "In App Purchasing Disabled!" and starts nothing.
    void buy(int row);
    // Called after every credit, so the store on show can refresh its coin counts.
    std::function<void()> onCredit;

private:
    void onEvent(const plat::StoreEvent& e);
    bool alreadyCredited(const std::string& transactionId);
    // Adds the coins and the id to the ledger in one save; false, with both as they were, when the
    // save is refused.
    bool credit(const std::string& transactionId, int coins);
    App& app_;
};

} // namespace quill::store
