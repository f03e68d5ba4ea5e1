#pragma once
// The store's Themes tab: 18 theme circles on three pages with their page dots, and the detail
// page that buys, activates and deactivates a theme.
#include <memory>
#include <vector>

#include "scripts/store/storeParts.h"

namespace quill::store {

class ThemesTab : public Tab {
public:
    // Builds the tab on its first page (every theme's owned flag is written and saved first).
    explicit ThemesTab(const TabKit& kit);
    void addThemed(std::vector<eng::ObjPtr>& objects) const override;
    void remove() override;

private:
    // The dots show the pager's current page.
    void paintDots();
    void fullScreenTheme(int n);
    // The detail page's action button: buy, activate or deactivate, by its state.
    void activateListener();
    void closeFullScreenTheme();

    TabKit kit_;
    plat::TablePtr themeOptions_;
    CoinHeader header_;
    std::vector<std::shared_ptr<eng::Circle>> themeButtons_;
    std::vector<std::shared_ptr<eng::Text>> themeButtonLabels_, themeCategoryLabels_;
    std::vector<std::shared_ptr<eng::Rect>> themePageDots_;

    struct ThemePage : PageHeader {
        std::shared_ptr<eng::Rect> button;
        std::shared_ptr<eng::Text> name, label;
        int num = 0, type = 1;  // 1 "Buy Theme", 2 "Activate", 3 "DeActivate"
    };
    std::unique_ptr<ThemePage> page_;
};

} // namespace quill::store
