/*
 * Shows a coin gain over the scene and counts it into the balance. show() lays the cover, has
 * parts() build the panel and starts a timed count; countStep() moves one coin per tick until
 * finish() writes the balance held in the live theme table and reveals Okay, whose tap runs
 * close(). The caller must have credited the coins to that table before the count ends, or the
 * last number shown will lack them.
 */
#include "round/coinBanner.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "records/records.h"

namespace qround {

namespace {
// Balances are doubles, and std::to_string on a double prints six decimals: 120.0 must read "120",
// not "120.000000".
std::string whole(double v) { return std::to_string(static_cast<long long>(std::llround(v))); }
} // namespace

// Keeps references only, so the scene, the layout and the theme table must outlive the banner.
CoinBanner::CoinBanner(quill::GameScene& scene, const ScreenLayout& layout, plat::Table& themeTable)
    : scene_(scene), layout_(layout), themeTable_(themeTable) {}

CoinBanner::~CoinBanner() = default;

void CoinBanner::show(int coins, double oldTotal) {
    coins_ = coins < 0 ? 0 : coins;
    left_ = coins_;
    oldTotal_ = oldTotal;
    auto& view = scene_.view();
    const auto& geo = layout_.geometry;
    const float W = float(geo.screenWidth), H = float(geo.screenHeight);
    const float cx = float(geo.centerX), cy = float(geo.centerY);

    cover_ = eng::newRect(view, cx, cy, W, H);
    cover_->setFillColor(0, 0, 0, 1);
    cover_->alpha = 0.95f;
    cover_->name = "coinCover";
    cover_->onTouch([](const eng::TouchEvent&) { return true; });
    cover_->onTap([](const eng::TapEvent&) { return true; });

    parts(view, oldTotal);
    okay_->onTap([this](const eng::TapEvent&) { close(); return true; });

    count_.bind(scene_.sched());
    // The extra repeat serves a gain of 0: one step must still run to reach finish(), or Okay
    // would stay invisible. With 5 coins the fifth step finishes and cancels the sixth.
    count_.after(500, [this] { count_.every(100, [this] { countStep(); }, coins_ + 1); });
}

// Leaves cover_ untouched and starts no count, so preparing alone does not make isOpen() true. A
// later show() puts its own parts into the same members.
void CoinBanner::prepareParts(eng::Group& into, int coins) {
    coins_ = coins < 0 ? 0 : coins;
    parts(into, themeTable_.num(rec::theme::coins, 0));
}

// The panel and all on it, listening to nothing yet.
void CoinBanner::parts(eng::Group& view, double oldTotal) {
    auto& g = scene_.g();
    const auto& geo = layout_.geometry;
    const float W = float(geo.screenWidth), H = float(geo.screenHeight);
    const float cx = float(geo.centerX), cy = float(geo.centerY);
    const float side = W / 1.5f;
    panel_ = eng::newRoundedRect(view, cx, cy - 1.5f * H / 11, side, side, H / 25);
    panel_->setFillColor(g.backCo);
    panel_->setStrokeColor(g.mainCo);
    panel_->strokeWidth = H / 75;

    circle_ = eng::newCircle(view, cx, panel_->y - side / 4, 0.12f * W);
    circle_->setFillColor(g.mainCo);

    // The avatar is placed from circle_ and the coin from panel_, so both shapes must exist before
    // these calls.
    showAvatar(view);
    showBalance(view, oldTotal);

    gain_ = eng::newText(view, {.text = std::string("+").append(std::to_string(coins_)), .font = "Valera Round",
                                .size = W / 18, .x = cx, .y = panel_->y + side / 2.5f});
    gain_->setFillColor(g.mainCo);
    gain_->setTag("themeType", "titleText");
    gain_->name = "coinGain";

    okay_ = eng::newText(view, {.text = "Okay", .font = "Valera Round", .size = W / 15, .x = cx, .y = 0});
    // The offset uses the text's own height, known only once it is made; it puts Okay just below
    // the panel's lower edge.
    okay_->y = panel_->y + side / 2 + okay_->height();
    okay_->setFillColor(1, 1, 1);
    okay_->alpha = 0;
}

// The player's avatar in the circle; the girls' pictures sit a little smaller and higher.
void CoinBanner::showAvatar(eng::Group& view) {
    const float W = float(layout_.geometry.screenWidth);
    // read() creates and saves the record when it is absent; "default" covers a null table or an
    // entry that is not text.
    auto avatars = scene_.app().records().read(rec::keys::avatarTable);
    const std::string name = avatars ? avatars->str(rec::avatar::active, "default") : "default";
    float edge = 0.21f * W;
    float ay = circle_->y;
    if (name.find("girl") != std::string::npos) {
        edge *= 0.95f;
        ay -= circle_->height() / 10;
    }
    avatar_ = eng::newImage(view, "images/Avatars/" + name + ".png", float(layout_.geometry.centerX), ay, edge, edge);
}

// The coin with the balance beside it, counted up from `oldTotal`.
void CoinBanner::showBalance(eng::Group& view, double oldTotal) {
    const auto& geo = layout_.geometry;
    const float W = float(geo.screenWidth), H = float(geo.screenHeight);
    const std::string coinPath = iconPath(layout_.profile, "coin");
    const eng::Point size = scene_.engine().imageSize(coinPath);
    coin_ = eng::newImage(view, coinPath, 0, 0);
    coin_->xScale = coin_->yScale = float(layout_.ratios.scale);
    coin_->x = float(geo.centerX) - size.x * float(H / layout_.profile.wizzy);
    coin_->y = panel_->y + size.y * float(W / layout_.profile.hizzy);

    balance_ = eng::newText(view, {.text = whole(oldTotal), .font = "Valera Round", .size = W / 15, .x = 0, .y = coin_->y});
    balance_->setFillColor(scene_.g().mainCo);
    balance_->setTag("themeType", "titleText");
    balance_->name = "coinBalance";
    const bool small = themeTable_.num(rec::theme::coins, 0) < 100;
    // The text is still centred on x here. With the coin at 100 and a text 30 wide, a balance
    // below 100 is centred at 145, so its left edge is 130; otherwise 130 and 115.
    balance_->x = coin_->x + balance_->width() * (small ? 1.5f : 1.f);
    // The count gains digits as it runs and swells at its end: held by its left edge, clear of the
    // coin, it grows to the right instead of over the coin.
    const float coinRight = coin_->x + size.x * coin_->xScale / 2;
    const float left = std::max(balance_->x - balance_->width() / 2, coinRight + W / 100);
    balance_->anchorX = 0;
    balance_->x = left;
}

void CoinBanner::countStep() {
    if (!balance_) return;
    bool final = false;
    if (left_ > 0) {
        // The balance counts coins moved before this step, the gain those left after it: 5 coins
        // on 120 read 120 and +4 first, then 121 and +3.
        balance_->setText(whole(oldTotal_ + (coins_ - left_)));
        gain_->setText(std::string("+").append(std::to_string(left_ - 1)));
        --left_;
    } else {
        gain_->setText("+0");
        final = true;
    }
    if (left_ == 0 || final) finish();
}

void CoinBanner::finish() {
    // A gain above 0 gets here with one repeat still due, which must not run.
    count_.cancelAll();
    balance_->setText(whole(themeTable_.num(rec::theme::coins, 0)));
    okay_->alpha = 0.7f;
    gain_->alpha = 0;
    scene_.sched().tween(balance_, {.xScale = 1.25f, .yScale = 1.25f, .time = 500});
}

void CoinBanner::close() {
    count_.cancelAll();
    // Parts already gone are skipped, so a second call does no harm. Clearing cover_ turns
    // isOpen() false, and clearing balance_ makes countStep() return at once.
    for (eng::ObjPtr o : {eng::ObjPtr(cover_), eng::ObjPtr(panel_), eng::ObjPtr(circle_), eng::ObjPtr(avatar_),
                          eng::ObjPtr(coin_), eng::ObjPtr(balance_), eng::ObjPtr(gain_), eng::ObjPtr(okay_)})
        if (o) o->removeSelf();
    cover_.reset();
    panel_.reset();
    circle_.reset();
    avatar_.reset();
    coin_.reset();
    balance_.reset();
    gain_.reset();
    okay_.reset();
}

} // namespace qround
