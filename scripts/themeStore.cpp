// The store's frame: load-time set-up, header, tab bar, pager, coin counts, night look and Back.
// The tabs, the COINS overlay and the prize spin are in scripts/store/.
#include "scripts/themeStore.h"

#include "menuEntry.h"
#include "platform/kvStore.h"
#include "platform/services.h"
#include "records/dayKey.h"
#include "records/records.h"
#include "scripts/menuKit/menuServices.h"
#include "scripts/store/avatarsTab.h"
#include "scripts/store/coinShop.h"
#include "scripts/store/pager.h"
#include "scripts/store/prizeSpin.h"
#include "scripts/store/themesTab.h"

namespace quill {

using namespace menus;

struct ThemeStore::Visit {
    explicit Visit(plat::TablePtr themes) : purse(std::move(themes)) {}
    // Stops what would run on by itself (the clamp, the video poll, a spin) and the paging, when a
    // rebuild replaces this visit while its group is still on its way out.
    void stop() {
        clampTimer.cancel();
        if (shop) shop->stopVideoPoll();
        if (spin) spin->close();
        if (pager) pager->release();
    }

    store::Frame frame;
    store::Purse purse;
    std::unique_ptr<store::Pager> pager;
    std::shared_ptr<eng::Rect> tabRects[2];
    std::shared_ptr<eng::Text> tabTexts[2];
    int themeIsActive = 0;  // the selected tab: 0 Themes, 1 Avatars
    std::unique_ptr<store::Tab> tab;
    std::unique_ptr<store::CoinShop> shop;
    std::unique_ptr<store::PrizeSpin> spin;
    eng::Handle clampTimer;
};

void openCoinShop(App& app) {
    app.g.openStore = true;
    changeScene(app, scene::kThemeStore, eng::Effect::Fade);
}

ThemeStore::ThemeStore(App& app) : GameScene(app), desk_(app) {
    desk_.onCredit = [this] { updateCoins(); };
}

ThemeStore::~ThemeStore() = default;

void ThemeStore::load() {
    ++entry_;
    L_ = computeLayout(app());
    notch_ = g().isNotched ? L_.H / 18 : 0;
    g().currentScreen = "mainMenu";
    // Taken once per visit: a visit across midnight keeps the day it started on.
    const eng::DateTime d = engine().clock().local();
    todayKey_ = rec::dayKey(d.year, d.month, d.day);
    rec::Records& r = app().records();
    themeOptions_ = r.read(rec::keys::themeTable);
    avatarOptions_ = r.read(rec::keys::avatarTable);
    g().rSeed = 0;
    g().universalPause = false;
    achs_ = r.achTable(rec::ach::menuCreatedLength);
    desk_.start();
    app().services().audio().loadSound(kClickSound);
    readSettingsFlags(app());
    if (!g().isMusicOn && g().music) g().music->stop();
    g().testAmazon = svc::targetStore(app()) == "amazon";
    if (g().testAmazon) svc::startGameCircle(app());
    resetMatch(g());
    g().myDate = {};
}

void ThemeStore::left() {
    visit_.reset();
    previous_.reset();
}

int ThemeStore::currentPage() const { return visit_ ? visit_->pager->current() : 1; }
int ThemeStore::selectedTab() const { return visit_ ? visit_->themeIsActive : 0; }
int ThemeStore::numPage() const { return visit_ ? visit_->pager->count() : 1; }
bool ThemeStore::isCoinsOpen() const { return visit_ && visit_->shop->isOpen(); }
bool ThemeStore::isSpinOpen() const { return visit_ && visit_->spin && visit_->spin->isOpen(); }

void ThemeStore::build(eng::Group& view) {
    const float W = L_.W, H = L_.H, x0 = L_.left, y0 = L_.top;
    const int active = app().activeTheme();
    // A rebuild: the last visit stays until its group is gone, but runs nothing more.
    if (visit_) visit_->stop();
    previous_ = std::move(visit_);
    visit_ = std::make_unique<Visit>(themeOptions_);
    Visit& v = *visit_;

    // The frame with the store's narrower banner, all of it lowered on a notched screen.
    const MenuFrame frame =
        makeMenuFrame(view, app(), L_, {.bannerName = "wordBanner", .title = "Store", .bannerShape = kStoreBanner});
    for (const auto& o : frame.topRow()) o->y += notch_;
    v.frame = {.background = frame.background, .banner = frame.banner.bar, .back = frame.back.button,
               .backing = frame.back.backing};
    if (isPictureTheme(active)) v.frame.background->setFillColor(kWhite);
    // The title keeps its day colour at night.
    setNightRole(frame.banner.title, NightRole::Day);

    auto pages = eng::newGroup(view);
    pages->name = "pageGroup";
    v.pager = std::make_unique<store::Pager>(engine(), sched(), pages, W);
    openThemes();

    // The tab bar, in the colours the theme has just set.
    const char* const names[2] = {"Themes", "Avatars"};
    for (int i = 0; i < 2; ++i) {
        v.tabRects[i] = eng::newRect(view, x0 + W / 4 + i * W / 2, y0 + H - H / 12 - H / 40, W / 2, H / 20);
        v.tabRects[i]->name = i == 0 ? "themesTab" : "avatarsTab";
        setNightRole(v.tabRects[i], NightRole::Accent);
        v.tabTexts[i] = label(view, names[i], "GeosansLight", W / 15, v.tabRects[i]->x, v.tabRects[i]->y, kWhite);
        onTapDo(v.tabRects[i], [this, i] { realChoice(i + 1); });
    }
    v.themeIsActive = 0;
    theme();
    paintTabBar();

    // The pages lie above everything so far; at night the veil lies above them.
    v.frame.veil = newNightVeil(view, L_.geometry, g().isNightMode);
    v.shop = std::make_unique<store::CoinShop>(app(), L_, notch_, view, sched(), v.frame.veil, desk_, todayKey_);
    v.clampTimer = sched().onFrame([this](double) {
        if (visit_) visit_->pager->clamp();
    });
    app().inHouseAd(view);
    onTapDo(v.frame.back, [this] { goToOptions(); });
    view.moveToFront(pages.get());
    nightMode();

    // The video's hook, and the banner's way into the COINS overlay (the tabs' coin counts have their own).
    g().mfunc = [this] { rewardSpinner(); };
    onTapDo(v.frame.banner, [this] { iapStore(); });

    // The ways in that open the Avatars tab or the COINS overlay at once.
    if (g().changeAvi) {
        realChoice(2);
        g().changeAvi = false;
    }
    if (g().openStore) {
        iapStore();
        g().openStore = false;
        g().lastPage = "challengeRuns.challengesMenu";
    }
    // A video paid for a spin that never stopped (the app was closed): the spin comes back.
    const plat::Value pending = app().services().store().get(store::kPendingSpinKey);
    if (pending.isNumber() && pending.asNumber() >= 15 && pending.asNumber() <= 25)
        rewardSpinner(static_cast<int>(pending.asNumber()));
}

store::TabKit ThemeStore::kit() {
    Visit& v = *visit_;
    return {.app = app(), .L = L_, .notch = notch_, .view = view(), .frame = v.frame, .pager = *v.pager,
            .purse = v.purse, .avatars = avatarOptions_, .host = *this};
}

void ThemeStore::openThemes() {
    visit_->tab = std::make_unique<store::ThemesTab>(kit());
    theme();
}

void ThemeStore::openAvatars() {
    visit_->tab = std::make_unique<store::AvatarsTab>(kit());
    theme();
}

store::CoinHeader ThemeStore::makeCoinHeader() {
    Visit& v = *visit_;
    eng::Group& view = this->view();
    const float W = L_.W;
    store::CoinHeader h;
    h.icon = scaledIcon(view, L_, L_.icon("coin"), L_.left + 0.73f * W, v.frame.banner->y);
    h.icon->name = "coinButton";
    h.count = eng::newText(view, {.text = std::to_string(v.purse.balance()), .font = "GeosansLight", .size = W / 15});
    h.count->anchorX = 0;
    h.count->x = h.icon->x + h.icon->width() * h.icon->xScale / 2 + W / 60;
    h.count->y = v.frame.banner->y;
    h.count->name = "coinText";
    tag(h.count, "buttonText");
    setNightRole(h.count, NightRole::Text);
    v.purse.show(h.count);
    for (eng::ObjPtr o : {eng::ObjPtr(h.icon), eng::ObjPtr(h.count)}) onTapDo(o, [this] { iapStore(); });
    return h;
}

void ThemeStore::theme() {
    Visit& v = *visit_;
    std::vector<eng::ObjPtr> objects = {v.frame.back, v.frame.background, v.frame.banner};
    if (v.tab) v.tab->addThemed(objects);
    app().setTheme(objects);
    if (isPictureTheme(app().activeTheme())) v.frame.background->setFillColor(kWhite);
}

void ThemeStore::repaint() {
    theme();
    visit_->frame.backing->setFillColor(backingCircleColor(app().activeTheme()));
    paintTabBar();
    nightMode();
}

void ThemeStore::paintTabBar() {
    Visit& v = *visit_;
    const eng::Color fill = g().isNightMode ? kNightAccent : g().mainCo;
    for (int i = 0; i < 2; ++i) {
        const bool selected = i == v.themeIsActive;
        v.tabRects[i]->setFillColor(fill);
        v.tabRects[i]->alpha = selected ? 1.f : 0.5f;
        v.tabTexts[i]->setFillColor(selected ? kWhite : eng::Color{0.8f, 0.8f, 0.8f, 1});
    }
}

void ThemeStore::realChoice(int target) {
    Visit& v = *visit_;
    paintTabBar();
    if (v.themeIsActive == 0 && target != 1) {
        v.tab->remove();
        openAvatars();
        v.themeIsActive = 1;
    } else if (v.themeIsActive == 1 && target != 2) {
        v.tab->remove();
        openThemes();
        v.themeIsActive = 0;
    }
    paintTabBar();
    nightMode();
}

void ThemeStore::updateCoins() {
    if (!isOnShow() || !visit_) return;
    visit_->purse.refresh();
    visit_->shop->afterCredit();
}

void ThemeStore::nightMode() {
    eng::Rect& veil = *visit_->frame.veil;
    paintMenuNight(view(), veil, g().isNightMode);
    if (g().isNightMode) veil.toFront();
}

void ThemeStore::goToOptions() {
    playClick(app());
    playClick(app());
    Visit& v = *visit_;
    v.shop->stopVideoPoll();
    v.clampTimer.cancel();
    // A credit from now on changes no count of this visit.
    v.purse.forgetAll();
    if (g().lastPage.empty()) g().lastPage = "playMenu";
    g().lastScreen = "themeStore";
    changeScene(app(), sceneOfPage(g().lastPage));
}

void ThemeStore::iapStore() {
    if (!visit_ || visit_->shop->isOpen()) return;
    visit_->shop->iapStore();
    g().gFunc = [this] { grayOut(); };
}

void ThemeStore::grayOut() {
    if (!isOnShow() || !visit_) return;
    visit_->shop->grayOut();
}

void ThemeStore::shortOfCoins() {
    const int entry = entry_;
    svc::alert(app(), "Insufficent Funds!", "You don't have enough coins to purchase this item!", {"Okay", "Get Coins"},
               [this, entry](int choice) {
                   if (choice == 2 && entry == entry_ && isOnShow()) iapStore();
               });
}

void ThemeStore::rewardSpinner(int resumed) {
    if (!isOnShow() || !visit_) {
        // Paid while another screen is shown: the spin waits for the next visit.
        app().services().store().save(store::kPendingSpinKey, plat::Value(static_cast<int>(svc::randomInt(app(), 15, 25))));
        return;
    }
    Visit& v = *visit_;
    if (v.spin && v.spin->isOpen()) {
        v.spin->close();
        updateCoins();
    }
    v.spin = std::make_unique<store::PrizeSpin>(app(), L_, view(), sched(), v.purse, [this] { updateCoins(); },
                                                resumed);
}

} // namespace quill
