#pragma once
// Native-style alerts: a modal card over the scene with a title, a message and buttons. The card
// lives in the engine's overlay, so a scene change neither hides nor destroys it. Alerts queue:
// one is shown at a time, the next when it is answered.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/display.h"

namespace eng {
class Engine;
} // namespace eng

namespace plat {

class CallLog;

// Called with the chosen button, 1-based (the first button is 1).
using AlertCallback = std::function<void(int index)>;

class Alerts {
public:
    Alerts(eng::Engine& engine, CallLog& log);
    ~Alerts();
    Alerts(const Alerts&) = delete;
    Alerts& operator=(const Alerts&) = delete;

    // Queues an alert and returns its id; shown at once when no other alert is up. No buttons
    // gives one "OK". Logs "alert <title>". The callback runs after the card is gone.
    int show(std::string title, std::string message, std::vector<std::string> buttons,
             AlertCallback onChoice = {});
    // Closes the alert (shown or queued) without calling its callback.
    void cancel(int id);
    // Answers the alert on show as if its button `index` (1-based) was tapped; false when none is up
    // or the index is out of range.
    bool choose(int index);
    bool isShowing() const { return current_ != nullptr; }
    // The title of the alert on show ("" when none) and the number still waiting behind it.
    std::string currentTitle() const;
    size_t queued() const { return queue_.size(); }

private:
    struct Pending {
        int id;
        std::string title, message;
        std::vector<std::string> buttons;
        AlertCallback onChoice;
    };
    void showNext();
    void close(bool answered, int index);
    eng::Engine& engine_;
    CallLog& log_;
    std::deque<Pending> queue_;
    std::unique_ptr<Pending> current_;
    std::shared_ptr<eng::Group> card_;
    int nextId_ = 1;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The look shared by every platform overlay (alerts, store sheet, ads, game-service screens).
namespace ui {
inline constexpr const char* kFont = "Roboto";
inline constexpr eng::Color kInk{0.13f, 0.13f, 0.15f, 1};
inline constexpr eng::Color kSubtle{0.42f, 0.42f, 0.46f, 1};
inline constexpr eng::Color kAction{0.0f, 0.45f, 0.92f, 1};
inline constexpr eng::Color kDivider{0.86f, 0.86f, 0.88f, 1};

// A group in the engine's overlay, on top of everything shown there.
std::shared_ptr<eng::Group> newLayer(eng::Engine& engine, const std::string& name);
// A full-screen black cover at `alpha` that swallows every tap and touch beneath it.
std::shared_ptr<eng::Rect> newCover(eng::Group& parent, eng::Engine& engine, float alpha);
// A white rounded card centred at x, y.
std::shared_ptr<eng::Rect> newCard(eng::Group& parent, float x, float y, float w, float h);
// A text centred at x, y (wrapped in `width` when above 0).
std::shared_ptr<eng::Text> newLabel(eng::Group& parent, const std::string& text, float x, float y, float size,
                                    eng::Color color, float width = 0);
// A tappable text with a generous transparent hit area of w x h behind it.
std::shared_ptr<eng::Text> newButton(eng::Group& parent, const std::string& label, float x, float y, float w, float h,
                                     float size, eng::Color color, std::function<void()> onTap);
// A thin divider line.
std::shared_ptr<eng::Rect> newDivider(eng::Group& parent, float x, float y, float w, float h);
// The unit the overlays are sized by: the screen's shorter side.
float unit(const eng::Engine& engine);
} // namespace ui

} // namespace plat
