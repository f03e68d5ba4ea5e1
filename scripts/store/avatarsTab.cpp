/*
 * Shows the avatar packs and lets the player buy one and pick an avatar from it. The constructor
 * lays out the tiles; a tap on one calls fullscreenAvatar, which opens the pack page and hands its
 * members to the shared pager. The pager's callbacks refresh the counter and, through
 * avatarActionText, the button's text, which activateAvatar reads as its state. page_ is set only
 * while a pack page is open, and the handlers test it first. closeFullScreenAvatar gives the pager
 * back and clears page_.
 */
#include "scripts/store/avatarsTab.h"

#include <algorithm>

#include "records/records.h"
#include "scripts/menuKit/menuServices.h"
#include "scripts/store/catalogue.h"
#include "scripts/store/pager.h"

namespace quill::store {

using namespace menus;

AvatarsTab::AvatarsTab(const TabKit& kit) : kit_(kit) {
    const Layout& L = kit_.L;
    const float W = L.W, H = L.H, x0 = L.left, y0 = L.top;
    eng::Group& v = kit_.view;
    header_ = kit_.host.makeCoinHeader();
    avatarTitle_ = label(v, "Avatars!", "GeosansLight", W / 8, x0 + W / 2,
                         y0 + 1.75f * H / 11 + (kit_.app.g.isNotched ? H / 25 : 0), kBlack);
    tag(avatarTitle_, "buttonText");
    setNightRole(avatarTitle_, NightRole::Text);
    const float side = 0.32f * W;
    for (int p = 1; p <= kPackCount; ++p) {
        const AvatarPack& pack = avatarPacks()[static_cast<std::size_t>(p - 1)];
        // Packs stand in two rows of three, with p counted from 1: pack 5 gets column 1, so x is
        // x0 + W / 2, in the lower row.
        const int col = (p - 1) % 3;
        const float x = x0 + W / 6 + col * W / 3;
        const float y = y0 + (p <= 3 ? 3.5f : 7.f) * H / 11;
        // The pick is asked for between 1 and the pack's size, so one is taken off to index the
        // list.
        const auto pick = svc::randomInt(kit_.app, 1, static_cast<long long>(pack.members.size()));
        auto tile = eng::newImage(v, avatarPicture(pack.members[static_cast<std::size_t>(pick - 1)]), x, y, side, side);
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
    kit_.pager.reset(1);
}

void AvatarsTab::addThemed(std::vector<eng::ObjPtr>& objects) const {
    objects.insert(objects.end(), {header_.count, avatarTitle_});
    objects.insert(objects.end(), packLabels_.begin(), packLabels_.end());
    // The pack page's objects exist only while it is open. Its preview is left out of the list and
    // gets its colour from backCo when it is made.
    if (page_)
        objects.insert(objects.end(), {page_->banner, page_->x, page_->button, page_->xCircle, page_->controlText,
                                       page_->count, page_->aText, page_->coin});
}

void AvatarsTab::remove() {
    for (auto& t : packTiles_) t->removeSelf();
    for (auto& t : packLabels_) t->removeSelf();
    packTiles_.clear();
    packLabels_.clear();
    if (avatarTitle_) avatarTitle_->removeSelf();
    avatarTitle_.reset();
    header_.remove(kit_.purse);
}

const std::string& AvatarsTab::shownMember() const {
    const auto& members = avatarPacks()[static_cast<std::size_t>(page_->myChosen - 1)].members;
    // Needs an open page, so callers test page_ first. The clamp keeps the index valid whatever
    // page the pager reports: with 3 members, page 4 gives the third. The result refers to the
    // catalogue's own string.
    return members[static_cast<std::size_t>(std::clamp(kit_.pager.current(), 1, static_cast<int>(members.size())) - 1)];
}

void AvatarsTab::fullscreenAvatar(int p) {
    const AvatarPack& pack = avatarPacks()[static_cast<std::size_t>(p - 1)];
    const Layout& L = kit_.L;
    const float W = L.W, H = L.H, x0 = L.left, y0 = L.top;
    App& app = kit_.app;
    Pager& pager = kit_.pager;
    playClick(app);
    page_ = std::make_unique<PackPage>();
    PackPage& page = *page_;
    // Assigns only the header part of the page, leaving PackPage's own fields as they are.
    static_cast<PageHeader&>(page) = makePageHeader(kit_, "packPage");
    // shownMember and avatarActionText look the pack up through this number, so it is set before
    // either is used.
    page.myChosen = p;
    eng::Group& pg = *page.group;
    label(pg, pack.pageTitle, "GeosansLight", W / 13, page.banner->x, page.banner->y, kWhite);
    label(pg, "Cost: " + std::to_string(kPackPrice), "GeosansLight", W / 13, x0 + W / 2, y0 + 2 * H / 11 + kit_.notch,
          kWhite);

    const float rectH = 0.4f * H;
    page.preview = eng::newRect(pg, x0 + W / 2, y0 + H / 2, 0.9f * W, rectH);
    page.preview->name = "packPreview";
    page.preview->setFillColor(app.g.backCo);

    // The members page through the pager, one screen width apart, above the page's backdrop.
    const int count = static_cast<int>(pack.members.size());
    for (int i = 0; i < count; ++i) {
        // Photo i stands i screen widths right of centre. The photos belong to the pager's group,
        // not the page's, so closing has to remove them one by one.
        auto photo = eng::newImage(pager.pages(), avatarPicture(pack.members[static_cast<std::size_t>(i)]),
                                   x0 + W / 2 + i * W, page.preview->y - rectH / 20, W / 2, W / 2);
        photo->name = "member:" + pack.members[static_cast<std::size_t>(i)];
        page.photos.push_back(photo);
    }
    kit_.view.moveToFront(pager.group().get());
    pager.serve(
        page.preview, count,
        [this] {
            const Pager& pages = kit_.pager;
            if (page_) page_->controlText->setText(std::to_string(pages.current()) + "/" + std::to_string(pages.count()));
        },
        [this] { avatarActionText(); });

    const float textSize = W / 15 * (L.iPadClass ? 0.75f : 1.f);
    page.controlText = label(pg, "1/" + std::to_string(count), "GeosansLight", textSize, x0 + W / 2,
                             page.preview->y + 0.425f * rectH, kBlack);
    page.controlText->name = "packPageCounter";
    tag(page.controlText, "buttonText");
    page.button = eng::newRect(pg, x0 + W / 2, y0 + 9 * H / 11, 0.8f * W, H / 10.5f);
    page.button->name = "packAction";
    tag(page.button, "buttons");
    page.aText = label(pg, "", "GeosansLight", W / 11, page.button->x, page.button->y, kDayBackground);
    tag(page.aText, "titleText");
    onTapDo(page.button, [this] { activateAvatar(); });
    onTapDo(page.x, [this] { closeFullScreenAvatar(); });
    app.inHouseAd(kit_.view);

    avatarActionText();
    kit_.host.theme();
    // The page keeps its theme colours at night; only the veil darkens it.
    if (app.g.isNightMode) kit_.host.nightMode();
    else kit_.frame.veil->toFront();
}

void AvatarsTab::avatarActionText() {
    if (!page_) return;
    const plat::Table& avatars = *kit_.avatars;
    std::string text = "Buy Pack";
    // Ownership is per pack and activation per member: in an owned pack the active member's page
    // offers "DeActivate" and the others "Activate".
    if (rec::packOwned(avatars, page_->myChosen))
        text = avatars.str(rec::avatar::active, "default") == shownMember() ? "DeActivate" : "Activate";
    page_->aText->setText(text);
}

void AvatarsTab::activateAvatar() {
    if (!page_) return;
    plat::Table& avatars = *kit_.avatars;
    // The button's text is the state. The strings compared here have to match exactly those set
    // below and in avatarActionText, or a tap falls through to the saves and changes nothing.
    const std::string state = page_->aText->text();
    if (state == "Buy Pack") {
        if (kit_.purse.spend(kPackPrice)) {
            // A purchase covers the whole pack but leaves the active avatar as it was; changing
            // that takes a second tap.
            avatars.set(rec::avatar::packEntry(page_->myChosen), true);
            page_->aText->setText("Activate");
        } else {
            kit_.host.shortOfCoins();
        }
    } else if (state == "Activate") {
        avatars.set(rec::avatar::active, shownMember());
        page_->aText->setText("DeActivate");
    } else if (state == "DeActivate") {
        avatars.set(rec::avatar::active, "default");
        page_->aText->setText("Activate");
    }
    // Both saves run whichever branch was taken, also after a purchase that failed.
    kit_.app.records().save(rec::keys::themeTable);
    kit_.app.records().save(rec::keys::avatarTable);
}

void AvatarsTab::closeFullScreenAvatar() {
    if (!page_) return;
    // The pager is released and put back to page 1 for the next pack, and page_ is cleared only
    // after the steps that still read it.
    kit_.pager.release();
    kit_.pager.reset(1);
    kit_.purse.forget(page_->count);
    for (auto& photo : page_->photos) photo->removeSelf();
    page_->group->removeSelf();
    page_.reset();
    kit_.host.nightMode();
}

} // namespace quill::store
