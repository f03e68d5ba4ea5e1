/*
 * Builds the modal dialog and turns taps and typing into a text and an action. `newPopUp` inserts
 * the group into its parent before `layout` fills it, then focuses the input that `layout` made.
 * Typing passes through `edited` into `myText`, and a tap on the panel goes to `panelTap`, which
 * picks an action and hands it to `close`. `closePopUp` takes the dialog away without running
 * either action.
 */
#include "popUp.h"

#include <cmath>

#include "main.h"
#include "platform/textBox.h"

namespace quill {

// The first byte left out decides the cut: while it is a continuation byte, the cut moves back.
// With "aé" (3 bytes) and a limit of 2, byte 2 continues the é, so the cut drops to 1 and "a"
// remains. Reading `text[cut]` is in range because the text is longer than the limit here.
std::string utf8Truncate(const std::string& text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    std::size_t cut = maxBytes;
    // Step back over continuation bytes so the cut falls between characters.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut);
}

// `layout` uses this for the read-only text as well as the input, and `edited` applies it again to
// typed text.
std::size_t PopUp::limitFor(const std::string& kind) {
    if (kind == "Regular" || kind == "Double") return 200;
    if (kind == "Single") return 12;
    return 0;
}

PopUp::PopUp(App& app, const PopUpOptions& o) : eng::Group(&app.engine()), app_(app), o_(o) {}

void PopUp::layout() {
    eng::Engine& e = app_.engine();
    const float W = float(e.width()), H = float(e.height());
    const float cx = W / 2, cy = H / 2;
    const eng::Color backCo = app_.g.backCo;

    shade = eng::newRect(*this, cx, cy, W, H);
    shade->setFillColor(0, 0, 0);
    shade->alpha = 0.7f;
    // A tap beside the panel ends the typing but leaves the dialog open.
    shade->onTap([this](const eng::TapEvent&) { dropFocus(); return true; });
    shade->onTouch([](const eng::TouchEvent&) { return true; });

    const float Pw = 0.95f * W, Ph = H / 2;
    panel = eng::newRect(*this, cx, cy, Pw, Ph);
    panel->setFillColor(app_.g.mainCo);
    panel->name = "popUpPanel";
    panel->onTouch([this](const eng::TouchEvent&) { dropFocus(); return false; });
    panel->onTap([this](const eng::TapEvent& ev) { return panelTap(ev); });
    const float pBottom = cy + Ph / 2;

    const float ruleY = cy - Ph / 3;
    auto rule = eng::newRect(*this, cx, ruleY, 0.9f * Pw, H / 250);
    rule->setFillColor(0, 0, 0);
    rule->alpha = 0.5f;

    // The divider is more than decoration: `panelTap` takes its vertical extent as the tap band of
    // the buttons. It is therefore built for one button too and merely hidden, and changing its
    // height or place moves the active area.
    const float divH = Ph / 7;
    divider = eng::newRect(*this, cx, pBottom - divH / 1.8f, H / 250, divH);
    divider->setFillColor(0, 0, 0);
    divider->alpha = 0.3f;

    const std::size_t limit = limitFor(o_.kind);
    if (o_.kind == "Regular") {
        // Read-only: the text itself, wrapped in the box.
        auto body = eng::newText(*this, {.text = utf8Truncate(o_.text, limit), .font = "Ubuntu-Regular.ttf", .size = W / 20,
                                         .x = cx, .y = cy - H / 15, .width = Pw - W / 25, .align = eng::Align::Center});
        body->setFillColor(backCo);
        myText = body->text();
    } else if (o_.kind == "Double" || o_.kind == "Single") {
        const bool single = o_.kind == "Single";
        const float boxW = Pw - W / 25, boxH = single ? H / 15 : H / 5;
        const float boxY = single ? cy : cy - H / 15;
        // "Single" starts empty whatever `text` the options carry; "Double" starts with their
        // text, cut to the limit.
        input = plat::newTextBox(*this, {.x = cx, .y = boxY, .width = boxW, .height = boxH, .font = "Ubuntu-Regular.ttf",
                                         .size = (single ? boxH : H / 15) * 0.6f,
                                         .text = single ? "" : utf8Truncate(o_.text, limit),
                                         .placeholder = o_.placeholder, .maxLength = limit,
                                         .textColor = single ? backCo : eng::Color{0, 0, 0, 1},
                                         .transparent = single});
        // Taken from the box at once, so `returnText` is right even if nothing is ever typed.
        myText = input->text();
        // Enter stores the text and gives up the focus; it runs no action and leaves the dialog
        // open. Losing the focus sends "ended", which stores the text once more.
        input->onEvent([this](const plat::TextBoxEvent& ev) {
            if (ev.phase == "editing") edited(ev.text);
            else if (ev.phase == "submitted") { myText = input->text(); dropFocus(); }
            else if (ev.phase == "ended") myText = input->text();
        });
        if (single) {
            auto line = eng::newRect(*this, cx, boxY + boxH / 2 + H / 500, boxW, H / 250);
            line->setFillColor(0, 0, 0);
        }
    }

    titleText = eng::newText(*this, {.text = o_.title, .font = "Ubuntu-Bold.ttf", .size = W / 12, .x = cx,
                                     .y = ruleY - H / 500, .align = eng::Align::Center});
    titleText->anchorY = 1;
    titleText->setFillColor(backCo);

    const bool two = !o_.secondLabel.empty();
    const float labelBottom = pBottom - divH / 4;
    firstText = eng::newText(*this, {.text = o_.firstLabel, .font = "Ubuntu-Regular.ttf", .size = W / 18,
                                     .x = two ? cx - Pw / 4 : cx, .y = labelBottom, .align = eng::Align::Center});
    firstText->anchorY = 1;
    firstText->setFillColor(backCo);
    if (two) {
        secondText = eng::newText(*this, {.text = o_.secondLabel, .font = "Ubuntu-Regular.ttf", .size = W / 18,
                                          .x = cx + Pw / 4, .y = labelBottom, .align = eng::Align::Center});
        secondText->anchorY = 1;
        secondText->setFillColor(backCo);
    } else {
        divider->isVisible = false;
    }
    app_.g.isBarActive = false;
}

void PopUp::edited(const std::string& text) {
    std::string cut = utf8Truncate(text, limitFor(o_.kind));
    // `setText` sends no "editing" event, so this correction does not call `edited` again.
    if (cut != text && input) input->setText(cut);
    myText = cut;
}

// With a second action the panel's halves decide: on a 400-wide screen x = 199 runs the first and
// x = 200 the second. Without one, the tap must fall within the label's width around the middle,
// so an 80-wide label accepts 160 to 240. Taps above or below the divider's band just drop the
// focus.
bool PopUp::panelTap(const eng::TapEvent& ev) {
    // Done before an action is chosen, so "ended" has updated `myText` by the time the action
    // reads it.
    dropFocus();
    const eng::Bounds band = divider->screenBounds();
    if (ev.y < band.yMin || ev.y > band.yMax) return true;
    const float middle = app_.engine().width() / 2.f;
    if (o_.secondAction) {
        close(ev.x < middle ? o_.firstAction : o_.secondAction);
    } else if (std::fabs(ev.x - middle) <= firstText->width() / 2) {
        close(o_.firstAction);
    }
    return true;
}

// The bar flag is restored and the dialog removed before the action runs, so an action that opens
// another dialog has the last word on `isBarActive`. An empty action simply closes.
void PopUp::close(const std::function<void()>& action) {
    app_.g.isBarActive = true;
    auto keep = std::static_pointer_cast<PopUp>(shared_from_this()); // the action may drop the caller's last hold
    std::function<void()> run = action;
    if (!isRemoved()) removeSelf();
    if (run) run();
}

void PopUp::dropFocus() {
    if (input && input->hasFocus()) input->setFocus(false);
}

std::shared_ptr<PopUp> newPopUp(App& app, eng::Group& parent, const PopUpOptions& o) {
    auto p = std::make_shared<PopUp>(app, o);
    parent.insert(p);
    p->layout();
    p->toFront();
    // The input exists only after `layout`, and not for the kinds without one.
    if (p->input) p->input->setFocus(true);
    app.g.lastPopUp = p;
    return p;
}

void closePopUp(App& app) {
    // The global reference does not keep the dialog alive, and a caller may still hold one that is
    // already closed, so both cases are checked.
    if (auto p = app.g.lastPopUp.lock())
        if (!p->isRemoved()) p->removeSelf();
}

} // namespace quill
