/*
 * Shows a prize draw over the store: three rows light up in turn, and the one lit at the last step
 * pays its coins. The button drives it through Ready, Spinning and Closable, with timers doing the
 * work between the two taps. The number of steps is settled in the constructor and stored until
 * the prize is credited, so an interrupted spin can be run again with the same count. onCoins_ is
 * called after the credit and again after closing.
 */
#include "scripts/store/prizeSpin.h"

#include "platform/kvStore.h"
#include "platform/services.h"
#include "records/records.h"
#include "scripts/menuKit/menuServices.h"
#include "scripts/store/catalogue.h"
#include "scripts/store/purchaseDesk.h"

namespace quill::store {

using namespace menus;

// A nonzero resumed is the step count of an earlier spin and is used as it stands; zero draws a
// new count and stores it.
PrizeSpin::PrizeSpin(App& app, const Layout& L, eng::Group& view, eng::Scheduler& sched, Purse& purse,
                     std::function<void()> onCoins, int resumed)
    : app_(app), purse_(purse), onCoins_(std::move(onCoins)), timers_(sched) {
    const float W = L.W, H = L.H, x0 = L.left, y0 = L.top;
    const eng::Color back = app.g.backCo, main = app.g.mainCo;
    group_ = eng::newGroup(view);
    group_->name = "prizeSpin";
    eng::Group& sg = *group_;
    // Nothing beneath takes a tap until the spin is closed.
    auto veil = eng::newRect(sg, x0 + W / 2, y0 + H / 2, W, H);
    veil->setFillColor(0, 0, 0, 1);
    veil->alpha = 0.95f;
    veil->onTap([](const eng::TapEvent&) { return true; });

    // The "REWARD" band and the three prize rows, each under a layer that lights it.
    const float side = 13.f / 16 * W;
    const float cx = x0 + W / 2, cy = y0 + H / 2 - H / 10;
    const float top = cy - side / 2;
    auto band = eng::newRect(sg, cx, top + side / 6, side, side / 3);
    band->setFillColor(back);
    band->setStrokeColor(main);
    band->strokeWidth = W / 250;
    label(sg, "REWARD", "Roboto", W / 7, cx, band->y, main);
    // The band takes a third of the square and three rows of 2/9 fill the remaining two thirds
    // exactly.
    const float rowH = 2 * side / 9;
    for (int i = 0; i < 3; ++i) {
        const float y = top + side / 3 + (i + 0.5f) * rowH;
        auto row = eng::newRect(sg, cx, y, side, rowH);
        row->setFillColor(back);
        row->setStrokeColor(main);
        row->strokeWidth = W / 250;
        // Made after the row and before the text, so that an opaque layer hides the row's fill but
        // not the prize.
        auto layer = eng::newRect(sg, cx, y, side, rowH);
        layer->name = "prizeLayer" + std::to_string(i + 1);
        layers_.push_back(layer);
        texts_.push_back(label(sg, prizeRows()[static_cast<std::size_t>(i)].text, "Valera round", W / 15, cx, y, main));
    }
    // Made after the rows with a clear fill, so its thick border covers their edges and the prizes
    // show through.
    auto frame = eng::newRect(sg, cx, cy, side, side);
    frame->setFillColor(0, 0, 0, 0);
    frame->setStrokeColor(main);
    frame->strokeWidth = W / 25;

    // The button below the frame.
    const float bh = side / 4;
    button_ = eng::newRect(sg, cx, cy + side / 2 + bh, 0.8f * side, bh);
    button_->setFillColor(main);
    button_->setStrokeColor(back);
    button_->strokeWidth = W / 250;
    button_->name = "spinButton";
    buttonText_ = label(sg, "SPIN!", "Nunito", W / 10, cx, button_->y, back);
    numloop_ = resumed ? resumed : static_cast<int>(svc::randomInt(app, 15, 25));
    // Kept until the spin stops, so closing the app before that loses nothing.
    if (!resumed) app.services().store().save(kPendingSpinKey, plat::Value(numloop_));
    // The layers have no colour of their own until this first pass.
    for (int r = 1; r <= 3; ++r) lightRow(r, false);

    button_->onTap([this](const eng::TapEvent&) {
        tapButton();
        return true;
    });
}

// A tap while Spinning matches neither branch, so a second step timer cannot start.
void PrizeSpin::tapButton() {
    if (!isOpen()) return;
    if (state_ == State::Ready) {
        state_ = State::Spinning;
        button_->setFillColor(0.7f, 0.7f, 0.7f);
        button_->setStrokeColor(eng::Color{0.3f, 0.3f, 0.3f, 1});
        buttonText_->setFillColor(eng::Color{0.3f, 0.3f, 0.3f, 1});
        buttonText_->setText("Spinning!");
        stepTimer_ = timers_.every(100, [this] { spinStep(); }, numloop_);
    } else if (state_ == State::Closable) {
        close();
        onCoins_();
    }
}

// Rows count from 1, the vectors from 0.
void PrizeSpin::lightRow(int row, bool lit) {
    const Globals& g = app_.g;
    auto& layer = layers_[static_cast<std::size_t>(row - 1)];
    auto& text = texts_[static_cast<std::size_t>(row - 1)];
    if (lit) {
        layer->setFillColor(g.mainCo);
        layer->alpha = 0.5f;
        text->setFillColor(g.backCo);
    } else {
        layer->setFillColor(g.backCo);
        layer->alpha = 1.f;
        text->setFillColor(g.mainCo);
    }
    layer->setTag("lit", lit ? "1" : "0");
}

void PrizeSpin::spinStep() {
    if (!isOpen()) return;
    ++steps_;
    for (int r = 1; r <= 3; ++r) lightRow(r, false);
    lightRow(row_, true);
    // The winner is fixed before row_ moves on, because the blinking needs it afterwards. If the
    // light starts on row 1, 17 steps end on row 2.
    if (steps_ == numloop_) {
        prizeRow_ = row_;
        // The prize is the player's the moment the spin stops: a kill before "CLOSE" keeps it.
        purse_.setBalance(purse_.balance() + prizeRows()[static_cast<std::size_t>(prizeRow_ - 1)].coins);
        // The credit and the end of the pending spin are one write.
        app_.services().store().save({{rec::keys::themeTable, plat::Value(purse_.record())},
                                      {kPendingSpinKey, plat::Value()}});
        // Called once the new balance is stored.
        onCoins_();
        blinkTimer_ = timers_.every(100, [this] { spinBlink(); }, 4);
    }
    // Wraps 1, 2, 3 and back to 1.
    row_ = row_ % 3 + 1;
}

// Four calls light the winning row, darken it, light it and darken it again; the fourth also opens
// the way to closing, about 400 ms after the credit.
void PrizeSpin::spinBlink() {
    if (!isOpen()) return;
    const Globals& g = app_.g;
    lightRow(prizeRow_, blinks_ % 2 == 0);
    ++blinks_;
    if (blinks_ == 4) {
        buttonText_->setText("CLOSE");
        button_->setFillColor(g.mainCo);
        button_->setStrokeColor(g.backCo);
        buttonText_->setFillColor(g.backCo);
        state_ = State::Closable;
    }
}

// A second call does nothing. Closing before the last step leaves the stored count in place, since
// the step that credits the prize is what clears it.
void PrizeSpin::close() {
    if (!group_) return;
    stepTimer_.cancel();
    blinkTimer_.cancel();
    group_->removeSelf();
    group_.reset();
}

} // namespace quill::store
