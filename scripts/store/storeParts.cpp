/*
 * Keeps the coin balance and the texts that show it in step, and builds the top of a full-screen
 * page with such a text in it. Purse reads and changes the coins in the themes table it holds, and
 * refresh() copies the balance into the registered texts that are still on show. Saving is left to
 * the caller, and setBalance() alone repaints nothing.
 */
#include "scripts/store/storeParts.h"

#include <cctype>

#include "records/records.h"

namespace quill::store {

using namespace menus;

int Purse::balance() const { return themes_ ? static_cast<int>(themes_->num(rec::theme::coins, 0)) : 0; }

void Purse::setBalance(int coins) { themes_->set(rec::theme::coins, coins); }

// A price equal to the balance is accepted: 75 coins less 75 leaves 0, while 74 coins stay
// untouched and give false.
bool Purse::spend(int price) {
    const int currentCoins = balance();
    if (currentCoins < price) return false;
    setBalance(currentCoins - price);
    refresh();
    return true;
}

void Purse::show(const std::shared_ptr<eng::Text>& count) { counts_.push_back(count); }

void Purse::forget(const std::shared_ptr<eng::Text>& count) {
    // Entries whose text no longer exists are swept out along with the given one.
    std::erase_if(counts_, [&](const std::weak_ptr<eng::Text>& w) {
        auto s = w.lock();
        return !s || s == count;
    });
}

void Purse::refresh() {
    const std::string text = std::to_string(balance());
    for (const auto& w : counts_)
        if (auto t = w.lock(); t && !t->isRemoved()) t->setText(text);
}

void CoinHeader::remove(Purse& purse) {
    // forget() finds the entry by its pointer, so it has to run before count is reset.
    purse.forget(count);
    if (icon) icon->removeSelf();
    if (count) count->removeSelf();
    icon.reset();
    count.reset();
}

PageHeader makePageHeader(const TabKit& kit, const std::string& name) {
    const Layout& L = kit.L;
    const float W = L.W, H = L.H, x0 = L.left, y0 = L.top;
    const Frame& frame = kit.frame;
    PageHeader page;
    page.group = eng::newGroup(kit.view);
    page.group->name = name;
    eng::Group& pg = *page.group;
    auto backdrop = eng::newRect(pg, x0 + W / 2, y0 + H / 2, W, H);
    backdrop->setFillColor(0.15f, 0.15f, 0.15f);
    eng::blockTouches(backdrop);
    page.banner = eng::newRect(pg, frame.banner->x, frame.banner->y, W / 3, H / 13);
    page.banner->name = name + "Banner";
    tag(page.banner, "buttons");
    page.x = scaledIcon(pg, L, L.icon("x"), frame.back->x, frame.back->y);
    // Needs a name of at least one character, as substr(1) throws on an empty one; "avatarPage"
    // gives "closeAvatarPage".
    page.x->name = "close" + std::string(1, char(std::toupper(static_cast<unsigned char>(name[0])))) + name.substr(1);
    tag(page.x, "buttons");
    page.xCircle = eng::newCircle(pg, page.x->x, page.x->y, 0.9f * page.x->height() * page.x->yScale / 2);
    tag(page.xCircle, "background");
    // The circle takes its size from the X and so is made after it, which would leave it covering
    // the X.
    pg.moveToFront(page.x.get());
    page.coin = scaledIcon(pg, L, L.icon("coin"), x0 + 0.73f * W, frame.banner->y);
    page.count = eng::newText(pg, {.text = std::to_string(kit.purse.balance()), .font = "GeosansLight", .size = W / 15});
    // Anchored at its left edge, so a longer number grows away from the coin.
    page.count->anchorX = 0;
    page.count->x = page.coin->x + page.coin->width() * page.coin->xScale / 2 + W / 60;
    page.count->y = frame.banner->y;
    page.count->setFillColor(kWhite);
    page.count->name = name + "Coins";
    tag(page.count, "titleText");
    kit.purse.show(page.count);
    return page;
}

} // namespace quill::store
