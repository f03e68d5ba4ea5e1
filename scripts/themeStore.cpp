// The store's frame: load-time set-up, header, tab bar, pager, coin counts, night look and Back.
// The tabs, the COINS overlay and the prize spin are in scripts/store/.
#include "scripts/themeStore.h"

#include "platform/services.h"
#include "records/dayKey.h"
#include "menuEntry.h"
#include "records/records.h"
#include "scripts/menuKit/menuServices.h"

namespace quill {

using namespace menus;

void openCoinShop(App& app) {
    app.g.openStore = true;
    changeScene(app, scene::kThemeStore, eng::Effect::Fade);
}

ThemeStore::ThemeStore(App& app) : GameScene(app), desk_(app) {
    desk_.onCredit = [this] { updateCoins(); };
}

void ThemeStore::load() {
    ++visit_;
    L_ = computeLayout(app());
    notch_ = g().isNotched ? L_.H / 18 : 0;
    g().currentScreen = "mainMenu";
    // Taken once per visit: a visit across midnight keeps the day it started on.
    const eng::DateTime d = engine().clock().local();
    todayKey_ = rec::dayKey(d.year, d.month, d.day);
    rec::Records& r = app().records();
    themeOptions_ = r.read(rec::keys::themeTable);
    avatarOptions_ = r.read(rec::keys::avatarTable);
    currentCoins_ = balance();
    coinUpdaters_.clear();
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

int ThemeStore::balance() const {
    return themeOptions_ ? static_cast<int>(themeOptions_->num(rec::theme::coins, 0)) : 0;
}

void ThemeStore::setBalance(int coins) { themeOptions_->set(rec::theme::coins, coins); }

void ThemeStore::click() { playClick(app()); }

void ThemeStore::build(eng::Group& view) {
    const float W = L_.W, H = L_.H, x0 = L_.left, y0 = L_.top;
    const int theme = app().activeTheme();
    themePage_.reset();
    packPage_.reset();
    coins_.reset();
    spin_.reset();
    themeButtons_.clear();
    themeButtonLabels_.clear();
    themeCategoryLabels_.clear();
    themePageDots_.clear();
    packTiles_.clear();
    packLabels_.clear();
    avatarTitle_.reset();
    coinButton_.reset();
    coinText_.reset();

    // The frame with the store's narrower banner, all of it lowered on a notched screen.
    const MenuFrame frame =
        makeMenuFrame(view, app(), L_, {.bannerName = "wordBanner", .title = "Store", .bannerShape = kStoreBanner});
    for (const auto& o : frame.topRow()) o->y += notch_;
    background_ = frame.background;
    if (isPictureTheme(theme)) background_->setFillColor(kWhite);
    wordBanner_ = frame.banner.bar;
    logoText_ = frame.banner.title;
    // The title keeps its day colour at night.
    setNightRole(logoText_, NightRole::Day);
    backButton_ = frame.back.button;
    bButtonBacking_ = frame.back.backing;

    pageGroup_ = eng::newGroup(view);
    pageGroup_->name = "pageGroup";
    isOnTheme_ = true;
    swipeSurface_ = background_;

    createThemeSection();

    // The tab bar, in the colours setTheme has just set.
    const char* const names[2] = {"Themes", "Avatars"};
    for (int i = 0; i < 2; ++i) {
        tabRects_[i] = eng::newRect(view, x0 + W / 4 + i * W / 2, y0 + H - H / 12 - H / 40, W / 2, H / 20);
        tabRects_[i]->name = i == 0 ? "themesTab" : "avatarsTab";
        setNightRole(tabRects_[i], NightRole::Accent);
        tabTexts_[i] = label(view, names[i], "GeosansLight", W / 15, tabRects_[i]->x, tabRects_[i]->y, kWhite);
        onTapDo(tabRects_[i], [this, i] { realChoice(i + 1); });
    }
    themeIsActive_ = 0;
    app().setTheme(myObjects_);
    switchChoice();
    switchChoice();

    // The pages lie above everything so far; at night the veil lies above them.
    nightVeil_ = newNightVeil(view, L_.geometry, g().isNightMode);
    clampTimer_ = sched().onFrame([this](double) { checkScreen(); });
    app().inHouseAd(view);
    onTapDo(backButton_, [this] { goToOptions(); });
    view.moveToFront(pageGroup_.get());
    nightMode();

    // The video's hooks and the ways into the COINS overlay.
    myFirstObj_.reset();
    mySecondObj_.reset();
    g().mfunc = [this] { rewardSpinner(); };
    wireCoinTaps();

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

void ThemeStore::makeCoinHeader() {
    eng::Group& v = view();
    const float W = L_.W;
    coinButton_ = scaledIcon(v, L_, L_.icon("coin"), L_.left + 0.73f * W, wordBanner_->y);
    coinButton_->name = "coinButton";
    coinText_ = eng::newText(v, {.text = std::to_string(balance()), .font = "GeosansLight", .size = W / 15});
    coinText_->anchorX = 0;
    coinText_->x = coinButton_->x + coinButton_->width() * coinButton_->xScale / 2 + W / 60;
    coinText_->y = wordBanner_->y;
    coinText_->name = "coinText";
    tag(coinText_, "buttonText");
    setNightRole(coinText_, NightRole::Text);
    coinUpdaters_.push_back(coinText_);
    currentCoins_ = balance();
}

void ThemeStore::wireCoinTaps() {
    for (eng::ObjPtr o : {eng::ObjPtr(wordBanner_), eng::ObjPtr(coinButton_), eng::ObjPtr(coinText_)})
        if (o) o->onTap([this](const eng::TapEvent&) { return iapStore(); });
}

void ThemeStore::forgetCount(const std::shared_ptr<eng::Text>& t) {
    std::erase_if(coinUpdaters_, [&](const std::weak_ptr<eng::Text>& w) {
        auto s = w.lock();
        return !s || s == t;
    });
}

void ThemeStore::paintTabBar() {
    const eng::Color fill = g().isNightMode ? kNightAccent : g().mainCo;
    for (int i = 0; i < 2; ++i) {
        const bool selected = i == themeIsActive_;
        tabRects_[i]->setFillColor(fill);
        tabRects_[i]->alpha = selected ? 1.f : 0.5f;
        tabTexts_[i]->setFillColor(selected ? kWhite : eng::Color{0.8f, 0.8f, 0.8f, 1});
    }
}

void ThemeStore::switchChoice() {
    themeIsActive_ = 1 - themeIsActive_;
    paintTabBar();
}

void ThemeStore::realChoice(int target) {
    paintTabBar();
    if (themeIsActive_ == 0 && target != 1) {
        destroyThemeSec();
        createAvatarSection();
        themeIsActive_ = 1;
    } else if (themeIsActive_ == 1 && target != 2) {
        destroyAvatarSection();
        createThemeSection();
        themeIsActive_ = 0;
    }
    paintTabBar();
    wireCoinTaps();
    nightMode();
}

bool ThemeStore::swipePages(const eng::TouchEvent& ev) {
    if (ev.phase == eng::Phase::Began) {
        engine().setFocus(swipeSurface_);
        focused_ = true;
        startPos_ = prevPos_ = ev.x;
    } else if (focused_ && ev.phase == eng::Phase::Moved) {
        prevPos_ = ev.x;
    } else if (focused_ && (ev.phase == eng::Phase::Ended || ev.phase == eng::Phase::Cancelled)) {
        const float drag = ev.x - startPos_;
        if (drag > -10 && drag < 10) {
            // a tap, not a swipe
        } else if (drag < -100) {
            if (currentPage_ < numPage_) {
                ++currentPage_;
                moveToPage(true);
            }
        } else if (drag > 100) {
            if (currentPage_ > 1) {
                --currentPage_;
                moveToPage(true);
            }
        } else {
            moveToPage(false);
        }
        engine().setFocus(nullptr);
        focused_ = false;
    }
    if (!isOnTheme_) avatarActionText();
    return true;
}

void ThemeStore::moveToPage(bool pageChange) {
    sched().cancelTweensOf(pageGroup_.get());
    sched().tween(pageGroup_, {.x = -(currentPage_ - 1) * L_.W, .time = 400,
                               .ease = pageChange ? eng::Ease::OutExpo : eng::Ease::InExpo});
    if (isOnTheme_) paintDots();
    else if (packPage_) packPage_->controlText->setText(std::to_string(currentPage_) + "/" + std::to_string(numPage_));
}

void ThemeStore::homePages() {
    // Frames, not the clamp's millisecond, pace this engine: a new set of pages must not wait a
    // frame to stand on its first page.
    if (!pageGroup_) return;
    sched().cancelTweensOf(pageGroup_.get());
    pageGroup_->x = 0;
}

void ThemeStore::checkScreen() {
    const float far = -(numPage_ - 1) * L_.W;
    if (pageGroup_ && pageGroup_->x < far) pageGroup_->x = far;
}

void ThemeStore::updateCoins() {
    if (!isOnShow()) return;
    const std::string text = std::to_string(balance());
    for (const auto& w : coinUpdaters_)
        if (auto t = w.lock(); t && !t->isRemoved()) t->setText(text);
    if (coins_) {
        auto amount = myFirstObj_.lock();
        auto tagText = mySecondObj_.lock();
        if (amount && tagText && !amount->isRemoved()) {
            amount->setText("???");
            tagText->setText("Video Reward");
        }
    }
}

void ThemeStore::nightMode() {
    paintMenuNight(view(), *nightVeil_, g().isNightMode);
    if (g().isNightMode) nightVeil_->toFront();
}

void ThemeStore::goToOptions() {
    click();
    click();
    videoPoll_.cancel();
    clampTimer_.cancel();
    coinUpdaters_.clear();
    if (g().lastPage.empty()) g().lastPage = "playMenu";
    g().lastScreen = "themeStore";
    changeScene(app(), sceneOfPage(g().lastPage));
}

void ThemeStore::insufficientFunds() {
    const int visit = visit_;
    svc::alert(app(), "Insufficent Funds!", "You don't have enough coins to purchase this item!", {"Okay", "Get Coins"},
               [this, visit](int choice) {
                   if (choice == 2 && visit == visit_ && isOnShow()) iapStore();
               });
}

} // namespace quill
