/*
 * A single-line text field drawn from engine shapes, with at most one focused box per engine. Text
 * and key events from the engine reach the boxes through listeners, and a box without focus
 * ignores them. Each change updates the text or the focus map first, then redraws with refresh(),
 * then tells the listener through send().
 */
#include "platform/textBox.h"

#include <map>

#include "engine/engine.h"

namespace plat {

namespace {

// The focused box of each engine.
std::map<const eng::Engine*, TextBox*>& focusMap() {
    // Keyed by engine so that several game instances in one process each have their own focus. The
    // pointers do not own the boxes, which is why the destructor removes its entry.
    static std::map<const eng::Engine*, TextBox*> m;
    return m;
}

// Cuts to at most `max` bytes without splitting a UTF-8 sequence.
std::string cutUtf8(std::string s, size_t max) {
    if (s.size() <= max) return s;
    // s[n] is the first byte to be dropped; while it is a continuation byte the cut would split a
    // character, so it moves back. "aé" is 3 bytes, and with max 2 the cut moves from 2 to 1,
    // leaving "a".
    size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    s.resize(n);
    return s;
}

void popUtf8(std::string& s) {
    if (s.empty()) return;
    // Steps back over continuation bytes to the lead byte, so one call removes a whole code point.
    size_t n = s.size() - 1;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    s.resize(n);
}

} // namespace

TextBox::TextBox(eng::Engine& engine, const TextBoxOptions& o)
    : eng::Group(&engine), eng_(engine), opts_(o), text_(cutUtf8(o.text, o.maxLength)) {}

TextBox::~TextBox() {
    auto& m = focusMap();
    auto it = m.find(&eng_);
    // Another box may have taken the focus since, and its entry must stay.
    if (it != m.end() && it->second == this) m.erase(it);
    if (textId_) eng_.removeListener(textId_);
    if (keyId_) eng_.removeListener(keyId_);
}

// Separate from the constructor because shared_from_this() works only once a shared_ptr owns the
// box; newTextBox() calls it after the insert.
void TextBox::wire() {
    x = opts_.x;
    y = opts_.y;
    frame_ = eng::newRoundedRect(*this, 0, 0, opts_.width, opts_.height, opts_.height * 0.18f);
    frame_->fill = {1, 1, 1, opts_.transparent ? 0.f : 1.f}; // still there to take the focusing tap
    frame_->stroke = {0.7f, 0.7f, 0.74f, 1};
    frame_->strokeWidth = opts_.transparent ? 0.f : 2.f;
    label_ = eng::newText(*this, {.text = "", .font = opts_.font, .size = opts_.size, .x = -opts_.width / 2 + opts_.height * 0.3f,
                                  .y = 0, .align = eng::Align::Left});
    label_->anchorX = 0;
    caret_ = eng::newRect(*this, 0, 0, 2, opts_.size * 1.1f);
    caret_->fill = {0.0f, 0.45f, 0.92f, 1};
    // The callbacks hold a weak pointer: a strong one, kept by the box's own frame, would keep the
    // box alive for good.
    std::weak_ptr<TextBox> self = std::static_pointer_cast<TextBox>(shared_from_this());
    frame_->onTap([self](const eng::TapEvent&) {
        if (auto s = self.lock()) s->setFocus(true);
        return true;
    });
    textId_ = eng_.addTextListener([self](const std::string& t) {
        if (auto s = self.lock()) s->typed(t);
    });
    keyId_ = eng_.addKeyListener([self](const eng::KeyEvent& k) {
        auto s = self.lock();
        return s && k.down && s->keyed(k.keyName);
    });
    refresh();
}

bool TextBox::hasFocus() const {
    auto& m = focusMap();
    auto it = m.find(&eng_);
    // A box taken off the display does not count as focused, even while its map entry remains.
    return it != m.end() && it->second == this && !isRemoved();
}

void TextBox::setFocus(bool on) {
    auto& m = focusMap();
    if (on) {
        if (hasFocus() || isRemoved()) return;
        auto it = m.find(&eng_);
        TextBox* old = it == m.end() ? nullptr : it->second;
        // The map changes before the old box is refreshed, because refresh() asks hasFocus()
        // whether to show the caret.
        m[&eng_] = this;
        if (old) {
            old->refresh();
            old->send("ended");
        }
        refresh();
        send("began");
    } else {
        if (!hasFocus()) return;
        m.erase(&eng_);
        refresh();
        send("ended");
    }
}

// Sends no event, so a listener hears "editing" only for the user's changes and may call this
// without a loop.
void TextBox::setText(std::string t) {
    text_ = cutUtf8(std::move(t), opts_.maxLength);
    refresh();
}

void TextBox::refresh() {
    // The shapes do not exist until wire() has run.
    if (!label_) return;
    const bool empty = text_.empty();
    label_->setText(empty ? opts_.placeholder : text_);
    label_->fill = empty ? eng::Color{0.6f, 0.6f, 0.63f, 1} : opts_.textColor;
    const bool focused = hasFocus();
    frame_->stroke = focused ? eng::Color{0.0f, 0.45f, 0.92f, 1} : eng::Color{0.7f, 0.7f, 0.74f, 1};
    caret_->isVisible = focused;
    caret_->x = label_->x + (empty ? 0 : label_->width()) + 2;
}

void TextBox::send(const char* phase) {
    if (listener_) {
        auto l = listener_; // the listener may replace itself or remove the box
        l({phase, text_});
    }
}

void TextBox::typed(const std::string& s) {
    if (!hasFocus() || s.empty()) return;
    const auto before = text_;
    text_ = cutUtf8(text_ + s, opts_.maxLength);
    // In a full box the cut gives back the old text, so nothing is sent: with maxLength 5, "hello"
    // plus "x" stays "hello".
    if (text_ == before) return;
    refresh();
    send("editing");
}

bool TextBox::keyed(const std::string& key) {
    if (!hasFocus()) return false;
    if (key == "deleteBack") {
        if (!text_.empty()) {
            popUtf8(text_);
            refresh();
            send("editing");
        }
        // The key counts as handled even when there was nothing to delete.
        return true;
    }
    if (key == "enter") {
        // Submitting leaves both text and focus as they are; closing the box is up to the
        // listener.
        send("submitted");
        return true;
    }
    return false;
}

std::shared_ptr<TextBox> newTextBox(eng::Group& parent, const TextBoxOptions& o) {
    auto box = std::make_shared<TextBox>(*parent.engine(), o);
    parent.insert(box);
    box->wire();
    return box;
}

} // namespace plat
