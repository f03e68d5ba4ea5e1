#pragma once
// Each menu screen's load-time entry step: the shell's step, with this area's screen names.
#include "records/menuEntry.h"

namespace quill::menus {

using EntryState = MenuEntryState;
enum class MenuKind { Main, Play };
inline EntryState menuEntry(App& app, MenuKind kind) {
    return kind == MenuKind::Main ? menuEntryMain(app) : menuEntryPlayMenu(app);
}

} // namespace quill::menus
