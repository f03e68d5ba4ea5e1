#pragma once
// The theme store "scripts.themeStore": themes and avatar packs bought and activated with coins,
// the COINS overlay with its coin packs, and the once-a-day video prize with its spin.
#include <memory>
#include <string>
#include <vector>

#include "main.h"
#include "scripts/menuKit/menuKit.h"
#include "scripts/store/purchaseDesk.h"

namespace quill {

// Opens the store on its COINS overlay (the challenges menu's "Get Coins"). Back then returns to
// the challenges menu.
void openCoinShop(App& app);

class ThemeStore : public GameScene {
public:
    explicit ThemeStore(App& app);
    void load() override;
    void build(eng::Group& view) override;

    // What the screen shows, for tests.
    int currentPage() const { return currentPage_; }
    int numPage() const { return numPage_; }
    int selectedTab() const { return themeIsActive_; }  // 0 Themes, 1 Avatars
    bool isCoinsOpen() const { return coins_ != nullptr; }
    bool isSpinOpen() const { return spin_ != nullptr; }
    const std::string& todayKey() const { return todayKey_; }

private:
    // frame
    void makeCoinHeader();
    void realChoice(int target);
    void switchChoice();
    void paintTabBar();
    void wireCoinTaps();
    bool swipePages(const eng::TouchEvent& ev);
    void moveToPage(bool pageChange);
    void checkScreen();
    void homePages();
    void updateCoins();
    void nightMode();
    void goToOptions();
    void click();
    void insufficientFunds();
    void forgetCount(const std::shared_ptr<eng::Text>& t);
    int balance() const;
    void setBalance(int coins);

    // Themes tab
    void createThemeSection();
    void destroyThemeSec();
    void paintDots();
    void fullScreenTheme(int n);
    void activateListener();
    void closeFullScreenTheme();

    // Avatars tab
    void createAvatarSection();
    void destroyAvatarSection();
    void fullscreenAvatar(int p);
    void avatarActionText();
    void activateAvatar();
    void closeFullScreenAvatar();

    // COINS overlay and the video row
    bool iapStore();
    void buyItem(int row);
    void closeIAP();
    bool isRedeemed();
    void redeemedLook();
    void grayOut();
    void checkIfLoaded();

    // prize spin
    // Builds the spin; `resumed` is the step count of a paid spin that never stopped (a kill).
    void rewardSpinner(int resumed = 0);
    void spinStep();
    void spinBlink();
    void lightRow(int row, bool lit);
    void closeSpin();

    menus::Layout L_;
    float notch_ = 0;
    int visit_ = 0;  // counts entries, so a late alert answer never acts on a later visit
    std::string todayKey_;
    plat::TablePtr themeOptions_, avatarOptions_, achs_;
    int currentCoins_ = 0;
    std::vector<std::weak_ptr<eng::Text>> coinUpdaters_;
    int themeIsActive_ = 0;
    int currentPage_ = 1, numPage_ = 1;
    std::vector<eng::ObjPtr> myObjects_;
    eng::Handle clampTimer_, videoPoll_;
    store::PurchaseDesk desk_;

    // frame objects
    std::shared_ptr<eng::Rect> background_, wordBanner_, nightVeil_;
    std::shared_ptr<eng::Text> logoText_;
    std::shared_ptr<eng::Image> backButton_;
    std::shared_ptr<eng::Circle> bButtonBacking_;
    std::shared_ptr<eng::Image> coinButton_;
    std::shared_ptr<eng::Text> coinText_;
    std::shared_ptr<eng::Rect> tabRects_[2];
    std::shared_ptr<eng::Text> tabTexts_[2];

    // the pager
    std::shared_ptr<eng::Group> pageGroup_;
    bool isOnTheme_ = true;
    eng::ObjPtr swipeSurface_;
    float startPos_ = 0, prevPos_ = 0;
    bool focused_ = false;

    // Themes tab
    std::vector<std::shared_ptr<eng::Circle>> themeButtons_;
    std::vector<std::shared_ptr<eng::Text>> themeButtonLabels_, themeCategoryLabels_;
    std::vector<std::shared_ptr<eng::Rect>> themePageDots_;
    // What both detail pages show: a dark backdrop that takes every touch, the name banner, the close
    // X on its disc and the live coin count.
    struct PageHeader {
        std::shared_ptr<eng::Rect> banner;
        std::shared_ptr<eng::Image> x, coin;
        std::shared_ptr<eng::Circle> xCircle;
        std::shared_ptr<eng::Text> count;
    };
    void dressDetailPage(eng::Group& pg, PageHeader& page, const std::string& name);
    struct ThemePage : PageHeader {
        std::shared_ptr<eng::Group> group;
        std::shared_ptr<eng::Rect> button;
        std::shared_ptr<eng::Text> name, label;
        int num = 0, type = 1;  // 1 "Buy Theme", 2 "Activate", 3 "DeActivate"
    };
    std::unique_ptr<ThemePage> themePage_;

    // Avatars tab
    std::shared_ptr<eng::Text> avatarTitle_;
    std::vector<std::shared_ptr<eng::Image>> packTiles_;
    std::vector<std::shared_ptr<eng::Text>> packLabels_;
    struct PackPage : PageHeader {
        std::shared_ptr<eng::Group> group;
        std::shared_ptr<eng::Rect> preview, button;
        std::shared_ptr<eng::Text> controlText, aText;
        std::vector<std::shared_ptr<eng::Image>> photos;
        int myChosen = 1;
    };
    std::unique_ptr<PackPage> packPage_;

    // COINS overlay
    struct CoinsOverlay {
        std::shared_ptr<eng::Group> group;
        std::shared_ptr<eng::Rect> backdrop, banner;
        std::shared_ptr<eng::Image> x;
        std::vector<std::shared_ptr<eng::Rect>> rows;
        std::vector<std::shared_ptr<eng::Text>> amounts, prices, tags;
        std::vector<std::shared_ptr<eng::Image>> badgeTints;
    };
    std::shared_ptr<CoinsOverlay> coins_;
    std::string retReward_;
    // Row 5's amount and tag texts, recorded at every row tap (`myFirstObj`, `mySecondObj`).
    std::weak_ptr<eng::Text> myFirstObj_, mySecondObj_;

    // prize spin
    struct Spin {
        std::shared_ptr<eng::Group> group;
        std::vector<std::shared_ptr<eng::Rect>> layers;
        std::vector<std::shared_ptr<eng::Text>> texts;
        std::shared_ptr<eng::Rect> button;
        std::shared_ptr<eng::Text> buttonText;
        int numloop = 15, steps = 0, row = 1, prizeRow = 1, blinks = 1;
        enum class State { Ready, Spinning, Closable } state = State::Ready;
        eng::Handle stepTimer, blinkTimer;
    };
    std::unique_ptr<Spin> spin_;
};

} // namespace quill
