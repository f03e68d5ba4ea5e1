/*
 * Takes the replay name from the shared state before resetting it to "else", then fades to the
 * scene it gives.
 */
#include "scripts/transitionScreen.h"

#include "scripts/navigation.h"

namespace quill {

void TransitionScreen::build(eng::Group&) {
    sched().after(100, [this] { goToAnotherScreen(); });
}

void TransitionScreen::goToAnotherScreen() {
    std::string target = relayTarget(g().lastScreen);
    g().lastScreen = "else";
    changeScene(app(), target, eng::Effect::Fade);
}

} // namespace quill
