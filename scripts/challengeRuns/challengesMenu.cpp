/*
 * Builds the screen that sells the challenges and carries a purchase through to the run. A tap on
 * a card opens its rule overlay, whose play button checks the balance, takes the price, saves it
 * and then enters the run, or for Combo starts the rule draw, which calls back when it is done.
 * The overlay pointer doubles as the flag for an open overlay, and one leaving flag lets a single
 * exit through for each build. A Combo draw that was paid for but not finished outlives a rebuild
 * and is resumed at its end.
 */
#include "scripts/challengeRuns/challengesMenu.h"

#include "records/records.h"
#include "scripts/menuKit/menuServices.h"
#include "scripts/themeStore.h"

namespace quill {

using namespace menus;
using namespace challenges;

void ChallengesMenu::load() {
    entry_ = menuEntryChallenges(app());
    L_ = computeLayout(app());
}

// Tablet-class screens shrink the cards by three quarters of the width ratio; other screens keep
// 1. The same factor goes to the Combo draw.
float ChallengesMenu::cardFactor() const { return L_.iPadClass ? 0.75f * L_.ratioW : 1.f; }

void ChallengesMenu::build(eng::Group& view) {
    // The menu object can be built again, so handles from the former view are dropped first. An
    // overlay pointer left set would make showChallengeOps ignore every card.
    popup_ = {};
    overlay_.reset();
    coinText_.reset();
    overlayCard_ = 0;
    // A paid draw that lost its screen (the menu entered again while it ran, or left) is still owed:
    // its steps must not reach the old screen, and it plays again over this one.
    draw_.stop();
    const bool drawOwed = draw_.isOwed();
    // An owed draw is kept as it is, because it holds the step counts already drawn; replacing it
    // would lose the paid result.
    if (!drawOwed) draw_ = {};
    // Without this a menu entered a second time would refuse its exits, since leave() returns at
    // once while the flag is set.
    leaving_ = false;
    const float W = L_.W, H = L_.H, x0 = L_.left, y0 = L_.top;

    const MenuFrame frame =
        makeMenuFrame(view, app(), L_, {.bannerName = "titleBar", .title = "Challenges", .leaderboard = true});
    background_ = frame.background;
    titleBar_ = frame.banner.bar;
    title_ = frame.banner.title;
    back_ = frame.back.button;
    leader_ = frame.leader.button;
    onTapDo(back_, [this] { goHome(); });

    // The cards, their names and the intro discs over them.
    const float radius = 0.16f * W * cardFactor();
    // Three rows of two cards, filled left to right. Index 3, Hell, takes the right column (3 % 2
    // = 1) of the second row (3 / 2 = 1), so it sits at 3W/4 and 5.25/11 of the height.
    const float rowsY[3] = {2.5f / 11, 5.25f / 11, 8.f / 11};
    const float nameSize = W / 17;
    std::vector<eng::ObjPtr> moved = frame.topRow();
    for (size_t k = 0; k < kRunCount; ++k) {
        const ChallengeCard& cc = challengeCards()[k];
        const float x = x0 + (k % 2 == 0 ? W / 4 : 3 * W / 4);
        const float y = y0 + rowsY[k / 2] * H;
        auto card = eng::newCircle(view, x, y, radius);
        card->fillImage = std::string("images/") + cc.picture + ".png";
        card->name = "card" + std::to_string(k + 1);
        const int number = int(k) + 1;
        onTapDo(card, [this, number] { showChallengeOps(number); });
        auto name = label(view, std::string(runName(cc.run)), "GeosansLight", nameSize, x, y + radius + 0.8f * nameSize, kBlack);
        tag(name, "buttonText");
        setNightRole(name, NightRole::Text);
        name->alpha = 0;
        auto disc = eng::newCircle(view, x, y, radius);
        disc->setFillColor(cc.intro);
        // The cards appear one after another, 250 ms apart. The sixth disc starts at 1250 ms and
        // is gone at 2000 ms, and its name is fully shown at 2250 ms.
        const double delay = 250.0 * double(k);
        sched().tween(disc, {.alpha = 0.f, .xScale = 0.f, .yScale = 0.f, .time = 750, .delay = delay,
                             .ease = eng::Ease::InExpo});
        sched().tween(name, {.alpha = 1.f, .time = 1000, .delay = delay, .ease = eng::Ease::InExpo});
        cards_[k] = card;
        names_[k] = name;
        introDiscs_[k] = disc;
        moved.insert(moved.end(), {card, name, disc});
    }

    popup_.create(app(), sched(), view, L_, leader_, {.dailyAllTime = true, .goToStats = [this] { goToStats(); }});
    veil_ = newNightVeil(view, L_.geometry, g().isNightMode);

    // The theme's colours, then the night's over them.
    std::vector<eng::ObjPtr> themed = {background_, title_, back_, titleBar_, leader_};
    themed.insert(themed.end(), names_.begin(), names_.end());
    app().setTheme(themed);
    nightMode();

    // The promotion banner lies under the veil too; the popup's picture stays above it.
    app().inHouseAd(view);
    veil_->toFront();
    popup_.picture()->toFront();

    // The title bar is a secret button.
    onTapDo(titleBar_, [this] { secretButton(); });

    // The shift clears the notch. It can follow the start of the intro tweens because they change
    // only alpha and scale, never y.
    if (g().isNotched)
        for (auto& o : moved) o->y += H / 18;

    // Resuming comes last so that the draw's full-screen panel is added after the menu's own
    // objects. The draw also gets this build's view and a new callback in place of the old ones.
    if (drawOwed) draw_.resume(app(), sched(), view, L_, cardFactor(), [this] { goToCombination(); });
}

// Only the timers end here; the draw keeps its state, so the next build can still find it owed.
void ChallengesMenu::left() { draw_.stop(); }

void ChallengesMenu::nightMode() { paintMenuNight(*background_->parent(), *veil_, g().isNightMode); }

// Mirrors the cards for 250 ms. Each tap negates the scale once now and once later, so overlapping
// taps also end with the cards the right way round.
void ChallengesMenu::secretButton() {
    app().decideGoals(false, "secButton", "challenge menu");
    for (auto& c : cards_) c->xScale = -c->xScale;
    // These cards, not those of a later build of the menu.
    sched().after(250, [cards = cards_] {
        for (auto& c : cards) c->xScale = -c->xScale;
    });
}

// Takes the card's number counted from 1 and ignores numbers outside 1 to 6. A second call while
// an overlay is open does nothing, so the open card cannot change under the play button.
void ChallengesMenu::showChallengeOps(int card) {
    if (overlay_ || card < 1 || card > int(kRunCount)) return;
    const ChallengeCard& cc = challengeCards()[size_t(card - 1)];
    const float W = L_.W, H = L_.H, x0 = L_.left, y0 = L_.top;
    const eng::Color backCo = g().backCo, mainCo = g().mainCo;
    playClick(app());
    overlayCard_ = card;
    auto& view = *background_->parent();
    overlay_ = eng::newGroup(view);
    overlay_->name = "ruleOverlay";

    auto panel = eng::newRect(*overlay_, x0 + W / 2, y0 + H / 2, W, H);
    panel->setFillColor(kBlack);
    // The panel covers the whole screen and keeps touches from reaching the cards below.
    eng::blockTouches(panel);

    const float drop = g().isNotched ? H / 15 : 0;
    const float topY = y0 + H / 20 + drop;
    auto titleBox = eng::newRect(*overlay_, x0 + W / 2, topY, W / 3, H / 13);
    titleBox->setFillColor(mainCo);
    label(*overlay_, cc.overlayTitle, "GeosansLight", W / 10, titleBox->x, topY, kWhite)->name = "overlayTitle";

    auto xIcon = scaledIcon(*overlay_, L_, L_.icon("x"), x0 + W / 10, topY);
    xIcon->setFillColor(mainCo);
    xIcon->name = "overlayX";
    auto xDisc = eng::newCircle(*overlay_, xIcon->x, xIcon->y, 0.98f * xIcon->width() * xIcon->xScale / 2);
    xDisc->setFillColor(backCo);
    // The disc takes its size from the icon and so is made after it; the icon must then be lifted
    // again, or the disc would cover it.
    overlay_->moveToFront(xIcon.get());
    onTapDo(xIcon, [this] { closeShowOp(); });

    // This balance is only for display. buyList reads the record again before it charges.
    const double balance = rec::statEntry(*app().records().read(rec::keys::themeTable), rec::theme::coins);
    auto coin = scaledIcon(*overlay_, L_, L_.icon("coin"), x0 + W / 2 + W / 6 + W / 12, topY);
    coin->name = "overlayCoin";
    coinText_ = label(*overlay_, std::to_string((long long)balance), "GeosansLight", W / 15, 0, topY, kWhite);
    // Anchored at its left edge, the number starts just right of the coin and grows away from it,
    // however many digits it has.
    coinText_->anchorX = 0;
    coinText_->x = coin->x + coin->width() * coin->xScale / 2 + W / 50;
    coinText_->name = "overlayCoins";

    auto frame = eng::newRect(*overlay_, x0 + W / 2, y0 + H / 2 + drop, 0.9f * W, H / 2);
    frame->setFillColor(backCo);
    frame->setStrokeColor(mainCo);
    frame->strokeWidth = W / 25;
    label(*overlay_, cc.rules, "GeosansLight", W / 13, frame->x, frame->y, mainCo, 0.75f * W)->name = "ruleText";

    auto play = eng::newRect(*overlay_, x0 + W / 2, y0 + 9 * H / 11, 0.8f * W, H / 10.5f);
    play->setFillColor(mainCo);
    play->name = "playButton";
    label(*overlay_, "Play: " + std::to_string(cc.price) + " coins", "GeosansLight", W / 11, play->x, play->y, kWhite);
    onTapDo(play, [this] { buyList(); });

    // Each opening adds a banner of its own; it stays when the overlay closes.
    app().inHouseAd(view);
}

void ChallengesMenu::closeShowOp() {
    if (!overlay_) return;
    playClick(app());
    overlay_->removeSelf();
    overlay_.reset();
    coinText_.reset();
    overlayCard_ = 0;
}

// Sells the card on show. It needs an open overlay, which guarantees that overlayCard_ is 1 to 6
// and the index below is valid.
void ChallengesMenu::buyList() {
    if (!overlay_ || leaving_) return;
    const ChallengeCard& cc = challengeCards()[size_t(overlayCard_ - 1)];
    // The live record at the tap: coins credited since the overlay opened count, and stay.
    auto themes = app().records().read(rec::keys::themeTable);
    const double balance = rec::statEntry(*themes, rec::theme::coins);
    // A balance equal to the price is enough: 10 coins buy Hell and leave 0.
    if (balance < cc.price) {
        svc::alert(app(), "Insufficent Funds!", "You don't have enough coins to purchase this item!",
                   {"Okay", "Get Coins"}, [this](int choice) {
                       // Choice 2 is "Get Coins"; any other answer leaves the overlay open. The
                       // flag is checked again because the answer comes later, when another exit
                       // may already be under way, and is set here because the shop is not opened
                       // through leave().
                       if (choice != 2 || leaving_) return;
                       leaving_ = true;
                       openCoinShop(app());
                   });
        return;
    }
    playClick(app());
    const double left = balance - cc.price;
    coinText_->setText(std::to_string((long long)left));
    themes->set(rec::theme::coins, left);
    // The charge is saved before the run or the draw starts. A run's ending adds its reward to
    // this lowered balance: 12 coins become 2 on entering Hell and 12 again when it is completed.
    app().records().save(rec::keys::themeTable);
    if (cc.run == Run::Combo) {
        // The menu stays on screen under the draw, so leaving_ remains false until the callback
        // reaches leave(). Meanwhile the draw's panel takes the taps.
        draw_.start(app(), sched(), *background_->parent(), L_, cardFactor(), [this] { goToCombination(); });
        return;
    }
    goToRun(cc);
}

void ChallengesMenu::goToRun(const ChallengeCard& card) {
    playClick(app());
    leave(challengeRun(card.run).scene, eng::Effect::None);
}

void ChallengesMenu::goToCombination() {
    playClick(app());
    leave(scene::kCombo, eng::Effect::None);
}

void ChallengesMenu::goHome() {
    playClick(app());
    playClick(app());
    leave(scene::kPlayMenu, eng::Effect::None);
}

void ChallengesMenu::goToStats() {
    g().lastScreen = "challengeRuns.challengesMenu";
    g().hasBought = false;
    playClick(app());
    leave(scene::kStatScreen, eng::Effect::Fade);
}

// The common way out: the first call wins, and later ones are dropped until the next build clears
// the flag.
void ChallengesMenu::leave(const std::string& scene, eng::Effect effect) {
    if (leaving_) return;
    leaving_ = true;
    changeScene(app(), scene, effect);
}

} // namespace quill
