#pragma once
// A modal text dialog over the current screen: a shade, a panel in the main colour with a title, an
// optional text input and one or two text buttons that close it and run the caller's action.
// It is the caller's: it lives in the group it was made in.
#include <functional>
#include <memory>
#include <string>

#include "engine/display.h"

namespace plat {
class TextBox;
}

namespace quill {

class App;

struct PopUpOptions {
    std::string kind;  // "Regular" (read-only text), "Double" (editable text), "Single" (one line), else none
    std::string title;
    std::string text;        // initial text of "Regular" and "Double"
    std::string placeholder; // "Double" and "Single"
    std::string firstLabel;
    std::string secondLabel; // "" for one button
    std::function<void()> firstAction, secondAction;
};

class PopUp : public eng::Group {
public:
    PopUp(App& app, const PopUpOptions& o);
    // The input's current text ("" without one).
    std::string myText;
    const std::string& returnText() const { return myText; }
    // Byte limit of the kind's input (0 without one).
    static std::size_t limitFor(const std::string& kind);

    // Test hooks: the pieces a player aims at.
    std::shared_ptr<eng::Rect> panel, divider, shade;
    std::shared_ptr<eng::Text> firstText, secondText, titleText;
    std::shared_ptr<plat::TextBox> input;

private:
    friend std::shared_ptr<PopUp> newPopUp(App&, eng::Group&, const PopUpOptions&);
    void layout();
    void edited(const std::string& text);
    bool panelTap(const eng::TapEvent& e);
    void close(const std::function<void()>& action);
    void dropFocus();
    App& app_;
    PopUpOptions o_;
};

// Builds the dialog on top of `parent`, gives its input the focus and sets `isBarActive` false.
std::shared_ptr<PopUp> newPopUp(App& app, eng::Group& parent, const PopUpOptions& o);
// Removes the most recently made dialog, if it is still open.
void closePopUp(App& app);

// The longest prefix of `text` of at most `maxBytes` bytes that does not cut a UTF-8 character.
std::string utf8Truncate(const std::string& text, std::size_t maxBytes);

} // namespace quill
