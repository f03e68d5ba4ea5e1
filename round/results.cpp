/*
 * Draws the results of a finished round in two layers: a preview with the first rows and the
 * exits, and above it, on request, pages holding every row. show() builds the preview from the
 * round's word and attempt tables; resultsScreenExpand() silences it and lays the pages over it,
 * and goShrink() removes them and gives the preview its taps back. Both layers read the same
 * tables and settings, and rows are numbered from 1 throughout. Delayed steps run on the round's
 * scheduler through two handles that the destructor cancels. Leaving by either exit stops the
 * round's steps before the scene changes.
 */
#include "round/results.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "records/records.h"
#include "round/roundContext.h"
#include "sceneNames.h"
#include "theme.h"

namespace qround {

namespace {
using quill::kDayBackground;
using quill::kGrey;
using quill::kNightAccent;

// Only a first letter from a to z changes; an empty word or another first character comes back as
// it was.
std::string capitalised(std::string w) {
    if (!w.empty() && w[0] >= 'a' && w[0] <= 'z') w[0] = char(w[0] - 'a' + 'A');
    return w;
}

// Callers that place a text by its own height pass y = 0 first and set y afterwards, because the
// height is known only once the text exists.
std::shared_ptr<eng::Text> label(eng::Group& parent, const std::string& text, float size, float x, float y, eng::Color c) {
    auto t = eng::newText(parent, {.text = text, .font = "GeosansLight", .size = size, .x = x, .y = y});
    t->setFillColor(c);
    return t;
}

// A cover that keeps taps from the round beneath it.
std::shared_ptr<eng::Rect> cover(eng::Group& parent, float x, float y, float w, float h, eng::Color c) {
    auto r = eng::newRect(parent, x, y, w, h);
    r->setFillColor(c);
    r->onTouch([](const eng::TouchEvent&) { return true; });
    r->onTap([](const eng::TapEvent&) { return true; });
    return r;
}
// The tester bar: dark green, the full width, a twelfth of the screen high, along the bottom.
void testerBar(eng::Group& parent, const quill::ScreenGeometry& geo) {
    const float W = float(geo.screenWidth), H = float(geo.screenHeight);
    // The centre lies H/24 above the bottom, half the bar's height, so its lower edge meets the
    // screen's.
    auto bar = eng::newRect(parent, float(geo.screenLeft) + W / 2, float(geo.screenBottom) - H / 24, W, H / 12);
    bar->setFillColor(0, 0.3f, 0);
    bar->name = "testerBar";
}
} // namespace

PagePlace pagePlace(int i, int rowsPerPage) {
    // Rounds up to a 1-based page, then counts the row within it. With 12 rows a page, row 12
    // gives (12 + 11) / 12 = 1 and stays on page 1 as row 12, while row 13 gives 2 and becomes row
    // 1 of page 2. `rowsPerPage` must be above 0.
    const int p = (i + rowsPerPage - 1) / rowsPerPage;
    return {p, i - (p - 1) * rowsPerPage};
}

// No rows still make one page, so `pages_` has an entry for `currentPage_` = 1. 25 rows at 12 a
// page give 36 / 12 = 3.
int pageCount(int rows, int rowsPerPage) { return rows <= 0 ? 1 : (rows + rowsPerPage - 1) / rowsPerPage; }

ResultsOverlay::ResultsOverlay(RoundContext& round) : round_(round) {}

ResultsOverlay::~ResultsOverlay() {
    // Both callbacks capture `this`, so neither may run once the overlay is gone.
    pageWait_.cancel();
    shrinkWait_.cancel();
}

int ResultsOverlay::rowsPerPage() const {
    const int rows = round_.settings().results.rowsPerPage;
    return rows > 0 ? rows : round_.layout().iPadClass ? 9 : 12;
}

std::string ResultsOverlay::attemptsLabel(int row) const {
    const std::string& text = round_.settings().results.attemptsText;
    if (!text.empty()) return text;
    const auto& attempts = round_.state.attemptTable;
    // `row` counts from 1 while the table counts from 0; a word with no entry in the attempt table
    // shows "0".
    return size_t(row - 1) < attempts.size() ? std::to_string(attempts[size_t(row - 1)]) : "0";
}

ResultsOverlay::Colours ResultsOverlay::colours() {
    const auto& g = round_.g();
    const ResultsStyle& style = round_.settings().results;
    // An unthemed overlay keeps the default colours by day and by night.
    return {.night = g.isNightMode && style.themed, .main = style.themed ? g.mainCo : quill::kDefaultMain};
}

void ResultsOverlay::show() {
    const auto& geo = round_.layout().geometry;
    const float W = float(geo.screenWidth), H = float(geo.screenHeight);
    const ResultsStyle& style = round_.settings().results;
    // The helpers below all draw into `preview_`, so the group has to exist first. The black cover
    // goes in before the rest so that it lies behind them, and showExits() has to come before
    // listenPreview() and showRows(), which use the texts it makes.
    preview_ = eng::newGroup(round_.group());
    preview_->name = "results";
    cover(*preview_, float(geo.centerX), float(geo.centerY), W, H, {0, 0, 0, 1});
    showTitle();
    showBox();
    showExits();
    if (style.promoBanner) round_.app().inHouseAd(*preview_);
    if (style.testerBar) testerBar(*preview_, geo);
    listenPreview(true);
    showRows();
}

std::shared_ptr<eng::Group> ResultsOverlay::fixedParts() {
    // Builds the same title, box and exits as show(), but in a group that is not put into the
    // round's view, and without cover, rows or listeners.
    preview_ = std::make_shared<eng::Group>(round_.group().engine());
    showTitle();
    showBox();
    showExits();
    // Moving hands the group to the caller and leaves `preview_` empty. The title and exit members
    // still point at these texts until show() replaces them.
    return std::move(preview_);
}

// The title, on the mode's banner or, with none, made to fit the screen.
void ResultsOverlay::showTitle() {
    const auto& geo = round_.layout().geometry;
    const float W = float(geo.screenWidth), H = float(geo.screenHeight);
    const float left = float(geo.screenLeft), top = float(geo.screenTop);
    const ResultsStyle& style = round_.settings().results;
    title_ = label(*preview_, round_.settings().title, W / 10, left + W / 2, top + H / 22, kDayBackground);
    title_->name = "resultsTitle";
    // Shrinks only a title that is too wide, keeping its proportions: at 1.2 W the scale is 0.94 /
    // 1.2, about 0.78.
    if (!style.titleBanner && title_->width() > 0.94f * W) title_->xScale = title_->yScale = 0.94f * W / title_->width();
    if (!style.titleBanner) return;
    auto banner = eng::newRect(*preview_, left + W / 2, top + H / 22, W / 2, H / 11);
    banner->setFillColor(colours().main);
    banner->setTag("themeType", "buttons");
    // The banner was added after the title and would cover it.
    title_->toFront();
    if (round_.layout().profile.isNotched) {
        banner->y += H / 18;
        title_->y += H / 18;
    }
}

// The light box of the rows with its "Words" and "Attempts" heads.
void ResultsOverlay::showBox() {
    const auto& geo = round_.layout().geometry;
    const float W = float(geo.screenWidth), H = float(geo.screenHeight);
    const float left = float(geo.screenLeft), top = float(geo.screenTop);
    const Colours c = colours();
    // The box is 5H/11 high and centred H/11 above the middle, so it runs from 2H/11 to 7H/11
    // below the top. The two heads fill its first H/11, each 0.45 W wide, from 0.05 W to 0.5 W and
    // from there to 0.95 W.
    auto box = eng::newRect(*preview_, left + W / 2, float(geo.centerY) - H / 11, 0.9f * W, 5 * H / 11);
    box->setFillColor(kDayBackground);
    if (round_.settings().results.themed) {
        box->setStrokeColor(c.night ? eng::Color{0.2f, 0.2f, 0.2f, 1} : round_.g().backCo);
        box->strokeWidth = H / 50;
    }
    const float headY = top + 2 * H / 11 + H / 22;
    auto wordsHead = eng::newRect(*preview_, left + 0.05f * W + 0.225f * W, headY, 0.45f * W, H / 11);
    wordsHead->setFillColor(c.night ? kNightAccent : c.main);
    auto attemptsHead = eng::newRect(*preview_, left + 0.5f * W + 0.225f * W, headY, 0.45f * W, H / 11);
    attemptsHead->setFillColor(kGrey);
    label(*preview_, "Words", W / 12, wordsHead->x, headY, kDayBackground);
    label(*preview_, "Attempts", W / 12, attemptsHead->x, headY, kDayBackground);
}

// "Expand Results", "Play Again" and the mode's exit.
void ResultsOverlay::showExits() {
    const auto& geo = round_.layout().geometry;
    const float W = float(geo.screenWidth), H = float(geo.screenHeight);
    const float left = float(geo.screenLeft), top = float(geo.screenTop);
    const float boxY = float(geo.centerY) - H / 11;
    expandText_ = label(*preview_, "Expand Results", W / 15, left + W / 2, 0, kDayBackground);
    // `boxY` repeats the box's centre from showBox(), and 2.5 H/11 more is its lower edge; the
    // text sits one of its own heights below that. Moving the box means changing both places.
    expandText_->y = boxY + 2.5f * H / 11 + expandText_->height();
    playAgainText_ = label(*preview_, "Play Again", W / 15, left + W / 4, top + 9.5f * H / 11, kDayBackground);
    exitText_ = label(*preview_, round_.settings().exitButton.label, W / 15, left + 3 * W / 4, top + 9.5f * H / 11, kDayBackground);
    if (round_.settings().showPlayAgain) return;
    playAgainText_->isVisible = false;
    // The exit stands alone in the middle, a little higher when "Expand Results" is hidden.
    if (round_.settings().results.exitAloneInMiddle) {
        exitText_->x = left + W / 2;
        // The limit of six words is also used in showRows() and listenPreview(); the three have to
        // agree, or the place, the look and the taps of "Expand Results" drift apart.
        if (round_.state.allWordsTable.size() < 6) exitText_->y -= H / 50;
    }
}

// The first rows; with six or more "Expand Results" shows the rest.
void ResultsOverlay::showRows() {
    const auto& geo = round_.layout().geometry;
    const float W = float(geo.screenWidth), H = float(geo.screenHeight);
    const float left = float(geo.screenLeft), top = float(geo.screenTop);
    const ResultsStyle& style = round_.settings().results;
    const Colours c = colours();
    const int n = int(round_.state.allWordsTable.size());
    int shown = n;
    // Up to five words all fit, so nothing is left to expand. From six on, the style or the screen
    // class sets the number: six words on an iPad-class screen show five rows and leave the sixth
    // to the pages.
    if (n < 6) expandText_->alpha = 0;
    else shown = style.previewRows > 0 ? style.previewRows : round_.layout().iPadClass ? 5 : 6;
    // The second bound matters when `previewRows` is larger than the word count: 10 rows asked for
    // with 7 words stop at 7.
    for (int i = 1; i <= shown && i <= n; ++i) {
        auto word = label(*preview_, capitalised(round_.state.allWordsTable[size_t(i - 1)]), W / 15.5f, left + W / 4, 0,
                          c.night ? kNightAccent : c.main);
        const float h = word->height();
        word->y = top + 2 * H / 11 + 1.2f * float(i) * h + H / 12;
        word->name = "resultWord" + std::to_string(i);
        auto att = label(*preview_, attemptsLabel(i), W / 15.5f, left + 3 * W / 4, word->y, kGrey);
        att->name = "resultAttempts" + std::to_string(i);
    }
}

void ResultsOverlay::listenPreview(bool on) {
    // Clearing first keeps a repeated call from adding a second listener to the same text, as
    // happens when goShrink() turns the preview on again.
    for (auto& t : {expandText_, playAgainText_, exitText_}) t->clearListeners();
    if (!on) return;
    // Fewer than six rows: "Expand Results" is hidden and takes no taps.
    if (round_.state.allWordsTable.size() >= 6)
        expandText_->onTap([this](const eng::TapEvent&) { resultsScreenExpand(); return true; });
    if (round_.settings().showPlayAgain)
        playAgainText_->onTap([this](const eng::TapEvent&) { restartGame(); return true; });
    exitText_->onTap([this](const eng::TapEvent&) { goToMainMenu(); return true; });
}

void ResultsOverlay::restartGame() {
    // Both exits share `leaving_`, which takes the result of gotoScene(): once it is true, further
    // taps on either do nothing.
    if (leaving_) return;
    round_.markAch(rec::ach::playAgain);
    round_.saveRecord(rec::keys::achTable);
    round_.stopSteps();
    // Set before the scene change, so the name is in place when the next scene is entered.
    round_.g().lastScreen = round_.settings().replayName;
    leaving_ = round_.app().engine().scenes().gotoScene(quill::scene::kTransitionScreen, eng::Effect::None);
}

void ResultsOverlay::goToMainMenu() {
    if (leaving_) return;
    round_.stopSteps();
    const auto& exit = round_.settings().exitButton;
    // Where this leads is up to the mode's `exitButton`, which need not name the main menu.
    leaving_ = round_.app().engine().scenes().gotoScene(exit.scene, exit.effect);
}

void ResultsOverlay::resultsScreenExpand() {
    round_.markAch(rec::ach::expandResults);
    round_.saveRecord(rec::keys::achTable);
    // The preview stays in place beneath the pages, so its texts must stop answering until
    // goShrink() is done.
    listenPreview(false);

    auto& view = round_.group();
    const auto& geo = round_.layout().geometry;
    const float W = float(geo.screenWidth), H = float(geo.screenHeight);
    const float left = float(geo.screenLeft), top = float(geo.screenTop);
    const ResultsStyle& style = round_.settings().results;
    const auto [night, main] = colours();
    const int r = rowsPerPage();

    expanded_ = eng::newGroup(view);
    expanded_->name = "resultsPages";
    cover(*expanded_, float(geo.centerX), float(geo.centerY), W, H, kDayBackground);
    auto wordsHead = eng::newRect(*expanded_, left + W / 4, top + H / 22, W / 2, H / 11);
    wordsHead->setFillColor(night ? kNightAccent : main);
    auto attemptsHead = eng::newRect(*expanded_, left + 3 * W / 4, top + H / 22, W / 2, H / 11);
    attemptsHead->setFillColor(kGrey);
    const float labelY = top + H / 20 + (round_.layout().profile.isNotched ? (H / 11) / 5 : 0);
    label(*expanded_, "Words", W / 12, wordsHead->x, labelY, kDayBackground);
    label(*expanded_, "Attempts", W / 12, attemptsHead->x, labelY, kDayBackground);

    const int n = int(round_.state.allWordsTable.size());
    // One list of texts per page; the fades work on a whole list at a time.
    pages_.assign(size_t(pageCount(n, r)), {});
    for (int i = 1; i <= n; ++i) {
        const PagePlace place = pagePlace(i, r);
        auto word = label(*expanded_, capitalised(round_.state.allWordsTable[size_t(i - 1)]), W / 15, left + W / 4, 0,
                          night ? kNightAccent : main);
        // `place.row` starts again at 1 on each page, so the pages lie on top of one another and
        // alpha alone decides which one is seen. With 12 rows a page, rows 1 and 13 share the same
        // height.
        word->y = top + 1.2f * float(place.row) * word->height() + H / float(r);
        word->name = "pageWord" + std::to_string(i);
        auto att = label(*expanded_, attemptsLabel(i), W / 15, left + 3 * W / 4, word->y, kGrey);
        if (place.page != 1) word->alpha = att->alpha = 0;
        pages_[size_t(place.page - 1)].push_back(word);
        pages_[size_t(place.page - 1)].push_back(att);
    }
    shrinkText_ = label(*expanded_, "Shrink Results", W / 20, left + W / 6, top + 9.5f * H / 11, {0, 0, 0, 1});
    prevText_ = label(*expanded_, "Previous Page", W / 20, left + W / 2, top + 9.5f * H / 11, {0, 0, 0, 1});
    nextText_ = label(*expanded_, "Next Page", W / 20, left + 5 * W / 6, top + 9.5f * H / 11, {0, 0, 0, 1});
    shrinkText_->onTap([this](const eng::TapEvent&) { goShrink(); return true; });
    prevText_->onTap([this](const eng::TapEvent&) { previousPage(); return true; });
    nextText_->onTap([this](const eng::TapEvent&) { nextPage(); return true; });
    currentPage_ = 1;
    updatePageButtons();
    if (style.promoBanner) round_.app().inHouseAd(*expanded_);
    if (style.testerBar) testerBar(*expanded_, geo);
}

void ResultsOverlay::updatePageButtons() {
    // This only changes how the buttons look; their listeners stay, which is why turnPage() clamps
    // the page number.
    prevText_->alpha = currentPage_ > 1 ? 1.f : 0.f;
    nextText_->alpha = currentPage_ < int(pages_.size()) ? 1.f : 0.f;
}

void ResultsOverlay::dissapearPage() {
    for (auto& o : pages_[size_t(currentPage_ - 1)]) round_.sched().tween(o, {.alpha = 0.f, .time = 500});
}

void ResultsOverlay::reappearPage() {
    // The delay of 500 ms lets the old page finish fading out before the new one fades in.
    for (auto& o : pages_[size_t(currentPage_ - 1)]) round_.sched().tween(o, {.alpha = 1.f, .time = 500, .delay = 500});
}

void ResultsOverlay::turnPage(int by) {
    if (!expanded_) return;
    prevText_->clearListeners();
    nextText_->clearListeners();
    // Both fades pick their page by `currentPage_`, so the old page has to be faded before the
    // number changes and the new one after it.
    dissapearPage();
    // A step past either end stays on the same page: on page 3 of 3, going forward gives 3 again,
    // and that page fades out and back in.
    currentPage_ = std::clamp(currentPage_ + by, 1, int(pages_.size()));
    updatePageButtons();
    reappearPage();
    // Two page changes must not overlap.
    pageWait_ = round_.sched().after(1000, [this] {
        prevText_->onTap([this](const eng::TapEvent&) { previousPage(); return true; });
        nextText_->onTap([this](const eng::TapEvent&) { nextPage(); return true; });
    });
}

void ResultsOverlay::goShrink() {
    if (!expanded_) return;
    auto& sched = round_.sched();
    shrinkText_->clearListeners();
    prevText_->clearListeners();
    nextText_->clearListeners();
    // A page turn still waiting would otherwise give the page buttons their listeners back while
    // the pages are closing.
    pageWait_.cancel();
    sched.tween(expanded_, {.alpha = 0.f, .time = 500});
    // Waits 100 ms longer than the fade, then drops the group and the page lists together, since
    // the lists hold texts of that group. Only after that does the preview take taps, so a new
    // expansion cannot start while the old pages are still there.
    shrinkWait_ = sched.after(600, [this] {
        if (expanded_) expanded_->removeSelf();
        expanded_.reset();
        pages_.clear();
        listenPreview(true);
    });
}

} // namespace qround
