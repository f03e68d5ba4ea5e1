// The store's Themes tab: 18 theme circles on three pages, and the detail page that buys,
// activates and deactivates a theme.
#include <cctype>
#include <cmath>

#include "platform/audio.h"
#include "records/records.h"
#include "scripts/store/catalogue.h"
#include "scripts/themeStore.h"

namespace quill {

using namespace menus;

void ThemeStore::createThemeSection() {
    eng::Group& v = view();
    const float W = L_.W, H = L_.H, x0 = L_.left, y0 = L_.top;
    // Every theme has its owned flag, saved at every build.
    for (int n = 1; n <= store::kThemeItems; ++n)
        if (!themeOptions_->has(rec::theme::ownedEntry(n)) || !themeOptions_->get(rec::theme::ownedEntry(n)).isBool())
            themeOptions_->set(rec::theme::ownedEntry(n), false);
    app().records().save(rec::keys::themeTable);

    const float s = L_.iPadClass ? 0.75f : 1.f;
    themeCategoryLabels_.clear();
    themeButtons_.clear();
    themeButtonLabels_.clear();
    for (int c = 1; c <= 6; ++c) {
        const int p = (c + 1) / 2;
        auto t = label(*pageGroup_, store::themeCategories()[c - 1], "GeosansLight", W / 11 * s,
                       x0 + W / 2 + (p - 1) * W, y0 + (c % 2 == 1 ? 2.f : 5.5f) * H / 11, kBlack);
        tag(t, "buttonText");
        setNightRole(t, NightRole::Text);
        themeCategoryLabels_.push_back(t);
    }
    for (int n = 1; n <= store::kThemeItems; ++n) {
        const store::ThemeItem& item = store::themeItem(n);
        const int p = (n + 5) / 6, k = (n - 1) % 3;
        const bool topRow = ((n - 1) % 6) < 3;
        auto c = eng::newCircle(*pageGroup_, x0 + W / 6 + k * W / 3 + (p - 1) * W, y0 + (topRow ? 3.5f : 7.f) * H / 11,
                                W / 7.5f);
        c->fillImage = std::string("images/") + item.picture + ".png";
        c->name = std::string("theme:") + item.name;
        c->setTag("num", std::to_string(n));
        onTapDo(c, [this, n] { fullScreenTheme(n); });
        themeButtons_.push_back(c);
        const float size = W / 17 * s;
        auto t = label(*pageGroup_, item.name, "GeosansLight", size, c->x, c->y + c->radius() + size * 0.75f, kBlack);
        tag(t, "buttonText");
        setNightRole(t, NightRole::Text);
        themeButtonLabels_.push_back(t);
    }
    // The page dots, which stay in place while the pages move.
    themePageDots_.clear();
    const float d = W / 60;
    for (int p = 0; p < 3; ++p) {
        auto dot = eng::newRect(v, x0 + W / 2 - d + 2 * p * d, y0 + 9 * H / 11, d, d);
        dot->name = "pageDot" + std::to_string(p + 1);
        themePageDots_.push_back(dot);
    }
    // The coin count and the pager over the three pages.
    makeCoinHeader();
    swipeSurface_ = background_;
    isOnTheme_ = true;
    currentPage_ = 1;
    numPage_ = 3;
    homePages();
    background_->onTouch([this](const eng::TouchEvent& ev) { return swipePages(ev); });
    // The theme colours of the tab.
    myObjects_ = {backButton_, background_, wordBanner_, coinText_};
    myObjects_.insert(myObjects_.end(), themeButtons_.begin(), themeButtons_.end());
    myObjects_.insert(myObjects_.end(), themeButtonLabels_.begin(), themeButtonLabels_.end());
    myObjects_.insert(myObjects_.end(), themeCategoryLabels_.begin(), themeCategoryLabels_.end());
    paintDots();
    app().setTheme(myObjects_);
    if (isPictureTheme(app().activeTheme())) background_->setFillColor(kWhite);
}

void ThemeStore::destroyThemeSec() {
    for (auto& c : themeButtons_) c->removeSelf();
    for (auto& t : themeButtonLabels_) t->removeSelf();
    for (auto& t : themeCategoryLabels_) t->removeSelf();
    for (auto& d : themePageDots_) d->removeSelf();
    themeButtons_.clear();
    themeButtonLabels_.clear();
    themeCategoryLabels_.clear();
    themePageDots_.clear();
    forgetCount(coinText_);
    if (coinButton_) coinButton_->removeSelf();
    if (coinText_) coinText_->removeSelf();
    coinButton_.reset();
    coinText_.reset();
    background_->onTouch({});
}

void ThemeStore::paintDots() {
    const bool themed = app().activeTheme() != 0;
    for (int p = 0; p < static_cast<int>(themePageDots_.size()); ++p) {
        const bool current = p + 1 == currentPage_;
        auto& dot = themePageDots_[static_cast<std::size_t>(p)];
        if (!themed) {
            dot->setFillColor(current ? kBlack : eng::Color{0.73f, 0.73f, 0.73f, 1});
        } else {
            dot->setFillColor(kWhite);
            dot->fill.a = current ? 1.f : 0.5f;
        }
    }
}

void ThemeStore::fullScreenTheme(int n) {
    const store::ThemeItem& item = store::themeItem(n);
    const float W = L_.W, H = L_.H, x0 = L_.left, y0 = L_.top;
    click();
    auto page = std::make_unique<ThemePage>();
    page->num = n;
    page->group = eng::newGroup(view());
    page->group->name = "themePage";
    eng::Group& pg = *page->group;

    dressDetailPage(pg, *page, "themePage");
    const float nameSize = W / 13 * (std::string(item.name) == "Thanksgiving" ? 0.85f : 1.f);
    page->name = label(pg, item.name, "GeosansLight", nameSize, page->banner->x, page->banner->y, kWhite);

    currentCoins_ = balance();

    label(pg, "Cost: " + std::to_string(item.price), "GeosansLight", W / 13, x0 + W / 2, y0 + 2 * H / 11, kWhite);
    label(pg, std::string("Song: ") + item.song, "GeosansLight", W / 13, x0 + W / 2, y0 + 2.5f * H / 11, kWhite);

    // The preview wears theme n; the page's own controls wear the active theme.
    auto preview = eng::newRect(pg, x0 + W / 2, y0 + H / 2, 0.9f * W, 0.4f * H);
    preview->name = "themePreview";
    const ThemeRow& row = themeRow(n);
    preview->setFillColor(row.background);
    preview->fillImage = themeBackground(n);
    if (isPictureTheme(n)) preview->setFillColor(kWhite);
    auto promo = scaledIcon(pg, L_, L_.icon("quilloraPromo"), preview->x, preview->y);
    promo->setFillColor(row.main);

    app().inHouseAd(view());

    const int active = app().activeTheme();
    page->type = active == n ? 3 : (rec::themeOwned(*themeOptions_, n) ? 2 : 1);
    page->button = eng::newRect(pg, x0 + W / 2, y0 + 9 * H / 11, 0.8f * W, H / 10.5f);
    page->button->name = "themeAction";
    tag(page->button, "buttons");
    static const char* const kLabels[4] = {"", "Buy Theme", "Activate", "DeActivate"};
    page->label = label(pg, kLabels[page->type], "GeosansLight", W / 11, page->button->x, page->button->y, kDayBackground);
    tag(page->label, "titleText");
    // At night the theme page's controls take the night colours (the pack page keeps its own).
    setNightRole(page->xCircle, NightRole::Background);
    for (eng::ObjPtr o : {eng::ObjPtr(page->banner), eng::ObjPtr(page->x), eng::ObjPtr(page->button)})
        setNightRole(o, NightRole::Accent);
    setNightRole(page->label, NightRole::Text);
    setNightRole(page->count, NightRole::Text);

    for (eng::ObjPtr o : {eng::ObjPtr(page->x), eng::ObjPtr(page->xCircle), eng::ObjPtr(page->label),
                          eng::ObjPtr(page->button), eng::ObjPtr(page->banner), eng::ObjPtr(page->count),
                          eng::ObjPtr(page->coin)})
        myObjects_.push_back(o);
    themePage_ = std::move(page);
    app().setTheme(myObjects_);
    if (isPictureTheme(active)) background_->setFillColor(kWhite);
    bButtonBacking_->setFillColor(backingCircleColor(active));
    switchChoice();
    switchChoice();
    nightMode();

    onTapDo(themePage_->button, [this] { activateListener(); });
    onTapDo(themePage_->x, [this] { closeFullScreenTheme(); });
}

void ThemeStore::activateListener() {
    if (!themePage_) return;
    ThemePage& p = *themePage_;
    const int n = p.num;
    const store::ThemeItem& item = store::themeItem(n);
    if (p.type == 1) {
        currentCoins_ = balance();
        if (currentCoins_ >= item.price) {
            currentCoins_ -= item.price;
            setBalance(currentCoins_);
            p.count->setText(std::to_string(currentCoins_));
            if (coinText_) coinText_->setText(std::to_string(currentCoins_));
            themeOptions_->set(rec::theme::ownedEntry(n), true);
            p.type = 2;
            p.label->setText("Activate");
        } else {
            insufficientFunds();
        }
    } else if (p.type == 2) {
        background_->fillImage = themeBackground(n);
        app().records().markAchievement(rec::ach::themeActivated);
        const int prevTheme = app().activeTheme();
        themeOptions_->set(rec::theme::active, n);
        p.type = 3;
        p.label->setText("DeActivate");
        // Themes that share a loop keep it playing; any other change starts the new loop afresh.
        if (prevTheme == 0 || themeMusic(prevTheme) != themeMusic(n)) {
            if (g().music) {
                g().music->stop();
                g().music->destroy();
            }
            app().newSong(themeMusic(n));
        }
        app().setTheme(myObjects_);
        if (isPictureTheme(n)) background_->setFillColor(kWhite);
        bButtonBacking_->setFillColor(backingCircleColor(n));
        switchChoice();
        switchChoice();
        nightMode();
    } else {
        if (g().music) {
            g().music->stop();
            g().music->destroy();
        }
        app().newSong(themeMusic(0));
        themeOptions_->set(rec::theme::active, 0);
        p.type = 2;
        p.label->setText("Activate");
        background_->fillImage = themeBackground(0);
        app().setTheme(myObjects_);
        bButtonBacking_->setFillColor(backingCircleColor(0));
        switchChoice();
        switchChoice();
        nightMode();
    }
    app().records().save(rec::keys::themeTable);
    click();
}

void ThemeStore::closeFullScreenTheme() {
    if (!themePage_) return;
    click();
    const int active = app().activeTheme();
    paintDots();
    app().setTheme(myObjects_);
    if (isPictureTheme(active)) background_->setFillColor(kWhite);
    bButtonBacking_->setFillColor(backingCircleColor(active));
    switchChoice();
    switchChoice();
    nightMode();
    g().isThemed = active != 0;
    if (myObjects_.size() >= 7) myObjects_.resize(myObjects_.size() - 7);
    forgetCount(themePage_->count);
    themePage_->group->removeSelf();
    themePage_.reset();
}

void ThemeStore::dressDetailPage(eng::Group& pg, PageHeader& page, const std::string& name) {
    const float W = L_.W, H = L_.H, x0 = L_.left, y0 = L_.top;
    auto backdrop = eng::newRect(pg, x0 + W / 2, y0 + H / 2, W, H);
    backdrop->setFillColor(0.15f, 0.15f, 0.15f);
    eng::blockTouches(backdrop);
    page.banner = eng::newRect(pg, wordBanner_->x, wordBanner_->y, W / 3, H / 13);
    page.banner->name = name + "Banner";
    tag(page.banner, "buttons");
    // The X and the coin count are named after the page: "closePackPage", "packPageCoins".
    page.x = scaledIcon(pg, L_, L_.icon("x"), backButton_->x, backButton_->y);
    page.x->name = "close" + std::string(1, char(std::toupper(static_cast<unsigned char>(name[0])))) + name.substr(1);
    tag(page.x, "buttons");
    page.xCircle = eng::newCircle(pg, page.x->x, page.x->y, 0.9f * page.x->height() * page.x->yScale / 2);
    tag(page.xCircle, "background");
    pg.moveToFront(page.x.get());
    page.coin = scaledIcon(pg, L_, L_.icon("coin"), x0 + 0.73f * W, wordBanner_->y);
    page.count = eng::newText(pg, {.text = std::to_string(balance()), .font = "GeosansLight", .size = W / 15});
    page.count->anchorX = 0;
    page.count->x = page.coin->x + page.coin->width() * page.coin->xScale / 2 + W / 60;
    page.count->y = wordBanner_->y;
    page.count->setFillColor(kWhite);
    page.count->name = name + "Coins";
    tag(page.count, "titleText");
    coinUpdaters_.push_back(page.count);
}

} // namespace quill
