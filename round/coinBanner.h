#pragma once
// The coin banner over the results: the avatar, the balance and the gain,
// which counts over into the balance one coin every 100 ms, then "Okay".
// It changes no record; the caller credits the coins.

#include <memory>
#include <vector>

#include "engine/display.h"
#include "engine/scheduler.h"
#include "main.h"
#include "platform/value.h"
#include "screen.h"

namespace qround {

using quill::ScreenLayout;
using quill::iconPath;

class CoinBanner {
public:
    // `themeTable` is the live record: its entry 1 is the balance shown when the count ends.
    CoinBanner(quill::GameScene& scene, const ScreenLayout& layout, plat::Table& themeTable);
    ~CoinBanner();
    // Opens the banner on top of the scene's group and returns at once (`coinBannerShow`).
    void show(int coins, double oldTotal);
    // The banner's panel and all on it as show() makes them, into a group that is never shown:
    // what a window can get ready before the banner opens.
    void prepareParts(eng::Group& into, int coins);
    // Removes every part of the banner and stops the count ("Okay").
    void close();
    bool isOpen() const { return cover_ != nullptr; }

private:
    void parts(eng::Group& view, double oldTotal);
    void showAvatar(eng::Group& view);
    void showBalance(eng::Group& view, double oldTotal);
    void countStep();
    void finish();

    quill::GameScene& scene_;
    const ScreenLayout& layout_;
    plat::Table& themeTable_;
    int coins_ = 0;
    int left_ = 0;  // coins still to move
    double oldTotal_ = 0;
    std::shared_ptr<eng::Rect> cover_, panel_;
    std::shared_ptr<eng::Circle> circle_;
    std::shared_ptr<eng::Image> avatar_, coin_;
    std::shared_ptr<eng::Text> balance_, gain_, okay_;
    eng::Tasks count_;  // the count calls back into the banner: it goes with it
};

} // namespace qround
