/*
 * Turns the saved statistics into lines of text and shows them on a scrolling page that rises into
 * place after the title letters have come and gone. statRows does the arithmetic and the wording
 * with the two formatters, and build draws the rows it returns in order. load has to run first:
 * build uses the layout it computes, and goHome falls back on the return screen it keeps. The
 * entrance is timed by tween delays, and the avatar's tap and the scroll height are set when their
 * tweens finish.
 */
#include "scripts/statScreen.h"

#include <cmath>
#include <cstdio>

#include "records/goals.h"
#include "records/records.h"
#include "scripts/menuKit/menuServices.h"

namespace quill {

using namespace menus;

// Part seconds are dropped, not rounded: 125.9 becomes 125 and reads 2:05. Minutes run on past 59
// instead of turning into hours.
std::string formatTime(double seconds) {
    const long long total = static_cast<long long>(std::floor(seconds));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld:%02lld", total / 60, total % 60);
    return buf;
}

// Halves round up at the first decimal: 12.25 gives 12.3, while 12.04 rounds to 12.0 and so prints
// as 12.
std::string formatAverage(double q) {
    const double r = std::floor(q * 10 + 0.5) / 10;
    char buf[32];
    if (r == std::floor(r)) std::snprintf(buf, sizeof buf, "%.0f", r);
    else std::snprintf(buf, sizeof buf, "%.1f", r);
    return buf;
}

// The order matters to build, which recognises the challenges as the fourth banner; a section
// added before them means changing that count too.
std::vector<StatRow> statRows(const plat::Table& st) {
    auto e = [&](std::size_t i) { return rec::statEntry(st, i); };
    auto whole = [](double v) { return formatAverage(std::floor(v)); };
    std::vector<StatRow> rows;
    rows.push_back({"Total # of Games", "Daily Play: " + whole(e(1))});
    rows.push_back({"", "Time Attack: " + whole(e(2))});
    rows.push_back({"", "3 Strikes: " + whole(e(3))});
    rows.push_back({"High Scores", "Daily Play " + formatTime(e(4) / 1000)});
    rows.push_back({"", "Time Attack: " + whole(e(5))});
    rows.push_back({"", "3 Strikes: " + whole(e(6))});
    rows.push_back({"", "Dailys In A Row: " + whole(e(22))});
    const double dailyDivisor = rec::dailySummedPlays(st);
    // A mean needs a nonzero total and a positive play count; otherwise the best result stands in,
    // and nothing is divided by zero. Daily figures are in milliseconds: a total of 180000 over 3
    // plays gives 60000, shown as 1:00.
    const double dailyAvg = e(10) != 0 && dailyDivisor > 0 ? e(10) / dailyDivisor : e(4);
    rows.push_back({"Avg Game Score", "Daily Play: " + formatTime(dailyAvg / 1000)});
    rows.push_back({"", "Time Attack: " + (e(11) != 0 && e(14) > 0 ? formatAverage(e(11) / e(14)) : whole(e(5)))});
    rows.push_back({"", "3 Strikes: " + (e(12) != 0 && e(15) > 0 ? formatAverage(e(12) / e(15)) : whole(e(6)))});
    const auto& names = rec::listOfChallenges();
    rows.push_back({"Challenges Compl.", ""});
    // The banner's own row starts without text and takes the first completed challenge; later ones
    // get rows of their own. With none completed the banner stands alone.
    bool first = true;
    for (std::size_t c = 1; c <= names.size(); ++c) {
        if (e(rec::stats::challengeFlag(c)) == 0) continue;
        const std::string name(names[c - 1]);
        if (first) rows.back().text = name;
        else rows.push_back({"", name});
        first = false;
    }
    return rows;
}

void StatScreen::load() {
    // Remember who opened the screen; a detour to the store's avatars must not lose it.
    if (g().lastScreen != "themeStore" && !g().lastScreen.empty() && g().lastScreen != "statScreen")
        returnTo_ = g().lastScreen;
    entry_ = menuEntryStatScreen(app(), returnTo_);
    L_ = computeLayout(app());
}

void StatScreen::build(eng::Group& view) {
    const float W = L_.W, H = L_.H, x0 = L_.left, y0 = L_.top;
    const bool night = g().isNightMode;
    auto background = makeBackground(view, app(), L_);

    auto stats = app().records().statTable(rec::stats::statScreenFillLength);
    if (!stats->has(rec::stats::bestDailyStreak)) app().records().seedBestStreak();

    // Title letters, fixed beneath the page.
    const float r = g().isNotched ? H / 30 : H / 25;
    // Distance between letter centres. On a plain screen it is about 0.107 H against a disc width
    // of 0.08 H, which leaves a gap of about 0.027 H.
    const float step = g().isNotched ? H / 30 + H / 18 : H / 25 + H / 15;
    std::vector<eng::ObjPtr> letters;
    const char word[] = "STATS";
    for (int i = 0; i < 5; ++i) {
        auto c = eng::newCircle(view, x0 + W / 2 + (i - 2) * step, y0 + H / 11, r);
        c->fillImage = std::string("images/Letters/letter") + word[i] + "Flat-2560.png";
        c->setFillColor(g().mainCo);
        setNightRole(c, NightRole::Accent);
        c->alpha = 0;
        letters.push_back(c);
    }

    scroll_ = eng::newScrollView(view, sched(), {.left = x0, .top = y0, .width = W, .height = H, .bottomPadding = H / 8});
    auto& content = scroll_->content();

    // The back arrow scrolls with the page, so it is laid out in the page's own coordinates.
    Layout onPage = L_;
    onPage.left = onPage.top = 0;
    const BackButton backButton = makeBackButton(content, onPage, app().activeTheme());
    const auto& back = backButton.button;
    const auto& backing = backButton.backing;
    // This disc is the arrow's whole width at the screen's width ratio.
    backing->setRadius(back->width() * L_.ratioW / 2);
    if (g().isNotched) {
        back->y += H / 15;
        backing->y += H / 15;
    }
    back->alpha = backing->alpha = 0;

    const float rowText = L_.iPadClass ? W / 25 : W / 15;
    // The options already in memory win; the stored avatar table is read when there are none.
    const std::string avatarName = g().avatarOptions ? g().avatarOptions->str(rec::avatar::active, "default")
                                                   : app().records().read(rec::keys::avatarTable)->str(1, "default");
    auto avatarCircle = eng::newCircle(content, W / 2, H / 2, H / 12);
    avatarCircle->setFillColor(g().mainCo);
    setNightRole(avatarCircle, NightRole::Accent);
    float side = 0.15f * H, raise = 0;
    // These pictures are drawn 5% smaller and H/60 higher in the disc. The entrance tween
    // subtracts the same raise, so the offset survives the move.
    if (avatarName.find("girl") != std::string::npos) {
        side *= 0.95f;
        raise = H / 60;
    }
    auto avatar = eng::newImage(content, "images/Avatars/" + avatarName + ".png", W / 2, H / 2 - raise, side, side);
    avatar->name = "statAvatar";
    avatarCircle->alpha = avatar->alpha = 0;

    // The sections.
    auto page = eng::newGroup(content);
    const auto rows = statRows(*stats);
    int section = 0, challengeRows = 0;
    float y = 3.75f * H / 11;
    bool firstBanner = true;
    for (const auto& row : rows) {
        if (!row.banner.empty()) {
            // Each banner after the first moves up by H/110, the difference between the two steps.
            if (!firstBanner) y += H / 11 - H / 10;
            firstBanner = false;
            // Banners alternate sides, the first left of centre and the second right.
            const float bx = (section % 2 == 0) ? 5 * W / 16 : 11 * W / 16;
            auto b = eng::newRect(*page, bx, y, W / 2, H / 22);
            b->setFillColor(g().mainCo);
            setNightRole(b, NightRole::Accent);
            label(*page, row.banner, "GeosansLight", W / 15, bx, y, kWhite);
            ++section;
            y += section == 1 ? H / 11 : H / 10;
        }
        if (row.text.empty()) continue;
        // section has already counted this row's banner, so 4 means the challenges. Their number
        // sets how far the page scrolls.
        if (section == 4) ++challengeRows;
        auto tab = eng::newRoundedRect(*page, W / 2, y, W / 1.75f, H / 15, H / 100);
        tab->setFillColor(g().mainCo);
        setNightRole(tab, NightRole::Accent);
        label(*page, row.text, "GeosansLight", rowText, W / 2, y, kWhite);
        y += H / 10;
    }
    page->alpha = 0;
    // The page waits one screen height down and transparent until its tween brings it to 0.
    page->y = H;

    app().setTheme({background, back});
    app().inHouseAd(view);
    auto veil = newNightVeil(view, L_.geometry, night);
    paintMenuNight(view, *veil, night);
    veil->toFront();

    // Entrance.
    for (int i = 0; i < 5; ++i) sched().tween(letters[i], {.alpha = 1.f, .time = 500, .delay = 300.0 * (i + 1)});
    for (auto& l : letters) sched().tween(l, {.y = l->y - H / 8, .alpha = 0.f, .time = 500, .delay = 2000});
    sched().tween(avatarCircle, {.y = 2 * H / 11, .alpha = 1.f, .time = 500, .delay = 2000, .ease = eng::Ease::InQuad});
    // The tap is attached on arrival, so the avatar cannot open the store while it is still
    // moving.
    sched().tween(avatar, {.y = 2 * H / 11 - raise, .alpha = 1.f, .time = 500, .delay = 2000, .ease = eng::Ease::InQuad,
                           .onComplete = [this, avatar] { onTapDo(avatar, [this] { gotoAvi(); }); }});
    sched().tween(backing, {.alpha = 1.f, .time = 500, .delay = 2500, .ease = eng::Ease::InQuad});
    sched().tween(back, {.alpha = 1.f, .time = 500, .delay = 2500, .ease = eng::Ease::InQuad,
                         .onComplete = [this, H, challengeRows] {
                             // Each challenge row adds the same H/10 that it takes on the page:
                             // three of them make 2.05 H. Until this runs, scrollHeight() reports
                             // 0.
                             scrollHeight_ = H * (1.75f + 0.1f * challengeRows);
                             scroll_->setScrollHeight(scrollHeight_);
                         }});
    sched().tween(page, {.y = 0.f, .alpha = 1.f, .time = 1000, .delay = 2500, .ease = eng::Ease::InQuad});
    onTapDo(back, [this] { goHome(); });
}

void StatScreen::gotoAvi() {
    svc::alert(app(), "Customize with a new Avatar!", "Would you like to switch your avatar?",
               {"Yeah!", "No Thanks, I don't like fun"}, [this](int c) {
                   // Choice 1 is the first button; any other answer leaves the screen as it is.
                   if (c != 1) return;
                   g().changeAvi = true;
                   g().lastPage = "statScreen";
                   changeScene(app(), scene::kThemeStore);
               });
}

void StatScreen::goHome() {
    g().hasBought = false;
    playClick(app());
    playClick(app());
    // returnTo_ steps in when lastScreen is empty or names this screen, so the arrow does not lead
    // back here. The target is copied before lastScreen is overwritten below.
    const std::string target = g().lastScreen.empty() || g().lastScreen == "statScreen" ? returnTo_ : g().lastScreen;
    changeScene(app(), sceneOfPage(target));
    g().lastScreen = "statScreen";
}

} // namespace quill
