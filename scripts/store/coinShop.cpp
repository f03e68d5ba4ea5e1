// The COINS overlay (four coin packs and the free video row) and the prize spin the video pays.
#include "platform/ads.h"
#include "platform/kvStore.h"
#include "platform/services.h"
#include "records/dayKey.h"
#include "records/records.h"
#include "scripts/menuKit/menuServices.h"
#include "scripts/menuKit/serviceDuties.h"
#include "scripts/store/catalogue.h"
#include "scripts/themeStore.h"

namespace quill {

using namespace menus;

namespace {
constexpr char kVideo[] = "rewardedVideo";

struct PackRow {
    const char* amount;
    const char* price;
    const char* tag;  // "" for none
    const char* picture;
    bool bigPicture;
};
constexpr PackRow kRows[5] = {
    {"100", "0.99", "", "images/single-coin.png", false},
    {"350", "2.99", "15% Bonus!", "images/two-coins.png", true},
    {"750", "4.99", "50% Bonus!", "images/three-coins.png", true},
    {"2000", "9.99", "100% Bonus!", "images/stack-coins.png", true},
    {"???", "FREE", "Video Reward", "images/single-coin.png", false},
};
} // namespace

bool ThemeStore::iapStore() {
    if (coins_) return true;
    const float W = L_.W, H = L_.H, x0 = L_.left, y0 = L_.top;
    // 1. the day of the last prize
    app().records().ensureRewardGot();
    retReward_ = app().records().rewardGot();

    auto ov = std::make_shared<CoinsOverlay>();
    ov->group = eng::newGroup(view());
    ov->group->name = "coinsOverlay";
    eng::Group& og = *ov->group;
    // 2-4. backdrop, close button, banner
    ov->backdrop = eng::newRect(og, x0 + W / 2, y0 + H / 2, W, H);
    ov->backdrop->setFillColor(g().backCo);
    eng::blockTouches(ov->backdrop);
    const float bannerY = y0 + H / 26;
    ov->x = scaledIcon(og, L_, L_.icon("x"), x0 + W / 8, 0);
    ov->x->y = y0 + H / 100 + ov->x->height() * ov->x->yScale / 2 + notch_;
    ov->x->setFillColor(g().mainCo);
    ov->x->name = "closeCoins";
    ov->x->onTap([this](const eng::TapEvent&) {
        closeIAP();
        return true;
    });
    ov->banner = eng::newRect(og, x0 + W / 2, bannerY + notch_, W / 3, H / 13);
    ov->banner->setFillColor(g().mainCo);
    label(og, "COINS", "GeosansLight", W / 11, ov->banner->x, ov->banner->y, kDayBackground);

    // 5. the five rows
    const float rowW = 0.9f * W, rowH = H / 9;
    for (int i = 1; i <= 5; ++i) {
        const PackRow& r = kRows[i - 1];
        const float y = bannerY + H / 10 + i * H / 9 + (i - 1) * H / 50;
        auto row = eng::newRoundedRect(og, x0 + W / 2, y, rowW, rowH, W / 50);
        row->setFillColor(kWhite);
        row->setStrokeColor(g().mainCo);
        row->strokeWidth = H / 150;
        row->name = "coinRow" + std::to_string(i);
        ov->rows.push_back(row);
        auto amount = label(og, r.amount, "GeosansLight", W / 13, x0 + 5 * W / 16, y, kBlack);
        auto price = label(og, r.price, "Varela Round", W / 11, x0 + 3 * W / 4, y, kBlack);
        ov->amounts.push_back(amount);
        ov->prices.push_back(price);
        const float side = r.bigPicture ? H / 14 : H / 18;
        eng::newImage(og, r.picture, x0 + W / 8 + (g().isNotched ? side / 8 : 0), y, side, side);
        if (*r.tag) {
            auto t = label(og, r.tag, "Valera Round", W / 30, x0 + W / 2, 0, g().mainCo);
            t->y = y + rowH / 2 - t->height();
            ov->tags.push_back(t);
        }
        row->onTap([this, i](const eng::TapEvent&) {
            buyItem(i);
            return true;
        });
    }
    coins_ = ov;
    // 6. a prize already taken today
    if (isRedeemed()) redeemedLook();
    // 8. the video's greying reaches this overlay
    g().gFunc = [this] { grayOut(); };
    // 9. badges on rows 4 and 2
    const float badge = H / 16.4f;
    for (int i : {4, 2}) {
        const auto& row = ov->rows[static_cast<std::size_t>(i - 1)];
        const float bx = row->x + rowW / 2 - badge / 4, by = row->y - rowH / 2 + badge / 4;
        const std::string stem = i == 4 ? "best-value" : "most-pop";
        eng::newImage(og, "images/" + stem + "-shape.png", bx, by, badge, badge);
        auto tint = eng::newImage(og, "images/" + stem + "-co.png", bx, by, badge, badge);
        tint->setFillColor(g().mainCo);
        tint->name = stem + "Badge";
        ov->badgeTints.push_back(tint);
    }
    // 10-11. under the veil, in the night colours
    nightVeil_->toFront();
    if (g().isNightMode) {
        ov->banner->setFillColor(kNightAccent);
        ov->x->setFillColor(kNightAccent);
        for (auto& r : ov->rows) r->setStrokeColor(kNightAccent);
        for (auto& t : ov->tags) t->setFillColor(kNightAccent);
        for (auto& b : ov->badgeTints) b->setFillColor(kNightAccent);
        ov->backdrop->setFillColor(kNightBackground);
    }
    return true;
}

bool ThemeStore::isRedeemed() {
    // The visit's own day, and today's: a visit that runs past midnight cannot take a second prize.
    const eng::DateTime d = engine().clock().local();
    return retReward_ == todayKey_ || retReward_ == rec::dayKey(d.year, d.month, d.day);
}

void ThemeStore::redeemedLook() {
    if (!coins_) return;
    CoinsOverlay& ov = *coins_;
    ov.tags[3]->setText("Check Again Tomorrow!");
    ov.tags[3]->setFillColor(eng::Color{0.6f, 0.6f, 0.6f, 1});
    auto& price = ov.prices[4];
    price->setText("Redeemed");
    price->setFontSize(0.65f * L_.W / 11);
    price->setFillColor(kWhite);
    ov.amounts[4]->setFillColor(kWhite);
    ov.rows[4]->setFillColor(0.8f, 0.8f, 0.8f);
    ov.rows[4]->setStrokeColor(eng::Color{0.6f, 0.6f, 0.6f, 1});
    if (g().isNightMode) {
        ov.rows[4]->setStrokeColor(kNightAccent);
        ov.tags[3]->setFillColor(kNightAccent);
    }
}

void ThemeStore::grayOut() {
    if (!isOnShow()) return;
    retReward_ = app().records().rewardGot();
    if (coins_) redeemedLook();
}

void ThemeStore::buyItem(int row) {
    if (!coins_) return;
    myFirstObj_ = coins_->amounts[4];
    mySecondObj_ = coins_->tags[3];
    plat::Ads& ads = app().services().ads();
    const std::string unit = app().services().config().adUnits(L_.profile.swizz).rewardedVideo;
    if (!ads.isLoaded(kVideo)) ads.load(kVideo, unit);
    if (row >= 1 && row <= 4) {
        desk_.buy(row);
        return;
    }
    if (isRedeemed()) {
        svc::alert(app(), "Already Redeemed!", "Check back tomorrow to redeem another prize!", {"Okay"});
        return;
    }
    coins_->amounts[4]->setText("Loading.");
    coins_->tags[3]->setText("Please Wait");
    videoPoll_.cancel();  // one poll at a time
    videoPoll_ = sched().every(100, [this] { checkIfLoaded(); });
}

void ThemeStore::checkIfLoaded() {
    plat::Ads& ads = app().services().ads();
    if (!ads.isLoaded(kVideo)) {
        if (auto amount = myFirstObj_.lock(); amount && !amount->isRemoved()) {
            const std::string t = amount->text();
            amount->setText(t == "Loading." ? "Loading.." : t == "Loading.." ? "Loading..." : "Loading.");
        }
        return;
    }
    videoPoll_.cancel();
    ads.show(kVideo);
}

void ThemeStore::closeIAP() {
    if (!coins_) return;
    coins_->group->removeSelf();
    coins_.reset();
}

// ---- the prize spin ----

void ThemeStore::rewardSpinner(int resumed) {
    if (!isOnShow()) {
        // Paid while another screen is shown: the spin waits for the next visit.
        app().services().store().save(store::kPendingSpinKey, plat::Value(static_cast<int>(svc::randomInt(app(), 15, 25))));
        return;
    }
    if (spin_) closeSpin();
    const float W = L_.W, H = L_.H, x0 = L_.left, y0 = L_.top;
    const eng::Color back = g().backCo, main = g().mainCo;
    auto s = std::make_unique<Spin>();
    s->group = eng::newGroup(view());
    s->group->name = "prizeSpin";
    eng::Group& sg = *s->group;
    auto veil = eng::newRect(sg, x0 + W / 2, y0 + H / 2, W, H);
    veil->setFillColor(0, 0, 0, 1);
    veil->alpha = 0.95f;
    veil->onTap([](const eng::TapEvent&) { return true; });

    const float side = 13.f / 16 * W;
    const float cx = x0 + W / 2, cy = y0 + H / 2 - H / 10;
    const float top = cy - side / 2;
    auto band = eng::newRect(sg, cx, top + side / 6, side, side / 3);
    band->setFillColor(back);
    band->setStrokeColor(main);
    band->strokeWidth = W / 250;
    label(sg, "REWARD", "Roboto", W / 7, cx, band->y, main);
    const float rowH = 2 * side / 9;
    for (int i = 0; i < 3; ++i) {
        const float y = top + side / 3 + (i + 0.5f) * rowH;
        auto row = eng::newRect(sg, cx, y, side, rowH);
        row->setFillColor(back);
        row->setStrokeColor(main);
        row->strokeWidth = W / 250;
        auto layer = eng::newRect(sg, cx, y, side, rowH);
        layer->name = "prizeLayer" + std::to_string(i + 1);
        s->layers.push_back(layer);
        s->texts.push_back(label(sg, store::prizeRows()[static_cast<std::size_t>(i)].text, "Valera round", W / 15, cx, y, main));
    }
    auto frame = eng::newRect(sg, cx, cy, side, side);
    frame->setFillColor(0, 0, 0, 0);
    frame->setStrokeColor(main);
    frame->strokeWidth = W / 25;

    const float bh = side / 4;
    s->button = eng::newRect(sg, cx, cy + side / 2 + bh, 0.8f * side, bh);
    s->button->setFillColor(main);
    s->button->setStrokeColor(back);
    s->button->strokeWidth = W / 250;
    s->button->name = "spinButton";
    s->buttonText = label(sg, "SPIN!", "Nunito", W / 10, cx, s->button->y, back);
    s->numloop = resumed ? resumed : static_cast<int>(svc::randomInt(app(), 15, 25));
    // Kept until the spin stops, so closing the app before that loses nothing.
    if (!resumed) app().services().store().save(store::kPendingSpinKey, plat::Value(s->numloop));
    spin_ = std::move(s);
    for (int r = 1; r <= 3; ++r) lightRow(r, false);

    spin_->button->onTap([this](const eng::TapEvent&) {
        if (!spin_) return true;
        if (spin_->state == Spin::State::Ready) {
            spin_->state = Spin::State::Spinning;
            spin_->button->setFillColor(0.7f, 0.7f, 0.7f);
            spin_->button->setStrokeColor(eng::Color{0.3f, 0.3f, 0.3f, 1});
            spin_->buttonText->setFillColor(eng::Color{0.3f, 0.3f, 0.3f, 1});
            spin_->buttonText->setText("Spinning!");
            spin_->stepTimer = sched().every(100, [this] { spinStep(); }, spin_->numloop);
        } else if (spin_->state == Spin::State::Closable) {
            closeSpin();
        }
        return true;
    });
}

void ThemeStore::lightRow(int row, bool lit) {
    auto& layer = spin_->layers[static_cast<std::size_t>(row - 1)];
    auto& text = spin_->texts[static_cast<std::size_t>(row - 1)];
    if (lit) {
        layer->setFillColor(g().mainCo);
        layer->alpha = 0.5f;
        text->setFillColor(g().backCo);
    } else {
        layer->setFillColor(g().backCo);
        layer->alpha = 1.f;
        text->setFillColor(g().mainCo);
    }
    layer->setTag("lit", lit ? "1" : "0");
}

void ThemeStore::spinStep() {
    if (!spin_) return;
    Spin& s = *spin_;
    ++s.steps;
    for (int r = 1; r <= 3; ++r) lightRow(r, false);
    lightRow(s.row, true);
    if (s.steps == s.numloop) {
        s.prizeRow = s.row;
        // The prize is the player's the moment the spin stops: a kill before "CLOSE" keeps it.
        setBalance(balance() + store::prizeRows()[static_cast<std::size_t>(s.prizeRow - 1)].coins);
        // The credit and the end of the pending spin are one write.
        app().services().store().save({{rec::keys::themeTable, plat::Value(themeOptions_)},
                                        {store::kPendingSpinKey, plat::Value()}});
        updateCoins();
        s.blinkTimer = sched().every(100, [this] { spinBlink(); }, 4);
    }
    s.row = s.row % 3 + 1;
}

void ThemeStore::spinBlink() {
    if (!spin_) return;
    Spin& s = *spin_;
    lightRow(s.prizeRow, s.blinks % 2 == 0);
    ++s.blinks;
    if (s.blinks == 4) {
        s.buttonText->setText("CLOSE");
        s.button->setFillColor(g().mainCo);
        s.button->setStrokeColor(g().backCo);
        s.buttonText->setFillColor(g().backCo);
        s.state = Spin::State::Closable;
    }
}

void ThemeStore::closeSpin() {
    if (!spin_) return;
    spin_->stepTimer.cancel();
    spin_->blinkTimer.cancel();
    spin_->group->removeSelf();
    spin_.reset();
    updateCoins();
}

} // namespace quill
