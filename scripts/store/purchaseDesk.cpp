#include "scripts/store/purchaseDesk.h"

#include <iostream>

#include "platform/kvStore.h"
#include "platform/purchases.h"
#include "platform/services.h"
#include "records/records.h"
#include "scripts/menuKit/menuServices.h"

namespace quill::store {

namespace {
plat::TablePtr creditedList(plat::KeyValueStore& kv) {
    if (auto t = kv.table(kCreditedKey)) return t;
    auto t = plat::Table::make();
    kv.save(kCreditedKey, plat::Value(t));
    // Refused, the empty ledger is still the one to add to: the credit's own save makes it live.
    return t;
}
} // namespace

void PurchaseDesk::start() {
    plat::Purchases& p = app_.services().purchases();
    auto listener = [this](const plat::StoreEvent& e) { onEvent(e); };
    if (!p.isActive()) p.init(listener);
    else p.setListener(listener);
}

void PurchaseDesk::buy(int row) {
    const auto ids = app_.services().config().productIds();
    if (row < 1 || static_cast<std::size_t>(row) > ids.size()) return;
    plat::Purchases& p = app_.services().purchases();
    if (menus::svc::targetStore(app_) == "apple" && !p.canMakePurchases()) {
        menus::svc::alert(app_, "In App Purchasing Disabled!",
                          "To purchase coins you must enable in app purchasing in your settings!", {"Okay"});
        return;
    }
    p.purchase(ids[static_cast<std::size_t>(row) - 1]);
}

bool PurchaseDesk::alreadyCredited(const std::string& transactionId) {
    auto list = creditedList(app_.records().store());
    for (const auto& [i, v] : list->entries())
        if (v.asString() == transactionId) return true;
    return false;
}

bool PurchaseDesk::credit(const std::string& transactionId, int coins) {
    rec::Records& r = app_.records();
    plat::TablePtr themes = r.read(rec::keys::themeTable);
    auto list = creditedList(r.store());
    const plat::Value balance = themes->get(rec::theme::coins);
    const plat::Table ledger = *list;
    // Renumbered from 1 and cut to the newest kCreditedKept - 1, the ledger always has room for this
    // id: a damaged position could leave it at its last writable one, and a full one (an earlier
    // build kept every id) refused every credit. Ids are appended as they are credited, so the first
    // positions are the oldest; their numbers are no guide, as an install's tx numbers start again
    // when the store's own file is lost.
    if (list->count() != list->length() || list->count() >= kCreditedKept) {
        const std::size_t drop = list->count() >= kCreditedKept ? list->count() - (kCreditedKept - 1) : 0;
        for (const auto& [i, v] : ledger.entries()) list->set(i, plat::Value());
        std::size_t seen = 0;
        for (const auto& [i, v] : ledger.entries())
            if (seen++ >= drop) list->append(v);
    }
    themes->set(rec::theme::coins, themes->num(rec::theme::coins, 0) + coins);
    list->append(transactionId);
    // The balance and the ledger go to disk together: never one without the other.
    if (r.store().save({{rec::keys::themeTable, plat::Value(themes)}, {kCreditedKey, plat::Value(list)}})) return true;
    // Not saved: nothing of it stays in memory either, where a later save of the balance alone would
    // keep coins that the ledger does not know were paid.
    themes->set(rec::theme::coins, balance);
    *list = ledger;
    std::cerr << "purchase " << transactionId << ": the credit could not be saved; it stays unfinished\n";
    return false;
}

void PurchaseDesk::onEvent(const plat::StoreEvent& e) {
    if (e.name != "transaction") return;  // the start-up event changes nothing, error or not
    const plat::Transaction& t = e.transaction;
    plat::Purchases& p = app_.services().purchases();
    const bool google = menus::svc::targetStore(app_) == "google";
    const int coins = app_.services().config().coinsFor(t.productIdentifier);

    if (t.state == "purchased") {
        if (coins <= 0) {
            menus::svc::alert(app_, "Purchase Failed!", "This item is not sold here. No coins were added.", {"Okay"});
        } else if (!alreadyCredited(t.identifier)) {
            if (!credit(t.identifier, coins)) {
                // Neither consumed nor finished: the store hands it back at the next start, to be
                // credited then.
                menus::svc::alert(app_, "Purchase Failed!",
                                  "Your coins could not be saved. They will be added the next time you start the game.",
                                  {"Okay"});
                return;
            }
            if (onCredit) onCredit();
            menus::svc::alert(app_, "Thanks For Purchasing!", "Your coins will immediately be added to your inventory.",
                              {"Okay"});
        }
        if (google) p.consume(t.productIdentifier);
    } else if (t.state == "restored") {
        // Coin packs are used up once credited: a restore hands back nothing to credit.
        if (google) p.consume(t.productIdentifier);
    } else if (t.state == "cancelled") {
        menus::svc::alert(app_, "Purchase Cancelled", "No coins were added.", {"Okay"});
    } else {
        menus::svc::alert(app_, "Purchase Failed!", "No coins were added. Please try again later.", {"Okay"});
    }
    p.finishTransaction(t);
}

} // namespace quill::store
