/*
 * Plays the part of an app store on the device: purchase() shows a confirmation sheet, its buttons
 * settle the outcome, and the outcome reaches the game's listener as a transaction event. Events
 * go through the engine's scheduler, so the listener does not run inside the call that caused
 * them. What is owned and the next transaction number live in a ledger that is loaded at
 * construction and rewritten as they change. init() has to come first: before it purchase() fails
 * and restore() delivers nothing. A bought item stays in the ledger until finishTransaction() or
 * consume() removes it, depending on the target store.
 */
#include "platform/purchases.h"

#include <algorithm>

#include "engine/engine.h"
#include "platform/alerts.h"
#include "platform/callLog.h"
#include "platform/tableFile.h"

namespace plat {

namespace {
constexpr const char* kLedger = "purchases.json";
}

Purchases::Purchases(eng::Engine& engine, CallLog& log, const Config& config, TableFileStore& files,
                     std::string targetStore)
    : engine_(engine), log_(log), config_(config), files_(files), store_(std::move(targetStore)) {
    load();
}

Purchases::~Purchases() {
    *alive_ = false;
    if (sheet_) sheet_->removeSelf();
}

// A missing ledger leaves the store with nothing owned. The next number is raised to at least 1,
// so a stored 0 or -5 becomes 1. Entries without a transaction id are dropped, since
// finishTransaction() could not match them.
void Purchases::load() {
    auto t = files_.load(kLedger);
    if (!t) return;
    nextTx_ = std::max<long long>(1, static_cast<long long>(t->numField("nextTx", 1)));
    if (auto owned = t->field("owned").asTable()) {
        for (size_t i = 1; i <= owned->length(); ++i) {
            auto e = owned->table(i);
            if (!e || e->strField("tx").empty()) continue;
            owned_.push_back({e->strField("tx"), e->strField("product"), e->flagField("finished")});
        }
    }
}

// Rewrites the whole ledger from memory. A failed save is only logged, and the state in memory
// stays in force for the run.
void Purchases::persist() {
    Table t;
    t.setField("nextTx", static_cast<double>(nextTx_));
    auto list = Table::make();
    for (const auto& o : owned_) {
        auto e = Table::make();
        e->setField("tx", o.tx);
        e->setField("product", o.product);
        e->setField("finished", o.finished);
        list->append(e);
    }
    t.setField("owned", list);
    if (!files_.save(kLedger, t)) log_.logCall("purchase ledger not saved");
}

// Only the first call counts; a later one returns false and leaves the current listener in place,
// which setListener() can replace.
bool Purchases::init(StoreListener listener) {
    if (started_) {
        log_.logCall("store init ignored");
        return false;
    }
    started_ = true;
    listener_ = std::move(listener);
    log_.logCall("store init");
    auto alive = alive_;
    engine_.appSched().after(0, [this, alive] {
        if (!*alive) return;
        if (listener_) {
            StoreEvent e;
            e.name = "init";
            // Called through a copy, so a listener that replaces itself with setListener() does
            // not destroy the function that is running.
            auto l = listener_;
            l(e);
        }
    });
    // Purchases that were paid for but never finished come back after "init", as a real store resends them.
    for (const auto& o : owned_)
        if (!o.finished) deliver({o.tx, o.product, "purchased", "", false});
    return true;
}

void Purchases::setListener(StoreListener listener) { listener_ = std::move(listener); }


// Queues the event and looks up the listener when it runs, so one set in between receives it; with
// none set by then the event is dropped. The shared alive flag stops a queued call from touching a
// destroyed object. The log shows "tx-12" as "tx=12".
void Purchases::deliver(Transaction t) {
    log_.logCall("purchase " + t.productIdentifier + " " + t.state + " tx=" +
                 (t.identifier.rfind("tx-", 0) == 0 ? t.identifier.substr(3) : t.identifier));
    auto alive = alive_;
    engine_.appSched().after(0, [this, alive, t = std::move(t)] {
        if (!*alive || !listener_) return;
        StoreEvent e;
        e.name = "transaction";
        e.isError = t.isError;
        e.errorString = t.errorString;
        e.transaction = t;
        auto l = listener_;
        l(e);
    });
}

void Purchases::purchase(const std::string& productId) {
    auto fail = [&](const std::string& why) {
        // A failed attempt uses up a number too. With nextTx_ at 7 it is reported as tx-7 and the
        // ledger then holds 8, so a restart does not hand out tx-7 again.
        deliver({"tx-" + std::to_string(nextTx_++), productId, "failed", why, true});
        persist();
    };
    if (!started_) return fail("the store is not started");
    const auto product = config_.findProduct(productId);
    if (!product) return fail("unknown product");
    if (!canPurchase_) return fail("purchases are disabled on this device");
    if (sheet_) return fail("another purchase is under way");
    // Any ledger entry blocks another purchase of the product, finished or not.
    const bool owned = std::any_of(owned_.begin(), owned_.end(), [&](const Owned& o) { return o.product == productId; });
    if (owned) return fail("this item is already owned");

    sheetProduct_ = productId;
    const float W = static_cast<float>(engine_.width()), H = static_cast<float>(engine_.height());
    const float u = ui::unit(engine_);
    sheet_ = ui::newLayer(engine_, "purchaseSheet");
    ui::newCover(*sheet_, engine_, 0.45f);
    const float cardW = u * 0.86f, cardH = u * 0.78f;
    const float top = H / 2 - cardH / 2;
    ui::newCard(*sheet_, W / 2, H / 2, cardW, cardH);
    ui::newLabel(*sheet_, "Confirm Your In-App Purchase", W / 2, top + u * 0.08f, u / 20, ui::kInk, cardW * 0.9f);
    auto coin = eng::newCircle(*sheet_, W / 2, top + u * 0.25f, u * 0.07f);
    coin->fill = {0.98f, 0.78f, 0.22f, 1};
    coin->stroke = {0.85f, 0.6f, 0.1f, 1};
    coin->strokeWidth = u * 0.008f;
    ui::newLabel(*sheet_, product->title, W / 2, top + u * 0.39f, u / 14, ui::kInk);
    ui::newLabel(*sheet_, "Quillora", W / 2, top + u * 0.46f, u / 26, ui::kSubtle);
    ui::newLabel(*sheet_, product->price, W / 2, top + u * 0.53f, u / 18, ui::kAction);
    // The button row fills the bottom of the card: with u = 100 the card is 78 high, the row's
    // centre lies 71.5 below the top and its upper divider 65, clear of the price at 53.
    const float rowH = u * 0.13f, rowY = top + cardH - rowH / 2;
    ui::newDivider(*sheet_, W / 2, rowY - rowH / 2, cardW, 1);
    ui::newDivider(*sheet_, W / 2, rowY, 1, rowH);
    auto alive = alive_;
    ui::newButton(*sheet_, "Cancel", W / 2 - cardW / 4, rowY, cardW / 2, rowH, u / 19, ui::kSubtle, [this, alive] {
        if (*alive) cancel();
    });
    ui::newButton(*sheet_, "Buy", W / 2 + cardW / 4, rowY, cardW / 2, rowH, u / 19, ui::kAction, [this, alive] {
        if (*alive) buy();
    });
    log_.logCall("purchase sheet " + productId);
}

// Resetting the pointer also lifts the "another purchase is under way" check, so every way out of
// the sheet has to pass through here.
void Purchases::closeSheet() {
    if (sheet_) sheet_->removeSelf();
    sheet_.reset();
}

void Purchases::buy() {
    if (!sheet_) return;
    const auto product = sheetProduct_;
    closeSheet();
    const std::string tx = "tx-" + std::to_string(nextTx_++);
    if (failPurchases_) {
        persist();
        deliver({tx, product, "failed", "the payment was declined", true});
        return;
    }
    owned_.push_back({tx, product, false});
    // The unfinished entry is written before the event is queued, so if the game stops before
    // finishing the transaction, the next init() delivers it again under the same id.
    persist();
    deliver({tx, product, "purchased", "", false});
}

void Purchases::cancel() {
    if (!sheet_) return;
    const auto product = sheetProduct_;
    closeSheet();
    const std::string tx = "tx-" + std::to_string(nextTx_++);
    // Nothing is owned here; the save keeps the used number from coming back.
    persist();
    deliver({tx, product, "cancelled", "", false});
}

// Removes finished entries of the product first, and unfinished ones only if there were none. The
// ledger is written only when something was removed.
void Purchases::consume(const std::string& productId) {
    log_.logCall("consume " + productId);
    const auto before = owned_.size();
    std::erase_if(owned_, [&](const Owned& o) { return o.product == productId && o.finished; });
    // A consume before the finish still uses the pack up; the finish then has nothing to mark.
    if (owned_.size() == before) std::erase_if(owned_, [&](const Owned& o) { return o.product == productId; });
    if (owned_.size() != before) persist();
}

// Failed and cancelled transactions have no ledger entry, so finishing them changes nothing. For
// "google" the entry stays, marked finished: init() no longer resends it, but restore() still
// reports it and the product cannot be bought again until consume().
void Purchases::finishTransaction(const Transaction& t) {
    log_.logCall("finish tx=" + (t.identifier.rfind("tx-", 0) == 0 ? t.identifier.substr(3) : t.identifier));
    auto it = std::find_if(owned_.begin(), owned_.end(), [&](const Owned& o) { return o.tx == t.identifier; });
    if (it == owned_.end()) return;
    if (store_ == "google") {
        it->finished = true; // still owned until consumed
    } else {
        owned_.erase(it); // a finished consumable is used up
    }
    persist();
}

void Purchases::restore() {
    log_.logCall("store restore");
    if (!started_) return;
    // Each entry goes out under its original id, finished or not. Because deliver() only queues, a
    // listener that finishes a transaction cannot alter owned_ during this loop.
    for (const auto& o : owned_) deliver({o.tx, o.product, "restored", "", false});
}

} // namespace plat
