#pragma once
// The results overlay of a word round: the dealt targets with their judged
// guesses (a preview, and an expanded list in pages), "Play Again" and the
// mode's exit.

#include <memory>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/scheduler.h"

namespace qround {

class RoundContext;

// Pages of `rows` rows: row i (1-based) lies on page ceil(i / rows), as its k-th row.
struct PagePlace {
    int page = 1;
    int row = 1;
};
PagePlace pagePlace(int i, int rowsPerPage);
int pageCount(int rows, int rowsPerPage);

class ResultsOverlay {
public:
    explicit ResultsOverlay(RoundContext& round);
    ~ResultsOverlay();
    // The preview (`resultsScreen` without the coins and the pacing the round runs).
    void show();
    // The preview's fixed title, box, heads and exits as show() makes them, in a group of their
    // own that is never shown: what a window can get ready before the round ends.
    std::shared_ptr<eng::Group> fixedParts();
    // "Expand Results".
    void resultsScreenExpand();
    void restartGame();
    void goToMainMenu();
    void goShrink();
    void previousPage() { turnPage(-1); }
    void nextPage() { turnPage(+1); }
    int currentPage() const { return currentPage_; }
    // The results title, for the round's theme list.
    eng::ObjPtr title() const { return title_; }

private:
    struct Colours {
        bool night = false;
        eng::Color main;
    };
    Colours colours();
    void showTitle();
    void showBox();
    void showExits();
    void showRows();
    void listenPreview(bool on);
    void turnPage(int by);
    void dissapearPage();
    void reappearPage();
    void updatePageButtons();
    int rowsPerPage() const;
    std::string attemptsLabel(int row) const;  // row 1-based

    RoundContext& round_;
    std::shared_ptr<eng::Group> preview_, expanded_;
    std::shared_ptr<eng::Text> title_, expandText_, playAgainText_, exitText_;
    std::shared_ptr<eng::Text> shrinkText_, prevText_, nextText_;
    std::vector<std::vector<eng::ObjPtr>> pages_;  // per page, its row texts
    int currentPage_ = 1;
    eng::Handle pageWait_, shrinkWait_;
    bool leaving_ = false;
};

} // namespace qround
