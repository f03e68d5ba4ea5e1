#pragma once
// The theme store "scripts.themeStore": themes and avatar packs bought and activated with coins,
// the COINS overlay with its coin packs, and the once-a-day video prize with its spin.
// The scene keeps the frame, the tab bar, the pager, the coin counts, the night look and the ways
// in and out; each tab, the COINS overlay and the prize spin are objects of their own (store/).
#include <memory>
#include <string>

#include "main.h"
#include "scripts/menuKit/menuKit.h"
#include "scripts/store/purchaseDesk.h"
#include "scripts/store/storeParts.h"

namespace quill {

namespace store {
class Pager;
class CoinShop;
class PrizeSpin;
} // namespace store

// Opens the store on its COINS overlay (the challenges menu's "Get Coins"). Back then returns to
// the challenges menu.
void openCoinShop(App& app);

class ThemeStore : public GameScene, private store::TabHost {
public:
    explicit ThemeStore(App& app);
    ~ThemeStore() override;
    void load() override;
    void build(eng::Group& view) override;
    void left() override;

    // What the screen shows, for tests.
    int currentPage() const;
    int numPage() const;
    int selectedTab() const;  // 0 Themes, 1 Avatars
    bool isCoinsOpen() const;
    bool isSpinOpen() const;
    const std::string& todayKey() const { return todayKey_; }

private:
    // What one build of the store holds, made afresh at every build.
    struct Visit;

    // The tab bar: a tap on tab `target` (1 Themes, 2 Avatars) swaps the tabs when it is the other one.
    void realChoice(int target);
    // Recolours the tab bar for the selected tab.
    void paintTabBar();
    // What the tabs are lent for this build.
    store::TabKit kit();
    void openThemes();
    void openAvatars();
    void updateCoins();
    void goToOptions();
    void iapStore();
    void grayOut();
    // Builds the prize spin; `resumed` is the step count of a paid spin that never stopped.
    void rewardSpinner(int resumed = 0);

    // store::TabHost
    store::CoinHeader makeCoinHeader() override;
    void theme() override;
    void repaint() override;
    void nightMode() override;
    void shortOfCoins() override;

    // Taken at every entry.
    menus::Layout L_;
    float notch_ = 0;
    int entry_ = 0;  // counts entries, so a late alert answer never acts on a later visit
    std::string todayKey_;
    plat::TablePtr themeOptions_, avatarOptions_, achs_;
    // Outlives every visit: a purchase may come back at any time.
    store::PurchaseDesk desk_;
    std::unique_ptr<Visit> visit_;
    // The visit a rebuild replaced, kept (stopped) while its group is on its way out.
    std::unique_ptr<Visit> previous_;
};

} // namespace quill
