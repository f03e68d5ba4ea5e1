/*
 * Builds a letter cell from the picture, scale and optional backing circle that the look supplies,
 * choosing between a letter's tile and an open outline.
 */
#include "round/tileCell.h"

#include "engine/engine.h"
#include "theme.h"

namespace qround {

namespace {
// Changes only a to z; other characters pass through.
char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
} // namespace

TileCell makeCell(eng::Group& into, quill::App& app, const RoundLook& look, eng::Point at, char letter) {
    const quill::ScreenLayout& s = app.screen();
    const std::string path = letter ? look.tilePicture(s, upper(letter)) : look.outlinePicture(s);
    TileCell cell;
    if (look.tileBacking()) {
        const eng::Point size = app.engine().imageSize(path);
        const float h = size.y > 0 ? size.y : 96.f;
        cell.backing = eng::newCircle(into, at.x, at.y, 0.4f * h * look.backingScale(s));
        cell.backing->setFillColor(1, 1, 1);
        // Made even for an open cell, so a null backing always means the look has none.
        cell.backing->isVisible = letter != 0;
    }
    cell.image = eng::newImage(into, path, at.x, at.y);
    cell.image->xScale = cell.image->yScale = look.tileScale(s);
    cell.image->setTag("themeType", "buttons");
    quill::setNightRole(cell.image, quill::NightRole::Accent);
    // An outline gets no tint here.
    if (letter) cell.image->setFillColor(quill::kDefaultMain);
    return cell;
}

} // namespace qround
