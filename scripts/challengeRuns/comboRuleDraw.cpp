/*
 * Draws the Combo rules and plays the draw as a moving highlight over three rows of three boxes.
 * The result is fixed when the draw starts, as a step count for each row; the animation only walks
 * to it and writes the box numbers to the shared game state. Timers lead from row to row, then to
 * the reveal, and a tap after that calls the caller's continuation once. Stopping cancels the
 * timers but keeps the counts, so a resumed draw plays from the top and ends on the same boxes.
 */
#include "scripts/challengeRuns/comboRuleDraw.h"

#include "scripts/menuKit/menuServices.h"
#include "theme.h"

namespace quill::challenges {

using namespace menus;

namespace {
constexpr const char* kTitles[3] = {"Handicap", "Removed", "Time"};
constexpr const char* kCaptions[3][3] = {{"Hearts", "No Skips", "Time Punish"},
                                         {"Blanks", "Blanks", "Blanks"},
                                         {"Fixed Time", "Time Reset", "Time Addition"}};
constexpr double kStepMs = 150;
constexpr double kPauseMs = 500;
} // namespace

// Row and box count from 1; anything outside 1 to 3 gives an empty caption.
std::string comboCaption(int row, int box) {
    if (row < 1 || row > 3 || box < 1 || box > 3) return "";
    return kCaptions[row - 1][box - 1];
}

void ComboRuleDraw::start(App& app, eng::Scheduler& sched, eng::Group& parent, const Layout& L, float cardFactor,
                          std::function<void()> goToCombination) {
    stop();
    // These counts alone decide the rules. The highlight starts on box 1 and moves one box a step,
    // so 7 steps light 1, 2, 3, 1, 2, 3, 1 and choose box 1.
    for (auto& s : steps_) s = int(svc::randomInt(app, 6, 15));
    wordComplete_ = int(svc::randomInt(app, 10, 25));
    started_ = true;
    continued_ = false;
    run(app, sched, parent, L, cardFactor, std::move(goToCombination));
}

// Replays an owed draw on a new screen without drawing again; does nothing if none is owed.
void ComboRuleDraw::resume(App& app, eng::Scheduler& sched, eng::Group& parent, const Layout& L, float cardFactor,
                           std::function<void()> goToCombination) {
    if (!isOwed()) return;
    stop();
    run(app, sched, parent, L, cardFactor, std::move(goToCombination));
}

void ComboRuleDraw::stop() {
    pending_.cancelAll();
}

// Shared by start and resume. The app and scheduler are kept as plain pointers for the timers, so
// stop() has to run before either goes away.
void ComboRuleDraw::run(App& app, eng::Scheduler& sched, eng::Group& parent, const Layout& L, float cardFactor,
                        std::function<void()> goToCombination) {
    app_ = &app;
    sched_ = &sched;
    L_ = L;
    cardFactor_ = cardFactor;
    goToCombination_ = std::move(goToCombination);
    const float W = L.W, H = L.H;

    group_ = eng::newGroup(parent);
    group_->name = "comboDraw";
    panel_ = eng::newRect(*group_, L.left + W / 2, L.top + H / 2, W, H);
    panel_->setFillColor(kBlack);
    panel_->name = "comboPanel";
    // Until "Tap to Continue" shows, every tap ends here.
    panel_->onTouch([](const eng::TouchEvent&) { return true; });
    onTapDo(panel_, [] {});

    const float factor = isIPadClassScreen(W, H, false) ? 0.8f : 1.f;
    side_ = W / 5 * factor;
    // Choices of an earlier draw must not remain, since the reveal prefers this list to the step
    // counts.
    app.g.myDecided.clear();
    row_ = 1;

    float titleY = L.top + 1.5f * H / 20;
    for (int r = 1; r <= 3; ++r) {
        buildRow(r, titleY);
        // Each title is placed from the bottom of the boxes above it, so the rows follow the box
        // size.
        titleY = rows_[size_t(r - 1)].boxY + side_ / 2 + H / 15;
    }

    const double s1 = steps_[0], s2 = steps_[1], s3 = steps_[2];
    startRow(1);
    // Each row starts 500 ms after the last step of the one before, which must be over because the
    // rows share one counter and highlight. With 7, 9 and 12 steps, row 2 starts at 1550 ms, row 3
    // at 3400 ms and the reveal at 5700 ms.
    pending_.keep(sched.after(kStepMs * s1 + kPauseMs, [this] { startRow(2); }));
    pending_.keep(sched.after(kStepMs * (s1 + s2) + 2 * kPauseMs, [this] { startRow(3); }));
    pending_.keep(sched.after(kStepMs * (s1 + s2 + s3) + 3 * kPauseMs, [this] { showInMotion(); }));
    // Set on each run, so a resumed draw puts back the word count drawn at the start.
    app.g.wordComplete = wordComplete_;
}

void ComboRuleDraw::buildRow(int r, float titleY) {
    const float W = L_.W, H = L_.H;
    Row& row = rows_[size_t(r - 1)];
    row.title = label(*group_, kTitles[r - 1], "Raleway-Bold", H / 20, L_.left + W / 2, titleY, kWhite);
    row.title->name = "comboTitle" + std::to_string(r);
    row.boxY = titleY + 1.15f * side_;
    const eng::Color symbol = app_->g.backCo;
    for (int b = 1; b <= 3; ++b) {
        auto box = eng::newGroup(*group_);
        // Centres at one sixth, one half and five sixths of the width. The frame and symbol sit at
        // the group's origin, so moving the group later carries both.
        box->x = L_.left + W * (2 * b - 1) / 6.f;
        box->y = row.boxY;
        box->name = "comboBox" + std::to_string(r) + std::to_string(b);
        auto frame = eng::newRect(*box, 0, 0, side_, side_);
        frame->setFillColor(0, 0, 0, 0);
        frame->setStrokeColor(kWhite);
        frame->strokeWidth = W / 48;
        const float bar = W / 48;
        auto picture = [&](const char* name) {
            auto img = eng::newImage(*box, std::string("images/") + name + ".png", 0, 0, side_ / 2, side_ / 2);
            img->setFillColor(symbol);
        };
        auto text = [&](const char* t) { label(*box, t, "Anton", H / 15, 0, 0, symbol); };
        auto rect = [&](float w, float h) { eng::newRect(*box, 0, 0, w, h)->setFillColor(symbol); };
        if (r == 1) {
            if (b == 1) picture("bigHeart");
            else if (b == 2) picture("bigSkip");
            else rect(side_ / 2, bar);
        } else if (r == 2) {
            text(b == 1 ? "2" : b == 2 ? "3" : "4");
        } else {
            if (b == 1) text("S");
            else if (b == 2) picture("reset");
            else {
                // Two crossed bars form a plus for added time; the single bar in the first row is
                // the matching minus.
                rect(side_ / 2, bar);
                rect(bar, side_ / 2);
            }
        }
        row.boxes[size_t(b - 1)] = box;
        row.frames[size_t(b - 1)] = frame;
    }
}

void ComboRuleDraw::startRow(int r) {
    row_ = r;
    counter_ = 0;
    highlight_ = 1;
    // The repeat count is the row's step count, so the timer ends by itself on the chosen box.
    pending_.keep(sched_->every(kStepMs, [this] { switchColor(); }, steps_[size_t(r - 1)]));
}

// One step: clears the row's frames, lights the current box and moves on. The choice is recorded
// before the move, because afterwards highlight_ already names the next box.
void ComboRuleDraw::switchColor() {
    counter_ += 1;
    Row& row = rows_[size_t(row_ - 1)];
    for (auto& f : row.frames) f->setStrokeColor(kWhite);
    row.frames[size_t(highlight_ - 1)]->setStrokeColor(app_->g.mainCo);
    if (counter_ == steps_[size_t(row_ - 1)]) {
        auto& decided = app_->g.myDecided;
        if (decided.size() < size_t(row_)) decided.resize(size_t(row_), 0);
        decided[size_t(row_ - 1)] = highlight_;
    }
    // Cycles 1, 2, 3 and back to 1: 3 % 3 + 1 = 1.
    highlight_ = highlight_ % 3 + 1;
}

void ComboRuleDraw::showInMotion() {
    const float W = L_.W, H = L_.H;
    auto tap = label(*group_, "Tap to Continue", "GeosansLight", W / 12 * cardFactor_, L_.left + W / 2,
                     L_.top + 17 * H / 20, kWhite);
    tap->name = "tapToContinue";
    tap->isVisible = false;
    const auto& decided = app_->g.myDecided;
    for (int r = 1; r <= 3; ++r) {
        Row& row = rows_[size_t(r - 1)];
        // If the list is too short to hold this row, the box is worked out from the step count
        // instead.
        const int chosen = decided.size() >= size_t(r) ? decided[size_t(r - 1)] : stopBox(steps_[size_t(r - 1)]);
        for (int b = 1; b <= 3; ++b)
            if (b != chosen) row.boxes[size_t(b - 1)]->isVisible = false;
        row.title->setText(comboCaption(r, chosen));
        row.title->alpha = 0;
        // Box 1 already stands at W / 6, where the chosen box belongs, so only boxes 2 and 3
        // slide.
        if (chosen != 1) pending_.keep(sched_->tween(row.boxes[size_t(chosen - 1)], {.x = L_.left + W / 6, .time = 500}));
        // The longest caption would run off a phone's edge.
        if (r == 3 && chosen == 3) {
            row.title->xScale = 0.95f * L_.ratioH;
            row.title->yScale = 0.95f * L_.ratioW;
        }
        eng::TweenParams p{.x = L_.left + 0.625f * W, .y = row.boxY, .alpha = 1.f, .time = 500};
        // The three captions move for the same 500 ms, so the last one's end is enough to allow
        // the tap.
        if (r == 3)
            p.onComplete = [this, tap] {
                tap->isVisible = true;
                onTapDo(panel_, [this] {
                    // Further taps during the scene change must not call the continuation again.
                    if (continued_) return;
                    continued_ = true;
                    goToCombination_();
                });
            };
        pending_.keep(sched_->tween(row.title, std::move(p)));
    }
}

} // namespace quill::challenges
