/*
 * Leads the player through three spelling puzzles and a closing menu, driven by taps and delayed
 * scheduler callbacks. Puzzles 1 and 2 share moveLetters and theOrder_, and changeSequence uses
 * correctCount_ to choose what follows a solve. Puzzle 3 runs through decideChoice and checkWin,
 * with myActives_ counting the letters still to place. Texts are swapped while faded out, so the
 * delays depend on one another: a longer fade needs a later callback. load must run before build,
 * which reads the layout.
 */
#include "scripts/tutorial.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "records/records.h"
#include "scripts/menuKit/menuServices.h"

namespace quill {

using namespace menus;

// Counts letters without regard to case and ignores other characters. "aabbcdef" has two pairs and
// passes; "aabbccde" has three and fails, as does "aaabcdef" on its three a's.
bool tutorialFillersPass(const std::string& fillers) {
    std::array<int, 26> count{};
    for (char c : fillers)
        if (std::isalpha(static_cast<unsigned char>(c))) ++count[std::tolower(static_cast<unsigned char>(c)) - 'a'];
    int twice = 0;
    for (int n : count) {
        if (n >= 3) return false;
        if (n == 2) ++twice;
    }
    return twice <= 2;
}

void Tutorial::load() {
    entry_ = menuEntryTutorial(app());
    L_ = computeLayout(app());
}

void Tutorial::fadeIn(const eng::ObjPtr& o, double delay, double time) {
    sched().tween(o, {.alpha = 1.f, .time = time, .delay = delay});
}
void Tutorial::fadeOut(const eng::ObjPtr& o, double delay, double time) {
    sched().tween(o, {.alpha = 0.f, .time = time, .delay = delay});
}

// The image is looked up by the upper-case letter, while type keeps the lower-case one that the
// puzzles compare. xLoc, yLoc and baseScale record the home place and size to which a wrong guess
// returns the tile.
Tutorial::TilePtr Tutorial::makeTile(char letter, float x, float y, float scale, bool big) {
    auto t = std::make_shared<Tile>();
    t->obj = eng::newImage(*view_, L_.letter(char(std::toupper(static_cast<unsigned char>(letter)))), x, y);
    t->obj->xScale = t->obj->yScale = scale;
    t->obj->setFillColor(g().mainCo);
    t->type = char(std::tolower(static_cast<unsigned char>(letter)));
    t->xLoc = x;
    t->yLoc = y;
    t->baseScale = scale;
    t->correctSize = big;
    return t;
}

void Tutorial::listen(const TilePtr& t, bool forPuzzle3) {
    // The tile owns its image and the image's tap handler would hold the tile, so a strong pointer
    // here would form a cycle that keeps both alive.
    std::weak_ptr<Tile> weak = t;
    onTapDo(t->obj, [this, weak, forPuzzle3] {
        auto tile = weak.lock();
        if (!tile) return;
        if (forPuzzle3) decideChoice(tile);
        else moveLetters(tile);
    });
}

void Tutorial::build(eng::Group& view) {
    view_ = &view;
    const float W = L_.W, H = L_.H, x0 = L_.left, y0 = L_.top;
    // Everything a previous run left in the members is dropped first, so a rebuilt scene doesn't
    // act on old tiles.
    theOrder_.clear();
    bank_.clear();
    bigTiles_.clear();
    puzzle3Tiles_.clear();
    outlines_.clear();
    wordGuessLetters_.clear();
    placeHolderss_.clear();
    pageObjs_.clear();
    titleScale_ = 1;

    // 1. the valid words
    dictTable_ = qround::buildDictionary(engine().resources());

    // 2. background, title, W _ _ D, the O and R tiles, hint
    auto bg = eng::newRect(view, x0 + W / 2, y0 + H / 2, W, H);
    bg->setFillColor(kDayBackground);
    startText_ = label(view, "Finish The", "GeosansLight", W / 6, x0 + W / 2, y0 + H / 8, kDefaultMain);
    const float big = 1.5f * L_.scale;
    // The four blanks are centred at 1/8, 3/8, 5/8 and 7/8 of the width. The inner two must match
    // the 3/8 and 5/8 targets in moveLetters.
    for (int i = 0; i < 4; ++i) {
        auto o = scaledIcon(view, L_, L_.icon("blankLetterOutlineFlat"), x0 + W * (2 * i + 1) / 8.f, y0 + H / 3, 1.5f);
        outlines_.push_back(o);
    }
    // Order matters: W and D take indices 0 and 1, O and R follow. changeSequence fades from index
    // 2 on, so that W and D stay for puzzle 2.
    bigTiles_.push_back(makeTile('W', x0 + W / 8, y0 + H / 3, big, true));
    bigTiles_.push_back(makeTile('D', x0 + 7 * W / 8, y0 + H / 3, big, true));
    auto o = makeTile('O', x0 + 3 * W / 8, y0 + 2 * H / 3, big, true);
    auto r = makeTile('R', x0 + 5 * W / 8, y0 + 2 * H / 3, big, true);
    bigTiles_.push_back(o);
    bigTiles_.push_back(r);
    wordDisplay_ = "w__d";
    hintText_ = label(view, "Tap the letters", "GeosansLight", W / 12, x0 + W / 2, y0 + 0.95f * H, kDefaultMain);

    // 3. puzzle 1 listens
    correctCount_ = 0;
    listen(o, false);
    listen(r, false);

    // 4. puzzle 2's bank: ten random letters with an O and an R placed in
    playLetters_.assign(10, 'a');
    // The random letters may themselves include O or R. moveLetters compares letters rather than
    // tiles, so such an extra tile solves the puzzle too.
    for (auto& c : playLetters_) c = char('A' + svc::randomInt(app(), 0, 25));
    const int oPos = int(svc::randomInt(app(), 1, 10));
    int rPos = int(svc::randomInt(app(), 1, 10));
    // O and R need different places, or the second would overwrite the first and the word could
    // not be guaranteed. An inner clash moves R one place left: both on 6 gives R on 5.
    if (rPos == oPos) {
        if (oPos >= 2 && oPos <= 9) rPos = oPos - 1;
        else {
            // At either end, R is drawn from the nine other places by skipping O's. With O on 1,
            // draws 1 to 9 become 2 to 10; with O on 10 they stay as drawn.
            rPos = int(svc::randomInt(app(), 1, 9));
            if (rPos >= oPos) ++rPos;
        }
    }
    playLetters_[std::size_t(oPos - 1)] = 'O';
    playLetters_[std::size_t(rPos - 1)] = 'R';

    // 6. puzzle 3's values
    myActives_ = 2;
    letterChoice1_.clear();
    letterChoice2_.clear();
}

void Tutorial::moveLetters(const TilePtr& t) {
    // Both blanks taken: further taps wait until the pair is home again.
    if (theOrder_.size() >= 2) return;
    const float W = L_.W, H = L_.H, x0 = L_.left, y0 = L_.top;
    // Taps go off at once, so one tile cannot fill both blanks.
    t->obj->onTap({});
    theOrder_.push_back(t);
    const bool second = theOrder_.size() == 2;
    // Bank tiles are made at two thirds of the big size and grow by 1.5 on the way; big tiles keep
    // their scale. With a layout scale of 1 both end at 1.5.
    const float bigScale = t->correctSize ? t->baseScale : 1.5f * t->baseScale;
    sched().tween(t->obj, {.x = x0 + (second ? 5 : 3) * W / 8, .y = y0 + H / 3, .xScale = bigScale, .yScale = bigScale,
                           .time = 500});
    t->obj->toFront();
    if (!second) return;
    // The tap order is the spelling order, as the first tile goes to the left blank. R then O
    // would read "WROD" and is turned down.
    if (theOrder_[0]->type == 'o' && theOrder_[1]->type == 'r') {
        changeSequence();
        return;
    }
    hintText_->setText("Try again");
    // Counted from the second tap, the wait covers the 500 ms flight and leaves the wrong pair in
    // view for another second.
    sched().after(1500, [this] {
        auto pair = theOrder_;
        for (std::size_t i = 0; i < pair.size(); ++i) {
            auto tile = pair[i];
            // Both tiles fly home in the same time, so only the last one's completion restores the
            // taps and empties theOrder_. Until then the full list makes moveLetters ignore the
            // rest of the bank.
            const bool last = i + 1 == pair.size();
            sched().tween(tile->obj, {.x = tile->xLoc, .y = tile->yLoc, .xScale = tile->baseScale,
                                      .yScale = tile->baseScale, .time = 500, .onComplete = [this, pair, last] {
                                          if (!last) return;
                                          for (auto& p : pair) listen(p, false);
                                          theOrder_.clear();
                                      }});
        }
    });
}

// Runs after puzzle 1 and again after puzzle 2. The texts finish fading at 500 + 400 = 900 ms,
// which is when "Correct!" is set unseen; it is fully visible at 1500 ms.
void Tutorial::changeSequence() {
    fadeOut(hintText_, 500, 400);
    fadeOut(startText_, 500, 400);
    sched().after(900, [this] {
        ++correctCount_;
        startText_->setText("Correct!");
        fadeIn(startText_, 100, 500);
    });
    sched().after(2500, [this] {
        auto placed = theOrder_;
        // Emptying the list reopens moveLetters for the next pair; the copy still holds the solved
        // tiles for the callback below.
        theOrder_.clear();
        fadeIn(hintText_, 500, 400);
        fadeOut(startText_, 500, 400);
        fadeIn(startText_, 1000, 500);
        if (correctCount_ == 1) buildBank();
        // Waits for the title's fade-out to end, so the new text is set while invisible. The
        // fade-in queued above starts 100 ms later, at 1000.
        sched().after(900, [this, placed] {
            if (correctCount_ == 1) {
                startText_->setText("How about now?");
                // titleScale_ is multiplied at each stage, never set anew, so every factor builds
                // on the earlier ones: 1, 0.75, 0.4875, then about 0.853 in checkWin and 0.384 in
                // conclusion.
                titleScale_ *= 0.75f;
                startText_->xScale = startText_->yScale = titleScale_;
                for (std::size_t i = 2; i < bigTiles_.size(); ++i) fadeOut(bigTiles_[i]->obj, 500, 400);
                outlines_[1]->toFront();
                outlines_[2]->toFront();
                for (auto& b : bank_) b->obj->toFront();
                // The pair that solved puzzle 1 stays in the blanks until it fades.
                for (auto& p : placed) bigTiles_.push_back(p);
            } else if (correctCount_ == 2) {
                // correctCount_ also marks the stage: 3 while puzzle 2 is being cleared, 4 once
                // the board is empty, and 5 when checkWin accepts the last word.
                correctCount_ = 3;
                startText_->setText("Let's try something harder!");
                titleScale_ *= 0.65f;
                startText_->xScale = startText_->yScale = titleScale_;
                hintText_->setText("Tap the letters");
                for (auto& t : bigTiles_) fadeOut(t->obj, 500, 400);
                for (auto& b : bank_) { b->obj->onTap({}); fadeOut(b->obj, 500, 400); }
                for (auto& o : outlines_) fadeOut(o, 500, 400);
                // The objects are removed when their 500 + 400 ms fade is over. The next callback
                // counts from the same moment, so puzzle 3 is drawn 200 ms after the board is
                // emptied.
                sched().after(900, [this] {
                    for (auto& t : bigTiles_) t->obj->removeSelf();
                    for (auto& b : bank_) b->obj->removeSelf();
                    for (auto& o : outlines_) o->removeSelf();
                    bigTiles_.clear();
                    bank_.clear();
                    outlines_.clear();
                    playLetters_.clear();
                    correctCount_ = 4;
                });
                sched().after(1100, [this] { startPracticalGame(); });
            }
        });
    });
}

// Lays the bank out in two rows of five with column centres at 0.1, 0.3, 0.5, 0.7 and 0.9 of the
// width. Tile 7 is column 2 of the lower row, so x is 0.3 W. Needs the ten letters that build put
// in playLetters_.
void Tutorial::buildBank() {
    const float W = L_.W, H = L_.H, x0 = L_.left, y0 = L_.top;
    for (int i = 1; i <= 10; ++i) {
        const int col = i <= 5 ? i : i - 5;
        const float x = x0 + col * W / 5 - W / 10;
        const float y = y0 + (i <= 5 ? 2.2f : 2.5f) * H / 3;
        auto t = makeTile(playLetters_[std::size_t(i - 1)], x, y, L_.scale, false);
        t->num = i;
        t->obj->alpha = 0;
        fadeIn(t->obj, 500, 500);
        listen(t, false);
        bank_.push_back(t);
    }
}

void Tutorial::startPracticalGame() {
    const float W = L_.W, H = L_.H, x0 = L_.left, y0 = L_.top;
    const std::string pattern = "_N_ER";
    for (int i = 0; i < 5; ++i) {
        const float x = x0 + (i + 1) * W / 5 - W / 10;
        eng::ObjPtr o;
        if (pattern[std::size_t(i)] == '_') {
            o = scaledIcon(*view_, L_, L_.icon("blankLetterOutlineFlat"), x, y0 + H / 3);
            o->setFillColor(g().mainCo);
        } else {
            // Only the image is kept. N, E and R are never passed to listen, so they take no taps.
            o = makeTile(pattern[std::size_t(i)], x, y0 + H / 3, L_.scale, false)->obj;
        }
        o->alpha = 0;
        fadeIn(o, 500, 400);
        wordGuessLetters_.push_back(o);
    }
    for (int i = 0; i < 5; ++i) {
        auto o = scaledIcon(*view_, L_, L_.icon("blankLetterOutlineFlat"), x0 + (i + 1) * W / 5 - W / 10, y0 + H / 3);
        o->alpha = 0;
        fadeIn(o, 500, 400);
        placeHolderss_.push_back(o);
    }
    wordDisplay_ = pattern;

    std::string fillers;
    // Draws all eight again until the set passes. The rule covers these eight alone: with "ud"
    // added afterwards, a bank may still hold three u's.
    do {
        fillers.clear();
        for (int i = 0; i < 8; ++i) fillers += char('a' + svc::randomInt(app(), 0, 25));
    } while (!tutorialFillersPass(fillers));
    // Guarantees that UNDER can be spelled whatever the draw gave.
    fillers += "ud";
    // The clock-seeded shuffle: from the last letter down, swap with one drawn from 1..i.
    svc::reseedFromClock(app());
    // The draw is 1-based and includes i itself, so a letter may stay where it is. For i = 10,
    // index 9 swaps with one of the indices 0 to 9.
    for (std::size_t i = fillers.size(); i > 1; --i)
        std::swap(fillers[i - 1], fillers[std::size_t(svc::randomInt(app(), 1, (long long)i)) - 1]);

    for (int i = 1; i <= 10; ++i) {
        const int col = i <= 5 ? i : i - 5;
        auto t = makeTile(fillers[std::size_t(i - 1)], x0 + col * W / 5 - W / 10, y0 + (i <= 5 ? 2.2f : 2.5f) * H / 3,
                          L_.scale, false);
        t->num = i;
        t->obj->alpha = 0;
        fadeIn(t->obj, 500, 400);
        listen(t, true);
        puzzle3Tiles_.push_back(t);
    }
    myActives_ = 2;
}

// The first tap fills the left blank and the second the middle one, whichever letters they are. An
// empty letterChoice1_ marks the first, so checkWin has to clear both choices before another try.
void Tutorial::decideChoice(const TilePtr& t) {
    if (myActives_ <= 0) return;
    const float W = L_.W, H = L_.H, x0 = L_.left, y0 = L_.top;
    const bool first = letterChoice1_.empty();
    (first ? letterChoice1_ : letterChoice2_) = std::string(1, t->type);
    t->obj->onTap({});
    for (auto& p : puzzle3Tiles_) p->obj->toFront();
    --myActives_;
    // W/10 and W/2 are the centres of columns 1 and 3, the blanks at indices 0 and 2 of "_N_ER".
    // Bank tiles already have the row's size, so no scaling is needed.
    sched().tween(t->obj, {.x = x0 + (first ? W / 10 : W / 2), .y = y0 + H / 3, .time = 500});
    wordDisplay_[first ? 0 : 2] = t->type;
    if (myActives_ == 0) checkWin();
}

void Tutorial::checkWin() {
    // The placed letters are lower case and the given ones upper case, as in "uNdER", so the guess
    // is brought to one case before comparing.
    const std::string guess = qround::toUpperWord(wordDisplay_);
    // Other dictionary words that fit the pattern win as well. UNDER is tested by itself, so the
    // puzzle can be solved even if the word list lacks it.
    if (guess == "UNDER" || dictTable_.contains(guess)) {
        fadeOut(hintText_, 500, 400);
        sched().tween(startText_, {.alpha = 0.f, .time = 400, .delay = 500, .onComplete = [this] {
                                       ++correctCount_;
                                       startText_->setText("Correct!");
                                       titleScale_ *= 1.75f;
                                       startText_->xScale = startText_->yScale = titleScale_;
                                       fadeIn(startText_, 1000, 500);
                                       sched().after(3000, [this] { conclusion(); });
                                   }});
        return;
    }
    hintText_->setText("Try again");
    // The guess is reset at once, but myActives_ stays 0 until the callback a second later, so
    // decideChoice ignores taps while the wrong word is in view.
    wordDisplay_ = "_N_ER";
    letterChoice1_.clear();
    letterChoice2_.clear();
    sched().after(1000, [this] {
        for (auto& p : puzzle3Tiles_) {
            sched().tween(p->obj, {.x = p->xLoc, .y = p->yLoc, .time = 500});
            listen(p, true);
        }
        myActives_ = 2;
    });
}

void Tutorial::conclusion() {
    const float W = L_.W, H = L_.H, x0 = L_.left, y0 = L_.top;
    for (auto& p : puzzle3Tiles_) fadeOut(p->obj, 0, 400);
    for (auto& o : wordGuessLetters_) fadeOut(o, 0, 400);
    for (auto& o : placeHolderss_) fadeOut(o, 0, 400);
    fadeOut(startText_, 0, 400);
    // Starts after the 400 ms fades. The layout values are captured by copy because this method
    // has returned by then.
    sched().after(500, [this, W, H, x0, y0] {
        startText_->setText("This concludes the Quillora Tutorial.");
        titleScale_ *= 0.45f;
        startText_->xScale = startText_->yScale = titleScale_;
        startText_->x = x0 + W / 2;
        startText_->y = y0 + H / 5;
        fadeIn(startText_, 0, 400);
    });
    // showRealFinale places the hint from the title's new position and scale, so it must run after
    // the 500 ms callback above.
    sched().after(1500, [this] { showRealFinale(); });
}

void Tutorial::showRealFinale() {
    const float W = L_.W, H = L_.H, x0 = L_.left, y0 = L_.top;
    auto control = [&](const std::string& text, float y) {
        auto t = label(*view_, text, "GeosansLight", W / 15, x0 + W / 2, y, kBlack);
        t->alpha = 0;
        fadeIn(t, 1400, 400);
        return t;
    };
    continueText_ = control("Go To Game", y0 + H / 2);
    restartText_ = control("Restart Tutorial", y0 + H / 2 + H / 15);
    learnMoreText_ = control("Learn More", y0 + H / 2 + 2 * H / 15);
    // The achievement is marked only when lastPage is "options", and on reaching the finale rather
    // than on opening the tutorial.
    if (g().lastPage == "options") app().records().markAchievement(rec::ach::tutorialFromSettings);
    onTapDo(continueText_, [this] { goToMainMenu(); });
    onTapDo(restartText_, [this] { goToTutorial(); });
    onTapDo(learnMoreText_, [this] { goToLearnMore(); });
    // Puts the hint below the title: the text height is multiplied by the title's scale, with H/40
    // added as a gap.
    hintText_->y = startText_->y + startText_->height() * titleScale_ + H / 40;
    hintText_->setText("You're now a Spelling Professional!");
    hintText_->xScale = hintText_->yScale = 0.8f;
    fadeIn(hintText_, 500, 400);
}

void Tutorial::goToMainMenu() {
    g().lastScreen = "else";
    changeScene(app(), scene::kMainMenu, eng::Effect::Fade);
}

void Tutorial::goToTutorial() {
    correctCount_ = 0;
    // The relay scene picks its target from this name, so it must be set before the change.
    g().lastScreen = "tutorial";
    for (auto& p : puzzle3Tiles_) p->obj->removeSelf();
    for (auto& o : wordGuessLetters_) o->removeSelf();
    for (auto& o : placeHolderss_) o->removeSelf();
    continueText_->removeSelf();
    restartText_->removeSelf();
    changeScene(app(), scene::kTransitionScreen);
}

void Tutorial::goToLearnMore() {
    const float W = L_.W;
    startText_->alpha = 0;
    hintText_->alpha = 0;
    // While sliding out the texts take no more taps.
    for (auto& t : {continueText_, restartText_, learnMoreText_}) t->onTap({});
    int i = 0;
    for (auto& t : {continueText_, restartText_, learnMoreText_}) {
        const bool last = i == 2;
        // The texts leave 100 ms apart, starting at 0, 100 and 200. The third ends last, at 950
        // ms, and it alone opens the next menu.
        sched().tween(t, {.x = t->x - W, .alpha = 0.f, .time = 750, .delay = 100.0 * i, .onComplete = [this, last] {
                              if (last) showMoreOptions();
                          }});
        ++i;
    }
}

void Tutorial::showMoreOptions() {
    const float W = L_.W, H = L_.H, x0 = L_.left, y0 = L_.top;
    // Takes the member by reference and replaces its text object, so the three members change
    // roles: continueText_ becomes "Symbols", restartText_ "Game Modes" and learnMoreText_ "Go To
    // Game".
    auto place = [&](std::shared_ptr<eng::Text>& t, const std::string& text, const std::string& font, float size, float y) {
        auto fresh = label(*view_, text, font, size, x0 + W / 2, y, kBlack);
        t->removeSelf();
        t = fresh;
        t->alpha = 0;
    };
    place(continueText_, "Symbols", "Raleway-Bold", 2 * W / 15, y0 + H / 2 - H / 10);
    place(restartText_, "Game Modes", "Raleway-Bold", 2 * W / 15, y0 + H / 2 + H / 10);
    place(learnMoreText_, "Go To Game", "GeosansLight", W / 15, y0 + H - H / 20);
    fadeIn(continueText_, 200, 100);
    fadeIn(restartText_, 200, 100);
    // The new texts get their tap handlers only when this fade ends, 300 ms after they are made.
    sched().tween(learnMoreText_, {.alpha = 1.f, .time = 100, .delay = 200, .onComplete = [this] {
                                       onTapDo(continueText_, [this] { showPage(true); });
                                       onTapDo(restartText_, [this] { showPage(false); });
                                       onTapDo(learnMoreText_, [this] { goToMainMenu(); });
                                   }});
}

void Tutorial::showPage(bool symbols) {
    const float W = L_.W, H = L_.H, x0 = L_.left, y0 = L_.top;
    // The menu texts are hidden rather than removed, because the Back handler shows the same
    // objects again.
    for (auto& t : {continueText_, restartText_, learnMoreText_}) t->alpha = 0;
    pageObjs_.clear();
    const eng::Color accent = kNightAccent;
    auto fixedIcon = [&](const std::string& name) { return "images/" + L_.profile.swizz + "/" + name + "-2560.png"; };
    if (symbols) {
        // tint marks the pictures that are recoloured with the accent; the other three keep their
        // own colours.
        const struct { const char* name; std::string pic; bool tint; } rows[7] = {
            {"Skip", fixedIcon("skip"), true},          {"Daily Goals", "images/Tut/flag.png", true},
            {"Leaderboards", "images/Tut/lead.png", true}, {"Settings", fixedIcon("settings"), true},
            {"Night Mode", fixedIcon("noffday"), false}, {"Sound Fx", fixedIcon("soff"), false},
            {"Music", fixedIcon("moff"), false}};
        for (int i = 0; i < 7; ++i) {
            const float y = y0 + H / 13 + i * H / 8;
            pageObjs_.push_back(label(*view_, rows[i].name, "GeosansLight", W / 13, x0 + W / 2, y, kBlack));
            auto icon = eng::newImage(*view_, rows[i].pic, x0 + W / 16 + W / 40, y, W / 8, W / 8);
            if (rows[i].tint) icon->setFillColor(accent);
            pageObjs_.push_back(icon);
        }
    } else {
        const struct { std::string pic; const char* text; } rows[3] = {
            {fixedIcon("calendar"), "25 new Words chosen every day. Play against your family and friends."},
            {"images/Tut/timeAttack.png", "20 Seconds to spell a word, Correct Answer resets your timer."},
            {"images/Tut/3strikes.png", "3 hearts try not to lose them. Wrong Answer = Broken heart,Skip = Broken heart"}};
        for (int i = 0; i < 3; ++i) {
            const float base = y0 + H / 13 + i * H / 3;
            auto c = eng::newCircle(*view_, x0 + W / 8 + W / 40, base + H / 16, W / 8);
            c->setFillColor(accent);
            auto pic = eng::newImage(*view_, rows[i].pic, c->x, c->y, 0.9f * W / 4, 0.9f * W / 4);
            // The narrower limit wins: at 320 by 480, H/3 gives 160 against 192 for 0.6 W, so the
            // text wraps at 160.
            auto text = eng::newText(*view_, {.text = rows[i].text, .font = "GeosansLight", .size = W / 17,
                                              .x = x0 + 0.625f * W, .y = base + H / 8 - H / 16,
                                              .width = std::min(H / 3, 0.6f * W), .align = eng::Align::Center});
            text->setFillColor(kBlack);
            pageObjs_.insert(pageObjs_.end(), {c, pic, text});
        }
    }
    backText_ = label(*view_, "Back to learn more", "GeosansLight", symbols ? W / 11 : W / 13, x0 + W / 2, 0, kBlack);
    // Set after creation because the position depends on the height of the finished text.
    backText_->y = y0 + H - backText_->height() / 2 - H / 60;
    pageObjs_.push_back(backText_);
    onTapDo(backText_, [this] {
        for (auto& t : {continueText_, restartText_, learnMoreText_}) t->alpha = 1;
        // The copy keeps this page's objects for the delayed removal, even if another page has
        // refilled pageObjs_ by then.
        auto objs = pageObjs_;
        for (auto& o : objs) o->alpha = 0;
        for (auto& o : objs) o->onTap({});
        sched().after(10, [objs] {
            for (auto& o : objs) o->removeSelf();
        });
    });
}

} // namespace quill
