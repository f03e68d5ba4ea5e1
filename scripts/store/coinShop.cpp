#include "scripts/store/coinShop.h"

#include "platform/ads.h"
#include "platform/services.h"
#include "records/dayKey.h"
#include "records/records.h"
#include "scripts/menuKit/menuServices.h"

namespace quill::store {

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

CoinShop::CoinShop(App& app, const Layout& L, float notch, eng::Group& view, eng::Scheduler& sched,
                   std::shared_ptr<eng::Rect> veil, PurchaseDesk& desk, std::string todayKey)
    : app_(app), L_(L), notch_(notch), view_(view), veil_(std::move(veil)), desk_(desk),
      todayKey_(std::move(todayKey)), polls_(sched) {}

void CoinShop::iapStore() {
    if (ov_) return;
    const float W = L_.W, H = L_.H, x0 = L_.left, y0 = L_.top;
    const Globals& g = app_.g;
    // The free row compares the day of the last prize with today's.
    app_.records().ensureRewardGot();
    retReward_ = app_.records().rewardGot();

    ov_ = std::make_unique<Overlay>();
    Overlay& ov = *ov_;
    ov.group = eng::newGroup(view_);
    ov.group->name = "coinsOverlay";
    eng::Group& og = *ov.group;
    // A backdrop that takes every touch, so the header, the tabs and the pager beneath stay still.
    auto backdrop = eng::newRect(og, x0 + W / 2, y0 + H / 2, W, H);
    backdrop->setFillColor(g.backCo);
    setNightRole(backdrop, NightRole::Background);
    eng::blockTouches(backdrop);
    // The close X at the top left and the "COINS" banner, lowered on a notched screen.
    const float bannerY = y0 + H / 26;
    auto close = scaledIcon(og, L_, L_.icon("x"), x0 + W / 8, 0);
    close->y = y0 + H / 100 + close->height() * close->yScale / 2 + notch_;
    close->setFillColor(g.mainCo);
    close->name = "closeCoins";
    setNightRole(close, NightRole::Accent);
    close->onTap([this](const eng::TapEvent&) {
        closeIAP();
        return true;
    });
    auto banner = eng::newRect(og, x0 + W / 2, bannerY + notch_, W / 3, H / 13);
    banner->setFillColor(g.mainCo);
    setNightRole(banner, NightRole::Accent);
    label(og, "COINS", "GeosansLight", W / 11, banner->x, banner->y, kDayBackground);

    // The four packs and the free video row, each with its amount, price, picture and tag.
    const float rowW = 0.9f * W, rowH = H / 9;
    for (int i = 1; i <= 5; ++i) {
        const PackRow& r = kRows[i - 1];
        const float y = bannerY + H / 10 + i * H / 9 + (i - 1) * H / 50;
        auto row = eng::newRoundedRect(og, x0 + W / 2, y, rowW, rowH, W / 50);
        row->setFillColor(kWhite);
        row->setStrokeColor(g.mainCo);
        row->strokeWidth = H / 150;
        row->name = "coinRow" + std::to_string(i);
        setNightStrokeRole(row, NightRole::Accent);
        ov.rows.push_back(row);
        auto amount = label(og, r.amount, "GeosansLight", W / 13, x0 + 5 * W / 16, y, kBlack);
        auto price = label(og, r.price, "Varela Round", W / 11, x0 + 3 * W / 4, y, kBlack);
        ov.amounts.push_back(amount);
        ov.prices.push_back(price);
        const float side = r.bigPicture ? H / 14 : H / 18;
        eng::newImage(og, r.picture, x0 + W / 8 + (g.isNotched ? side / 8 : 0), y, side, side);
        if (*r.tag) {
            auto t = label(og, r.tag, "Valera Round", W / 30, x0 + W / 2, 0, g.mainCo);
            t->y = y + rowH / 2 - t->height();
            setNightRole(t, NightRole::Accent);
            ov.tags.push_back(t);
        }
        row->onTap([this, i](const eng::TapEvent&) {
            buyItem(i);
            return true;
        });
    }
    if (isRedeemed()) redeemedLook();
    // The best-value badge on row 4 and the most-popular one on row 2, their tinted halves in the
    // theme's colour.
    const float badge = H / 16.4f;
    for (int i : {4, 2}) {
        const auto& row = ov.rows[static_cast<std::size_t>(i - 1)];
        const float bx = row->x + rowW / 2 - badge / 4, by = row->y - rowH / 2 + badge / 4;
        const std::string stem = i == 4 ? "best-value" : "most-pop";
        eng::newImage(og, "images/" + stem + "-shape.png", bx, by, badge, badge);
        auto tint = eng::newImage(og, "images/" + stem + "-co.png", bx, by, badge, badge);
        tint->setFillColor(g.mainCo);
        tint->name = stem + "Badge";
        setNightRole(tint, NightRole::Accent);
    }
    // At night the veil lies over the overlay too, and its theme colours give way to the night's.
    veil_->toFront();
    if (g.isNightMode) paintNight(og);
}

bool CoinShop::isRedeemed() const {
    // The visit's own day, and today's: a visit that runs past midnight cannot take a second prize.
    const eng::DateTime d = app_.engine().clock().local();
    return retReward_ == todayKey_ || retReward_ == rec::dayKey(d.year, d.month, d.day);
}

void CoinShop::redeemedLook() {
    if (!ov_) return;
    Overlay& ov = *ov_;
    ov.tags[3]->setText("Check Again Tomorrow!");
    ov.tags[3]->setFillColor(eng::Color{0.6f, 0.6f, 0.6f, 1});
    auto& price = ov.prices[4];
    price->setText("Redeemed");
    price->setFontSize(0.65f * L_.W / 11);
    price->setFillColor(kWhite);
    ov.amounts[4]->setFillColor(kWhite);
    ov.rows[4]->setFillColor(0.8f, 0.8f, 0.8f);
    ov.rows[4]->setStrokeColor(eng::Color{0.6f, 0.6f, 0.6f, 1});
}

void CoinShop::grayOut() {
    retReward_ = app_.records().rewardGot();
    if (!ov_) return;
    redeemedLook();
    // The greyed row keeps the night's outline and tag.
    if (app_.g.isNightMode) paintNight(*ov_->group);
}

void CoinShop::afterCredit() {
    if (!ov_) return;
    auto amount = myFirstObj_.lock();
    auto tagText = mySecondObj_.lock();
    if (amount && tagText && !amount->isRemoved()) {
        amount->setText("???");
        tagText->setText("Video Reward");
    }
}

void CoinShop::buyItem(int row) {
    if (!ov_) return;
    myFirstObj_ = ov_->amounts[4];
    mySecondObj_ = ov_->tags[3];
    plat::Ads& ads = app_.services().ads();
    const std::string unit = app_.services().config().adUnits(L_.profile.swizz).rewardedVideo;
    if (!ads.isLoaded(kVideo)) ads.load(kVideo, unit);
    if (row >= 1 && row <= 4) {
        desk_.buy(row);
        return;
    }
    if (isRedeemed()) {
        svc::alert(app_, "Already Redeemed!", "Check back tomorrow to redeem another prize!", {"Okay"});
        return;
    }
    ov_->amounts[4]->setText("Loading.");
    ov_->tags[3]->setText("Please Wait");
    videoPoll_.cancel();  // one poll at a time
    videoPoll_ = polls_.every(100, [this] { checkIfLoaded(); });
}

void CoinShop::checkIfLoaded() {
    plat::Ads& ads = app_.services().ads();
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

void CoinShop::closeIAP() {
    if (!ov_) return;
    ov_->group->removeSelf();
    ov_.reset();
}

} // namespace quill::store
