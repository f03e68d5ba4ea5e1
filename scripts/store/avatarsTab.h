#pragma once
// The store's Avatars tab: six packs at 75 coins, and the pack page whose members are swiped one
// per page and chosen as the player's avatar.
#include <memory>
#include <vector>

#include "scripts/store/storeParts.h"

namespace quill::store {

class AvatarsTab : public Tab {
public:
    // Builds the tab; each tile shows a member of its pack drawn at random.
    explicit AvatarsTab(const TabKit& kit);
    void addThemed(std::vector<eng::ObjPtr>& objects) const override;
    void remove() override;

private:
    void fullscreenAvatar(int p);
    // The action button's text for the member on the current page.
    void avatarActionText();
    void activateAvatar();
    void closeFullScreenAvatar();
    // The member on the pager's current page.
    const std::string& shownMember() const;

    TabKit kit_;
    CoinHeader header_;
    std::shared_ptr<eng::Text> avatarTitle_;
    std::vector<std::shared_ptr<eng::Image>> packTiles_;
    std::vector<std::shared_ptr<eng::Text>> packLabels_;

    struct PackPage : PageHeader {
        std::shared_ptr<eng::Rect> preview, button;
        std::shared_ptr<eng::Text> controlText, aText;
        std::vector<std::shared_ptr<eng::Image>> photos;
        int myChosen = 1;
    };
    std::unique_ptr<PackPage> page_;
};

} // namespace quill::store
