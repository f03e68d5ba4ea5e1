#pragma once
// What the store sells: the 18 themes in their six categories and the six avatar packs.
// Colours, music loops and background pictures of a theme live in theme.h; this is only the shop list.
#include <array>
#include <string>
#include <vector>

namespace quill::store {

struct ThemeItem {
    const char* name;     // shown under the circle and on the detail page
    int price;            // coins
    const char* song;     // the "Song: " label (only shown)
    const char* picture;  // circle picture "images/<picture>.png"
};

inline constexpr int kThemeItems = 18;
// Theme n (1-18) is entry n - 1.
const std::array<ThemeItem, kThemeItems>& themeCatalogue();
const ThemeItem& themeItem(int n);
// Category c (1-6) holds themes 3c - 2 to 3c.
const std::array<const char*, 6>& themeCategories();

struct AvatarPack {
    const char* tabLabel;   // under the tile on the Avatars tab
    const char* pageTitle;  // on the pack page's banner
    std::vector<std::string> members;  // image names, "images/Avatars/<name>.png"
};

inline constexpr int kPackPrice = 75;
inline constexpr int kPackCount = 6;
// Pack p (1-6) is entry p - 1.
const std::array<AvatarPack, kPackCount>& avatarPacks();

inline std::string avatarPicture(const std::string& name) { return "images/Avatars/" + name + ".png"; }

// The prize spin's rows, top to bottom, and what each pays.
struct PrizeRow {
    const char* text;
    int coins;
};
const std::array<PrizeRow, 3>& prizeRows();

} // namespace quill::store
