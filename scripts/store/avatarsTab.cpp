// The store's Avatars tab: six packs at 75 coins, and the pack page whose members are swiped one
// per page and chosen as the player's avatar.
#include <algorithm>

#include "records/records.h"
#include "scripts/menuKit/menuServices.h"
#include "scripts/store/catalogue.h"
#include "scripts/themeStore.h"

namespace quill {

using namespace menus;

void ThemeStore::createAvatarSection() {
    eng::Group& v = view();
    const float W = L_.W, H = L_.H, x0 = L_.left, y0 = L_.top;
    makeCoinHeader();
    avatarTitle_ = label(v, "Avatars!", "GeosansLight", W / 8, x0 + W / 2,
                         y0 + 1.75f * H / 11 + (g().isNotched ? H / 25 : 0), kBlack);
    tag(avatarTitle_, "buttonText");
    setNightRole(avatarTitle_, NightRole::Text);
    packTiles_.clear();
    packLabels_.clear();
    const float side = 0.32f * W;
    for (int p = 1; p <= store::kPackCount; ++p) {
        const store::AvatarPack& pack = store::avatarPacks()[static_cast<std::size_t>(p - 1)];
        const int col = (p - 1) % 3;
        const float x = x0 + W / 6 + col * W / 3;
        const float y = y0 + (p <= 3 ? 3.5f : 7.f) * H / 11;
        const auto pick = svc::randomInt(app(), 1, static_cast<long long>(pack.members.size()));
        auto tile = eng::newImage(v, store::avatarPicture(pack.members[static_cast<std::size_t>(pick - 1)]), x, y, side, side);
        tile->name = std::string("pack:") + pack.tabLabel;
        tile->setTag("num", std::to_string(p));
        onTapDo(tile, [this, p] { fullscreenAvatar(p); });
        packTiles_.push_back(tile);
        const float size = W / 17;
        auto t = label(v, pack.tabLabel, "GeosansLight", size, x, y + side / 2 + size * 0.75f, kBlack);
        tag(t, "buttonText");
        setNightRole(t, NightRole::Text);
        packLabels_.push_back(t);
    }
    currentPage_ = 1;
    numPage_ = 1;
    homePages();
    myObjects_ = {backButton_, background_, wordBanner_, coinText_, avatarTitle_};
    myObjects_.insert(myObjects_.end(), packLabels_.begin(), packLabels_.end());
    app().setTheme(myObjects_);
    if (isPictureTheme(app().activeTheme())) background_->setFillColor(kWhite);
}

void ThemeStore::destroyAvatarSection() {
    for (auto& t : packTiles_) t->removeSelf();
    for (auto& t : packLabels_) t->removeSelf();
    packTiles_.clear();
    packLabels_.clear();
    if (avatarTitle_) avatarTitle_->removeSelf();
    avatarTitle_.reset();
    forgetCount(coinText_);
    if (coinButton_) coinButton_->removeSelf();
    if (coinText_) coinText_->removeSelf();
    coinButton_.reset();
    coinText_.reset();
}

void ThemeStore::fullscreenAvatar(int p) {
    const store::AvatarPack& pack = store::avatarPacks()[static_cast<std::size_t>(p - 1)];
    const float W = L_.W, H = L_.H, x0 = L_.left, y0 = L_.top;
    click();
    currentCoins_ = balance();
    auto page = std::make_unique<PackPage>();
    page->myChosen = p;
    page->group = eng::newGroup(view());
    page->group->name = "packPage";
    eng::Group& pg = *page->group;

    dressDetailPage(pg, *page, "packPage");
    label(pg, pack.pageTitle, "GeosansLight", W / 13, page->banner->x, page->banner->y, kWhite);
    label(pg, "Cost: " + std::to_string(store::kPackPrice), "GeosansLight", W / 13, x0 + W / 2,
          y0 + 2 * H / 11 + notch_, kWhite);

    const float rectH = 0.4f * H;
    page->preview = eng::newRect(pg, x0 + W / 2, y0 + H / 2, 0.9f * W, rectH);
    page->preview->name = "packPreview";
    page->preview->setFillColor(g().backCo);

    const int count = static_cast<int>(pack.members.size());
    for (int i = 0; i < count; ++i) {
        auto photo = eng::newImage(*pageGroup_, store::avatarPicture(pack.members[static_cast<std::size_t>(i)]),
                                   x0 + W / 2 + i * W, page->preview->y - rectH / 20, W / 2, W / 2);
        photo->name = "member:" + pack.members[static_cast<std::size_t>(i)];
        page->photos.push_back(photo);
    }
    view().moveToFront(pageGroup_.get());
    currentPage_ = 1;
    numPage_ = count;
    homePages();
    swipeSurface_ = page->preview;
    page->preview->onTouch([this](const eng::TouchEvent& ev) { return swipePages(ev); });
    isOnTheme_ = false;

    const float textSize = W / 15 * (L_.iPadClass ? 0.75f : 1.f);
    page->controlText = label(pg, "1/" + std::to_string(count), "GeosansLight", textSize, x0 + W / 2,
                              page->preview->y + 0.425f * rectH, kBlack);
    page->controlText->name = "packPageCounter";
    tag(page->controlText, "buttonText");
    page->button = eng::newRect(pg, x0 + W / 2, y0 + 9 * H / 11, 0.8f * W, H / 10.5f);
    page->button->name = "packAction";
    tag(page->button, "buttons");
    page->aText = label(pg, "", "GeosansLight", W / 11, page->button->x, page->button->y, kDayBackground);
    tag(page->aText, "titleText");
    onTapDo(page->button, [this] { activateAvatar(); });
    onTapDo(page->x, [this] { closeFullScreenAvatar(); });
    app().inHouseAd(view());

    for (eng::ObjPtr o : {eng::ObjPtr(page->banner), eng::ObjPtr(page->x), eng::ObjPtr(page->button),
                          eng::ObjPtr(page->xCircle), eng::ObjPtr(page->controlText), eng::ObjPtr(page->count),
                          eng::ObjPtr(page->aText), eng::ObjPtr(page->coin)})
        myObjects_.push_back(o);
    packPage_ = std::move(page);
    avatarActionText();
    app().setTheme(myObjects_);
    if (isPictureTheme(app().activeTheme())) background_->setFillColor(kWhite);
    // The page keeps its theme colours at night; only the veil darkens it.
    if (g().isNightMode) nightMode();
    else nightVeil_->toFront();
}

void ThemeStore::avatarActionText() {
    if (!packPage_) return;
    const int p = packPage_->myChosen;
    const auto& members = store::avatarPacks()[static_cast<std::size_t>(p - 1)].members;
    const std::size_t i = static_cast<std::size_t>(std::clamp(currentPage_, 1, static_cast<int>(members.size())) - 1);
    std::string text = "Buy Pack";
    if (rec::packOwned(*avatarOptions_, p))
        text = avatarOptions_->str(rec::avatar::active, "default") == members[i] ? "DeActivate" : "Activate";
    packPage_->aText->setText(text);
}

void ThemeStore::activateAvatar() {
    if (!packPage_) return;
    const int p = packPage_->myChosen;
    const auto& members = store::avatarPacks()[static_cast<std::size_t>(p - 1)].members;
    const std::string state = packPage_->aText->text();
    if (state == "Buy Pack") {
        currentCoins_ = balance();
        if (currentCoins_ >= store::kPackPrice) {
            currentCoins_ -= store::kPackPrice;
            setBalance(currentCoins_);
            packPage_->count->setText(std::to_string(currentCoins_));
            if (coinText_) coinText_->setText(std::to_string(currentCoins_));
            avatarOptions_->set(rec::avatar::packEntry(p), true);
            packPage_->aText->setText("Activate");
        } else {
            insufficientFunds();
        }
    } else if (state == "Activate") {
        const std::size_t i = static_cast<std::size_t>(std::clamp(currentPage_, 1, static_cast<int>(members.size())) - 1);
        avatarOptions_->set(rec::avatar::active, members[i]);
        packPage_->aText->setText("DeActivate");
    } else if (state == "DeActivate") {
        avatarOptions_->set(rec::avatar::active, "default");
        packPage_->aText->setText("Activate");
    }
    app().records().save(rec::keys::themeTable);
    app().records().save(rec::keys::avatarTable);
}

void ThemeStore::closeFullScreenAvatar() {
    if (!packPage_) return;
    if (myObjects_.size() >= 8) myObjects_.resize(myObjects_.size() - 8);
    numPage_ = 1;
    currentPage_ = 1;
    homePages();
    packPage_->preview->onTouch({});
    isOnTheme_ = true;
    swipeSurface_ = background_;
    forgetCount(packPage_->count);
    for (auto& photo : packPage_->photos) photo->removeSelf();
    packPage_->group->removeSelf();
    packPage_.reset();
    nightMode();
}

} // namespace quill
