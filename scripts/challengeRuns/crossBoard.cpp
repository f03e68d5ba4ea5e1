/*
 * Deals, lays out and judges a pair of crossing words. `deal` picks a letter and two words for it,
 * places the cells from `crossGeometry` and fills the bank. `judge` and `goalWords` both rebuild
 * the two guesses from the placed letters with `guesses`. They depend on the `letter_` kept by the
 * last `deal`, so a board must be dealt before it is judged.
 */
#include "scripts/challengeRuns/crossBoard.h"

#include <iostream>

#include "engine/engine.h"
#include "platform/services.h"
#include "round/roundContext.h"
#include "round/wordLists.h"

namespace quill::challenges {

using qround::BoardSet;
using qround::Judgement;
using qround::Verdict;

// Falls back to an edge of 96 when the image reports no height, so the cells never collapse to
// nothing for that reason.
float crossCellSize(App& app, const ScreenLayout& layout) {
    const eng::Point size = app.engine().imageSize(iconPath(layout.profile, "blankLetterOutlineFlat"));
    const float edge = size.y > 0 ? size.y : 96.f;
    return edge * float(layout.ratios.scale);
}

CrossGeometry crossGeometry(const ScreenLayout& layout, float cellSize, float topRowDrop) {
    const auto& geo = layout.geometry;
    const float W = float(geo.screenWidth), H = float(geo.screenHeight);
    const float left = float(geo.screenLeft), top = float(geo.screenTop);
    CrossGeometry c;
    // Closer together than the word row, and small enough that five stacked cells fit between the
    // title and the bank.
    const float bankTop = top + 6.75f * H / 11 - H / 44;
    const float roomDown = bankTop - (top + H / 11);
    // The smallest limit wins. `roomDown` comes to half the screen height, and 5.6 cells are
    // allowed in it for the five stacked ones, which leaves some air above and below.
    c.cell = std::min({cellSize * 1.08f, W / 6.5f, roomDown / 5.6f});
    const float x1 = left + W / 20 + c.cell / 2;
    // Centre of the lowest cell, whose bottom edge is thus 0.15 of a cell above the bank. The
    // across row lies three cells higher, as it holds the down word's second letter.
    const float yDown5 = bankTop - 0.65f * c.cell;
    const float yCross = yDown5 - 3 * c.cell;
    for (int k = 0; k < 5; ++k) c.cells[size_t(k)] = {x1 + float(k) * c.cell, yCross};
    const float x2 = x1 + c.cell;
    // The down word runs through `cells[1]`: one cell above it and three below. The shared cell is
    // stored once, which makes nine cells, not ten.
    c.cells[5] = {x2, yCross - c.cell};
    for (int k = 1; k <= 3; ++k) c.cells[size_t(5 + k)] = {x2, yCross + float(k) * c.cell};
    // The info panel in the corner right of the down word and above the across word.
    const float panelLeft = x2 + 0.75f * c.cell, panelRight = left + W - W / 40;
    // The panel starts lower by the notch drop and ends 0.1 of a cell above the across word's top
    // edge.
    const float panelTop = top + H / 11 + topRowDrop + H / 60, panelBottom = yCross - 0.6f * c.cell;
    c.info = {(panelLeft + panelRight) / 2, (panelTop + panelBottom) / 2};
    c.infoWidth = panelRight - panelLeft;
    c.infoHeight = panelBottom - panelTop;
    // The help line right of the down word, under the across word.
    c.help = {(x2 + 0.75f * c.cell + left + W) / 2, yCross + 1.6f * c.cell};
    return c;
}

BoardSet CrossBoard::deal(qround::RoundContext& r) {
    auto& rng = r.app().services().random();
    const auto dir = r.app().engine().resources();
    const std::string_view letters = qround::crossLetters;
    // The draw is from 1 to the count, so 1 is taken off for the index. Starting at a random
    // letter and wrapping round tries each one at most once.
    const size_t first = size_t(rng.range(1, int64_t(letters.size())) - 1);
    std::vector<std::string> words;
    // A letter whose file is missing or too short gives way to the next one.
    for (size_t k = 0; k < letters.size() && words.size() < 2; ++k) {
        letter_ = letters[(first + k) % letters.size()];
        words = qround::buildDictionaryCross(dir, letter_);
        if (words.size() < 2) std::cerr << "cross board: fewer than two words for " << letter_ << "\n";
    }
    // With no usable letter the set returned is empty, without words, cells or tiles.
    if (words.size() < 2) return {};
    BoardSet set;
    const auto i = size_t(rng.range(1, int64_t(words.size())) - 1);
    set.words.push_back(words[i]);
    // The first word is taken out before the second is drawn, so the same entry can't be picked
    // twice.
    words.erase(words.begin() + std::ptrdiff_t(i));
    set.words.push_back(words[size_t(rng.range(1, int64_t(words.size())) - 1)]);

    // No notch drop is passed, because it affects only the info panel and not the cells.
    const CrossGeometry g = crossGeometry(r.layout(), crossCellSize(r.app(), r.layout()));
    for (size_t c = 0; c < 9; ++c) set.cells.push_back({g.cells[c], c == 1 ? letter_ : char(0)});
    // Cell 1 is left out because its letter is given. Placed letters 0 to 3 therefore belong to
    // the across word and 4 to 7 to the down word.
    set.fillOrder = {0, 2, 3, 4, 5, 6, 7, 8};
    auto lower = [](char ch) { return (ch >= 'A' && ch <= 'Z') ? char(ch - 'A' + 'a') : ch; };
    // Two random letters plus four from each word make ten tiles. CRANE and BRICK add c, a, n, e
    // and b, i, c, k; their shared R is skipped.
    for (int f = 0; f < 2; ++f) set.tiles += char('a' + rng.range(1, 26) - 1);
    for (const auto& w : set.words)
        for (size_t p : {0u, 2u, 3u, 4u}) set.tiles += lower(w[p]);
    set.shufflePasses = 5;
    return set;
}

std::array<std::string, 2> CrossBoard::guesses(char crossLetter, const std::string& placed) {
    std::string p = placed;
    // Padding to eight lets an unfinished board be read too: with R given, "can" becomes "cRan_"
    // and "_R___", while "canebick" becomes "cRane" and "bRick".
    p.resize(8, '_');
    return {std::string{p[0], crossLetter, p[1], p[2], p[3]}, std::string{p[4], crossLetter, p[5], p[6], p[7]}};
}

Judgement CrossBoard::judge(qround::RoundContext& r, const BoardSet& set, const std::string& placed) {
    const auto [across, down] = guesses(letter_, placed);
    // Compared in capitals, because the guesses mix cases.
    const std::string a = qround::toUpperWord(across), d = qround::toUpperWord(down);
    const std::string w1 = qround::toUpperWord(set.words[0]), w2 = qround::toUpperWord(set.words[1]);
    // The dealt words may stand either way round, since both have the crossing letter in second
    // place. Any other pair is solved only if both words are in the dictionary.
    const bool dealt = (a == w1 && d == w2) || (a == w2 && d == w1);
    const bool listed = r.isDictionaryWord(across) && r.isDictionaryWord(down);
    return {.verdict = dealt || listed ? Verdict::Solved : Verdict::Wrong};
}

// Reports the words the player built, which can differ from the dealt ones when `judge` accepted
// another pair.
std::vector<std::string> CrossBoard::goalWords(const BoardSet&, const std::string& placed) const {
    const auto g = guesses(letter_, placed);
    return {g[0], g[1]};
}

} // namespace quill::challenges
