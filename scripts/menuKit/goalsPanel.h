#pragma once
// The main menu's daily goals panel: the avatar, "Daily Goals" and today's three goals as
// sentences, met ones greyed, progress on a tap, and the way to a new avatar.
#include <functional>
#include <string>
#include <vector>

#include "engine/scheduler.h"
#include "main.h"
#include "scripts/menuKit/menuKit.h"

namespace quill::menus {

// The sentence of a goal kind (1-based, in the kinds' order) with its target and letter filled in.
std::string goalSentence(int kindIndex, long long target, const std::string& letter);
// 1-based position of a goal kind name ("letterFront" ...) in the kinds' list, 0 when unknown.
int goalKindIndex(const std::string& kind);

class GoalsPanel {
public:
    // `showGoals`: builds the panel in `view` below `veil`; `closeX`, `closeY` is where the close
    // button sits. `toStore` runs when the player asks for a new avatar.
    void show(App& app, eng::Scheduler& sched, eng::Group& view, const Layout& L, float closeX, float closeY,
              const eng::ObjPtr& veil, std::function<void()> toStore);
    void close();
    bool isOpen() const { return group_ != nullptr; }

private:
    App* app_ = nullptr;
    std::shared_ptr<eng::Group> group_;
};

} // namespace quill::menus
