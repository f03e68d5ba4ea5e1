/*
 * Draws modal alert cards one at a time and supplies the drawing helpers that the overlays share.
 * show puts an alert in queue_; showNext moves the front one into current_ and builds card_ for
 * it; a tapped button goes through choose to close, which removes the card, brings up the next
 * alert and runs the callback last. A set current_ means an alert is up, and show relies on that
 * to decide between showing and waiting.
 */
#include "platform/alerts.h"

#include <algorithm>

#include "engine/engine.h"
#include "platform/callLog.h"

namespace plat {

namespace ui {

float unit(const eng::Engine& engine) { return static_cast<float>(std::min(engine.width(), engine.height())); }

std::shared_ptr<eng::Group> newLayer(eng::Engine& engine, const std::string& name) {
    auto g = eng::newGroup(engine.overlay());
    g->name = name;
    return g;
}

std::shared_ptr<eng::Rect> newCover(eng::Group& parent, eng::Engine& engine, float alpha) {
    const float w = static_cast<float>(engine.width()), h = static_cast<float>(engine.height());
    auto r = eng::newRect(parent, w / 2, h / 2, w, h);
    r->fill = {0, 0, 0, alpha};
    r->onTap([](const eng::TapEvent&) { return true; });
    r->onTouch([](const eng::TouchEvent&) { return true; });
    return r;
}

std::shared_ptr<eng::Rect> newCard(eng::Group& parent, float x, float y, float w, float h) {
    auto r = eng::newRoundedRect(parent, x, y, w, h, std::min(w, h) * 0.06f);
    r->fill = {1, 1, 1, 1};
    r->stroke = {0.82f, 0.82f, 0.85f, 1};
    r->strokeWidth = 1;
    // Taps on the card itself go nowhere.
    r->onTap([](const eng::TapEvent&) { return true; });
    r->onTouch([](const eng::TouchEvent&) { return true; });
    return r;
}

std::shared_ptr<eng::Text> newLabel(eng::Group& parent, const std::string& text, float x, float y, float size,
                                    eng::Color color, float width) {
    auto t = eng::newText(parent, {.text = text, .font = kFont, .size = size, .x = x, .y = y, .width = width,
                                   .align = eng::Align::Center});
    t->fill = color;
    return t;
}

// Hit area and text are separate objects sharing one handler, and just the text is returned.
// Hiding or removing that text leaves the hit area in place, so a button that must vanish goes in
// a group of its own, as the ad close control does.
std::shared_ptr<eng::Text> newButton(eng::Group& parent, const std::string& label, float x, float y, float w, float h,
                                     float size, eng::Color color, std::function<void()> onTap) {
    auto hit = eng::newRect(parent, x, y, w, h);
    hit->fill = {1, 1, 1, 0}; // a clear fill: the object stays shown, so it takes taps
    auto fn = std::make_shared<std::function<void()>>(std::move(onTap));
    auto tap = [fn](const eng::TapEvent&) {
        auto keep = fn; // the handler may remove the button
        (*keep)();
        return true;
    };
    hit->onTap(tap);
    auto t = newLabel(parent, label, x, y, size, color);
    // The text lies over the hit area, so it needs the handler too; returning true keeps one tap
    // from running it twice.
    t->onTap(tap);
    return t;
}

std::shared_ptr<eng::Rect> newDivider(eng::Group& parent, float x, float y, float w, float h) {
    auto r = eng::newRect(parent, x, y, w, h);
    r->fill = kDivider;
    return r;
}

} // namespace ui

Alerts::Alerts(eng::Engine& engine, CallLog& log) : engine_(engine), log_(log) {}

Alerts::~Alerts() {
    *alive_ = false;
    // Alerts still waiting are dropped without their callbacks.
    if (card_) card_->removeSelf();
}

// Ids count up from 1. The log line is written when the alert is queued, which may be well before
// it appears.
int Alerts::show(std::string title, std::string message, std::vector<std::string> buttons, AlertCallback onChoice) {
    if (buttons.empty()) buttons.push_back("OK");
    log_.logCall("alert " + title);
    const int id = nextId_++;
    queue_.push_back({id, std::move(title), std::move(message), std::move(buttons), std::move(onChoice)});
    if (!current_) showNext();
    return id;
}

void Alerts::cancel(int id) {
    if (current_ && current_->id == id) {
        // Closing the shown alert also brings up the next one. An id that matches neither the
        // shown nor a queued alert has no effect.
        close(false, 0);
        return;
    }
    std::erase_if(queue_, [id](const Pending& p) { return p.id == id; });
}

bool Alerts::choose(int index) {
    if (!current_ || index < 1 || index > static_cast<int>(current_->buttons.size())) return false;
    close(true, index);
    return true;
}

std::string Alerts::currentTitle() const { return current_ ? current_->title : ""; }

void Alerts::showNext() {
    // current_ must be empty on entry: show tests for that, and close has already moved the old
    // alert out.
    if (queue_.empty()) return;
    current_ = std::make_unique<Pending>(std::move(queue_.front()));
    queue_.pop_front();

    const float W = static_cast<float>(engine_.width()), H = static_cast<float>(engine_.height());
    const float u = ui::unit(engine_);
    const float cardW = std::min(W * 0.82f, u * 0.82f);
    const float pad = u * 0.05f;
    const float titleSize = u / 17, textSize = u / 24, buttonSize = u / 20;
    const float rowH = u * 0.11f;

    card_ = ui::newLayer(engine_, "alert");
    ui::newCover(*card_, engine_, 0.45f);
    auto& g = *card_;
    // Lay the texts out first to size the card to them.
    auto title = ui::newLabel(g, current_->title, W / 2, 0, titleSize, ui::kInk, cardW - 2 * pad);
    std::shared_ptr<eng::Text> msg;
    if (!current_->message.empty())
        msg = ui::newLabel(g, current_->message, W / 2, 0, textSize, ui::kSubtle, cardW - 2 * pad);
    const auto& buttons = current_->buttons;
    const bool sideBySide = buttons.size() == 2;
    // On a 1000 x 2000 screen pad is 50 and rowH 110. A title 60 high and a message 100 high give
    // textH 185, so two buttons make cardH 70 + 185 + 60 + 110 = 425, and three stacked ones 645.
    const float textH = title->height() + (msg ? pad * 0.5f + msg->height() : 0);
    const float buttonsH = sideBySide ? rowH : rowH * static_cast<float>(buttons.size());
    const float cardH = pad * 1.4f + textH + pad * 1.2f + buttonsH;
    const float top = H / 2 - cardH / 2;

    auto card = ui::newCard(g, W / 2, H / 2, cardW, cardH);
    // The card is created last because its height depends on the texts, so it starts out above
    // them. Sending it back gives card, cover, texts; the cover is then child 1 and goes beneath
    // the card.
    g.moveToBack(card.get());
    g.moveToBack(g.child(1).get()); // keep the cover beneath the card
    title->y = top + pad * 1.4f + title->height() / 2;
    if (msg) msg->y = title->y + title->height() / 2 + pad * 0.5f + msg->height() / 2;
    float y = top + pad * 1.4f + textH + pad * 1.2f;
    const float left = W / 2 - cardW / 2;
    auto alive = alive_;
    for (size_t i = 0; i < buttons.size(); ++i) {
        const int index = static_cast<int>(i) + 1;
        float bx = W / 2, by = y + rowH / 2 + rowH * static_cast<float>(i), bw = cardW;
        if (sideBySide) {
            // With cardW 820 on a width of 1000, left is 90 and the two button centres fall at 295
            // and 705.
            bw = cardW / 2;
            bx = left + bw / 2 + bw * static_cast<float>(i);
            by = y + rowH / 2;
        }
        if (!sideBySide || i == 0) ui::newDivider(g, W / 2, by - rowH / 2, cardW, 1);
        if (sideBySide && i == 1) ui::newDivider(g, W / 2, by, 1, rowH);
        ui::newButton(g, buttons[i], bx, by, bw, rowH, buttonSize, ui::kAction, [this, alive, index] {
            if (*alive) choose(index);
        });
    }
}

void Alerts::close(bool answered, int index) {
    // Moving the alert out leaves current_ empty for showNext and keeps the callback alive in a
    // local. No member is touched after the callback, so it may queue alerts or even destroy this
    // object.
    auto done = std::move(current_);
    if (card_) {
        card_->removeSelf();
        card_.reset();
    }
    // The next alert comes up before the callback, which may queue another behind it.
    showNext();
    if (answered && done && done->onChoice) done->onChoice(index);
}

} // namespace plat
