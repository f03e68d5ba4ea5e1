#pragma once
// A one-line text box with keyboard focus: a tap focuses it, typed text (the window's keyboard or
// the driver's `type`) goes into the focused box, "deleteBack" removes the last character and
// "enter" submits. One box per engine has the focus at a time.
#include <functional>
#include <memory>
#include <string>

#include "engine/display.h"

namespace plat {

struct TextBoxEvent {
    std::string phase; // "began" (focus gained), "editing" (text changed), "submitted" (enter), "ended" (focus lost)
    std::string text;
};
using TextBoxListener = std::function<void(const TextBoxEvent&)>;

struct TextBoxOptions {
    float x = 0, y = 0;           // centre
    float width = 300, height = 50;
    std::string font = "Roboto";
    float size = 24;
    std::string text;             // initial contents
    std::string placeholder;      // grey hint while empty
    size_t maxLength = 64;        // in bytes of UTF-8; longer input is cut
    eng::Color textColor{0.1f, 0.1f, 0.12f, 1}; // the typed text (the hint stays grey)
    bool transparent = false;     // no white field or frame: the text sits on what lies beneath
};

class TextBox : public eng::Group {
public:
    TextBox(eng::Engine& engine, const TextBoxOptions& o);
    ~TextBox() override;

    const std::string& text() const { return text_; }
    // Replaces the contents without an "editing" event.
    void setText(std::string t);
    // Focus moves here (taking it from any other box) or away. Sends "began" / "ended".
    void setFocus(bool on);
    bool hasFocus() const;
    void onEvent(TextBoxListener l) { listener_ = std::move(l); }

private:
    friend std::shared_ptr<TextBox> newTextBox(eng::Group&, const TextBoxOptions&);
    void wire();
    void refresh();
    void send(const char* phase);
    void typed(const std::string& s);
    bool keyed(const std::string& key);
    eng::Engine& eng_;
    TextBoxOptions opts_;
    std::string text_;
    std::shared_ptr<eng::Rect> frame_;
    std::shared_ptr<eng::Text> label_;
    std::shared_ptr<eng::Rect> caret_;
    TextBoxListener listener_;
    int textId_ = 0, keyId_ = 0;
};

// Makes a text box on top of `parent` (whose engine it uses).
std::shared_ptr<TextBox> newTextBox(eng::Group& parent, const TextBoxOptions& o);

} // namespace plat
