#pragma once
// The COINS overlay: four coin packs bought through the purchase sheet, and the free row that plays
// the day's rewarded video. It lives for one build of the store; the overlay itself is made afresh
// at every opening, and the wait for a video goes on after it closes.
#include <memory>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/scheduler.h"
#include "main.h"
#include "scripts/menuKit/menuKit.h"
#include "scripts/store/purchaseDesk.h"

namespace quill::store {

class CoinShop {
public:
    CoinShop(App& app, const menus::Layout& L, float notch, eng::Group& view, eng::Scheduler& sched,
             std::shared_ptr<eng::Rect> veil, PurchaseDesk& desk, std::string todayKey);

    bool isOpen() const { return ov_ != nullptr; }
    // Opens the overlay over everything shown, under the night veil; nothing when already open.
    void iapStore();
    void closeIAP();
    // The video has paid: the day is taken, and an open overlay greys its free row.
    void grayOut();
    // After a credit, once a row was tapped: the free row reads "???" and "Video Reward" again.
    void afterCredit();
    // Ends the wait for a video (the store is left).
    void stopVideoPoll() { videoPoll_.cancel(); }

private:
    bool isRedeemed() const;
    void redeemedLook();
    void buyItem(int row);
    // One step of the wait for a video: the dots move on, or the loaded video shows.
    void checkIfLoaded();

    App& app_;
    const menus::Layout& L_;
    float notch_;
    eng::Group& view_;
    std::shared_ptr<eng::Rect> veil_;
    PurchaseDesk& desk_;
    std::string todayKey_;

    struct Overlay {
        std::shared_ptr<eng::Group> group;
        std::vector<std::shared_ptr<eng::Rect>> rows;
        std::vector<std::shared_ptr<eng::Text>> amounts, prices, tags;
    };
    std::unique_ptr<Overlay> ov_;
    std::string retReward_;  // the day of the last prize, read at each opening
    // The free row's amount and tag texts, recorded at every row tap (`myFirstObj`, `mySecondObj`).
    std::weak_ptr<eng::Text> myFirstObj_, mySecondObj_;
    eng::Tasks polls_;  // the poll calls back into the shop: it goes with it
    eng::Handle videoPoll_;
};

} // namespace quill::store
