/*
 * The constructor lays the themes out as circles on three pages inside the pager's group, while
 * the page dots and the coin header stay outside it. A tap on a circle opens a detail page held in
 * `page_`, whose button steps through buying, activating and deactivating, and whose X resets
 * `page_`. Owned flags, the active theme and the coins share one table with the purse, so a single
 * save covers a whole purchase. Colours go through the host's `repaint()`, which comes back into
 * `addThemed` for the objects, so they must be stored in members before it is called.
 */
#include "scripts/store/themesTab.h"

#include "platform/audio.h"
#include "records/records.h"
#include "scripts/store/catalogue.h"
#include "scripts/store/pager.h"

namespace quill::store {

using namespace menus;

ThemesTab::ThemesTab(const TabKit& kit) : kit_(kit), themeOptions_(kit.purse.record()) {
    const Layout& L = kit_.L;
    const float W = L.W, H = L.H, x0 = L.left, y0 = L.top;
    eng::Group& pages = kit_.pager.pages();
    // Every theme has its owned flag, saved at every build.
    for (int n = 1; n <= kThemeItems; ++n)
        if (!themeOptions_->has(rec::theme::ownedEntry(n)) || !themeOptions_->get(rec::theme::ownedEntry(n)).isBool())
            themeOptions_->set(rec::theme::ownedEntry(n), false);
    // Only a missing or non-boolean flag was set to false above, so a theme already owned stays
    // owned.
    kit_.app.records().save(rec::keys::themeTable);

    // Shrinks the text on tablets; the circles keep their share of the width.
    const float s = L.iPadClass ? 0.75f : 1.f;
    for (int c = 1; c <= 6; ++c) {
        // Two headings to a page, odd ones above the upper row and even ones above the lower: c =
        // 5 gives page 3, upper row.
        const int p = (c + 1) / 2;
        auto t = label(pages, themeCategories()[c - 1], "GeosansLight", W / 11 * s, x0 + W / 2 + (p - 1) * W,
                       y0 + (c % 2 == 1 ? 2.f : 5.5f) * H / 11, kBlack);
        tag(t, "buttonText");
        setNightRole(t, NightRole::Text);
        themeCategoryLabels_.push_back(t);
    }
    for (int n = 1; n <= kThemeItems; ++n) {
        const ThemeItem& item = themeItem(n);
        // Six themes to a page in two rows of three. For n = 8, p is 2, k is 1 and (n - 1) % 6 is
        // 1, so it stands in the upper row, middle column of page 2, at x0 + 1.5 W.
        const int p = (n + 5) / 6, k = (n - 1) % 3;
        const bool topRow = ((n - 1) % 6) < 3;
        auto c = eng::newCircle(pages, x0 + W / 6 + k * W / 3 + (p - 1) * W, y0 + (topRow ? 3.5f : 7.f) * H / 11,
                                W / 7.5f);
        c->fillImage = std::string("images/") + item.picture + ".png";
        c->name = std::string("theme:") + item.name;
        c->setTag("num", std::to_string(n));
        onTapDo(c, [this, n] { fullScreenTheme(n); });
        themeButtons_.push_back(c);
        const float size = W / 17 * s;
        auto t = label(pages, item.name, "GeosansLight", size, c->x, c->y + c->radius() + size * 0.75f, kBlack);
        tag(t, "buttonText");
        setNightRole(t, NightRole::Text);
        themeButtonLabels_.push_back(t);
    }
    // The page dots, which stay in place while the pages move.
    const float d = W / 60;
    for (int p = 0; p < 3; ++p) {
        auto dot = eng::newRect(kit_.view, x0 + W / 2 - d + 2 * p * d, y0 + 9 * H / 11, d, d);
        dot->name = "pageDot" + std::to_string(p + 1);
        themePageDots_.push_back(dot);
    }
    header_ = kit_.host.makeCoinHeader();
    // The callback holds `this`, so `remove` has to release the pager before the tab is destroyed.
    kit_.pager.serve(kit_.frame.background, 3, [this] { paintDots(); });
    paintDots();
}

// The dots are left out because `paintDots` colours them, and so are the preview and its icon,
// which must keep the colours of the theme on offer. The detail page's objects join only while it
// is open.
void ThemesTab::addThemed(std::vector<eng::ObjPtr>& objects) const {
    objects.push_back(header_.count);
    objects.insert(objects.end(), themeButtons_.begin(), themeButtons_.end());
    objects.insert(objects.end(), themeButtonLabels_.begin(), themeButtonLabels_.end());
    objects.insert(objects.end(), themeCategoryLabels_.begin(), themeCategoryLabels_.end());
    if (page_)
        objects.insert(objects.end(), {page_->x, page_->xCircle, page_->label, page_->button, page_->banner,
                                       page_->count, page_->coin});
}

void ThemesTab::remove() {
    // The pager's group belongs to the scene and outlives the tab, so each object has to be taken
    // out of it singly.
    for (auto& c : themeButtons_) c->removeSelf();
    for (auto& t : themeButtonLabels_) t->removeSelf();
    for (auto& t : themeCategoryLabels_) t->removeSelf();
    for (auto& d : themePageDots_) d->removeSelf();
    themeButtons_.clear();
    themeButtonLabels_.clear();
    themeCategoryLabels_.clear();
    themePageDots_.clear();
    header_.remove(kit_.purse);
    kit_.pager.release();
}

void ThemesTab::paintDots() {
    // Dark dots on the default look; light ones on a theme, and by night, where dark ones vanish.
    const bool light = kit_.app.activeTheme() != 0 || kit_.app.g.isNightMode;
    for (int p = 0; p < static_cast<int>(themePageDots_.size()); ++p) {
        // Pager pages count from 1, dots from 0.
        const bool current = p + 1 == kit_.pager.current();
        auto& dot = themePageDots_[static_cast<std::size_t>(p)];
        if (!light) {
            dot->setFillColor(current ? kBlack : eng::Color{0.73f, 0.73f, 0.73f, 1});
        } else {
            dot->setFillColor(kWhite);
            // Set after the colour, which carries an alpha of its own; here only the alpha marks
            // the current page.
            dot->fill.a = current ? 1.f : 0.5f;
        }
    }
}

void ThemesTab::fullScreenTheme(int n) {
    const ThemeItem& item = themeItem(n);
    const Layout& L = kit_.L;
    const float W = L.W, H = L.H, x0 = L.left, y0 = L.top;
    App& app = kit_.app;
    playClick(app);
    page_ = std::make_unique<ThemePage>();
    ThemePage& page = *page_;
    // Fills just the base part of the page. The header's coin count is now on show in the purse,
    // so closing the page must forget it.
    static_cast<PageHeader&>(page) = makePageHeader(kit_, "themePage");
    page.num = n;
    eng::Group& pg = *page.group;
    const float nameSize = W / 13 * (std::string(item.name) == "Thanksgiving" ? 0.85f : 1.f);
    page.name = label(pg, item.name, "GeosansLight", nameSize, page.banner->x, page.banner->y, kWhite);

    label(pg, "Cost: " + std::to_string(item.price), "GeosansLight", W / 13, x0 + W / 2, y0 + 2 * H / 11, kWhite);
    label(pg, std::string("Song: ") + item.song, "GeosansLight", W / 13, x0 + W / 2, y0 + 2.5f * H / 11, kWhite);

    // The preview wears theme n; the page's own controls wear the active theme.
    auto preview = eng::newRect(pg, x0 + W / 2, y0 + H / 2, 0.9f * W, 0.4f * H);
    preview->name = "themePreview";
    const ThemeRow& row = themeRow(n);
    // This colour stays for a plain theme; a picture theme gets white under its picture instead.
    preview->setFillColor(row.background);
    preview->fillImage = themeBackground(n);
    if (isPictureTheme(n)) preview->setFillColor(kWhite);
    auto promo = scaledIcon(pg, L, L.icon("quilloraPromo"), preview->x, preview->y);
    promo->setFillColor(row.main);

    app.inHouseAd(kit_.view);

    // The active check comes first, so the active theme offers "DeActivate" whatever its owned
    // flag says.
    page.type = app.activeTheme() == n ? 3 : (rec::themeOwned(*themeOptions_, n) ? 2 : 1);
    page.button = eng::newRect(pg, x0 + W / 2, y0 + 9 * H / 11, 0.8f * W, H / 10.5f);
    page.button->name = "themeAction";
    tag(page.button, "buttons");
    // Indexed by `type`, which starts at 1, so entry 0 is a filler.
    static const char* const kLabels[4] = {"", "Buy Theme", "Activate", "DeActivate"};
    page.label = label(pg, kLabels[page.type], "GeosansLight", W / 11, page.button->x, page.button->y, kDayBackground);
    tag(page.label, "titleText");
    // At night the theme page's controls take the night colours (the pack page keeps its own).
    setNightRole(page.xCircle, NightRole::Background);
    for (eng::ObjPtr o : {eng::ObjPtr(page.banner), eng::ObjPtr(page.x), eng::ObjPtr(page.button)})
        setNightRole(o, NightRole::Accent);
    setNightRole(page.label, NightRole::Text);
    setNightRole(page.count, NightRole::Text);

    // Comes after the tags, night roles and page members are set, since the repaint finds and
    // colours the new controls through them.
    kit_.host.repaint();
    onTapDo(page.button, [this] { activateListener(); });
    onTapDo(page.x, [this] { closeFullScreenTheme(); });
}

// Runs the step named by `type`. A step that succeeds changes `type` and the label together, so
// the next tap does what the button then says.
void ThemesTab::activateListener() {
    if (!page_) return;
    ThemePage& p = *page_;
    App& app = kit_.app;
    Globals& g = app.g;
    const int n = p.num;
    if (p.type == 1) {
        // Buying does not activate: that takes a second tap. When the balance falls short, `spend`
        // takes nothing and the theme stays unowned.
        if (kit_.purse.spend(themeItem(n).price)) {
            themeOptions_->set(rec::theme::ownedEntry(n), true);
            p.type = 2;
            p.label->setText("Activate");
        } else {
            kit_.host.shortOfCoins();
        }
    } else if (p.type == 2) {
        kit_.frame.background->fillImage = themeBackground(n);
        app.records().markAchievement(rec::ach::themeActivated);
        // Read before the active entry is overwritten, because the music check below compares the
        // old theme with the new one.
        const int prevTheme = app.activeTheme();
        themeOptions_->set(rec::theme::active, n);
        p.type = 3;
        p.label->setText("DeActivate");
        // Themes that share a loop keep it playing; any other change starts the new loop afresh.
        if (prevTheme == 0 || themeMusic(prevTheme) != themeMusic(n)) {
            // Leaving the default look (0) restarts the music even if both loops match. There may
            // be no track to stop, hence the null check.
            if (g.music) {
                g.music->stop();
                g.music->destroy();
            }
            app.newSong(themeMusic(n));
        }
        // Must follow the change of the active entry, which the repaint reads to choose its
        // colours.
        kit_.host.repaint();
    } else {
        // Unlike activation, this restarts the music without comparing loops. The theme stays
        // owned, so the button returns to "Activate" and no coins move.
        if (g.music) {
            g.music->stop();
            g.music->destroy();
        }
        app.newSong(themeMusic(0));
        themeOptions_->set(rec::theme::active, 0);
        p.type = 2;
        p.label->setText("Activate");
        kit_.frame.background->fillImage = themeBackground(0);
        kit_.host.repaint();
    }
    // Writes the spent coins, the owned flag and the active theme at once; `spend` leaves saving
    // to its caller.
    app.records().save(rec::keys::themeTable);
    playClick(app);
}

void ThemesTab::closeFullScreenTheme() {
    if (!page_) return;
    playClick(kit_.app);
    // The theme may have changed while the page was open, and the host's repaint does not reach
    // the dots.
    paintDots();
    kit_.host.repaint();
    kit_.app.g.isThemed = kit_.app.activeTheme() != 0;
    kit_.purse.forget(page_->count);
    page_->group->removeSelf();
    // From here `addThemed` skips the page, and a late tap on its button or X returns at the null
    // check.
    page_.reset();
}

} // namespace quill::store
