#pragma once
// The tutorial: W _ _ D with two tiles, the same word with a bank of ten, then _N_ER with the word
// round's tile rules; then its finale with "Go To Game", "Restart Tutorial" and "Learn More".
#include <memory>
#include <string>
#include <vector>

#include "main.h"
#include "round/wordLists.h"
#include "menuEntry.h"
#include "scripts/menuKit/menuKit.h"

namespace quill {

// The eight filler letters of the last puzzle pass when no letter occurs three or more times
// and at most two letters occur twice.
bool tutorialFillersPass(const std::string& fillers);

class Tutorial : public GameScene {
public:
    using GameScene::GameScene;
    void load() override;
    void build(eng::Group& view) override;

    int correctCount() const { return correctCount_; }
    const std::vector<char>& playLetters() const { return playLetters_; }
    // The last puzzle's ten bank tiles in bank order, with their letters (lower case).
    std::vector<std::pair<char, eng::ObjPtr>> lastBank() const {
        std::vector<std::pair<char, eng::ObjPtr>> out;
        for (const auto& t : puzzle3Tiles_) out.emplace_back(t->type, t->obj);
        return out;
    }

private:
    struct Tile {
        std::shared_ptr<eng::Image> obj;
        char type = 0;  // lower case
        int num = 0;    // bank position 1-10, 0 for the big tiles
        float xLoc = 0, yLoc = 0, baseScale = 1;
        bool correctSize = false;
    };
    using TilePtr = std::shared_ptr<Tile>;

    TilePtr makeTile(char letter, float x, float y, float scale, bool big);
    void listen(const TilePtr& t, bool forPuzzle3);
    void moveLetters(const TilePtr& t);
    void changeSequence();
    void buildBank();
    void startPracticalGame();
    void decideChoice(const TilePtr& t);
    void checkWin();
    void conclusion();
    void showRealFinale();
    void goToMainMenu();
    void goToTutorial();
    void goToLearnMore();
    void showMoreOptions();
    void showPage(bool symbols);
    void fadeIn(const eng::ObjPtr& o, double delay, double time);
    void fadeOut(const eng::ObjPtr& o, double delay, double time);

    menus::Layout L_;
    MenuEntryState entry_;
    eng::Group* view_ = nullptr;
    qround::WordList dictTable_;
    int correctCount_ = 0;
    std::vector<TilePtr> theOrder_, bank_, bigTiles_, puzzle3Tiles_;
    std::vector<eng::ObjPtr> outlines_, wordGuessLetters_, placeHolderss_, pageObjs_;
    std::vector<char> playLetters_;
    std::string wordDisplay_;
    std::string letterChoice1_, letterChoice2_;
    int myActives_ = 0;
    std::shared_ptr<eng::Text> startText_, hintText_, continueText_, restartText_, learnMoreText_, backText_;
    float titleScale_ = 1;
};

} // namespace quill
