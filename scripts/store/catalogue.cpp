/*
 * Holds the store's fixed lists: themes, theme categories, avatar packs and prize rows. The list
 * functions return references to constant static arrays built on the first call, so a caller may
 * keep the reference for the rest of the run. Position carries meaning, since themes and packs are
 * numbered from 1 in list order.
 */
#include "scripts/store/catalogue.h"

namespace quill::store {

const std::array<ThemeItem, kThemeItems>& themeCatalogue() {
    static const std::array<ThemeItem, kThemeItems> items{{
        {"Peachy", 100, "Spring Theme", "peachy"},
        {"Blueberry", 100, "Spring Theme", "blueberry"},
        {"Sunshine", 100, "Spring Theme", "sunshine"},
        {"Envy", 100, "Passion Theme", "envy"},
        {"Fury", 100, "Passion Theme", "fury"},
        {"Tranquility", 100, "Passion Theme", "tranquility"},
        {"Beach", 150, "Beach Theme", "beach"},
        {"Space", 150, "Space Theme", "space"},
        {"Jungle", 150, "Jungle Theme", "jungle"},
        {"Sunset", 100, "Experience Theme", "sunset"},
        {"Minty", 100, "Experience Theme", "minty"},
        {"Ribbit", 100, "Experience Theme", "ribbit"},
        {"Halloween", 125, "Fall Theme", "halloween"},
        {"Thanksgiving", 125, "Fall Theme", "turkey"},
        {"Christmas", 125, "Fall Theme", "christmas"},
        // The holiday loop differs from themes 1-3, but the label is the same on purpose.
        {"Valentine's", 125, "Spring Theme", "valentine"},
        {"St Patrick's", 125, "Spring Theme", "patrick"},
        {"Easter", 125, "Spring Theme", "easter"},
    }};
    return items;
}

// n counts from 1, so 4 gives Envy. A number below 1 or above kThemeItems gives the first theme,
// Peachy, instead of indexing outside the array.
const ThemeItem& themeItem(int n) { return themeCatalogue()[static_cast<std::size_t>(n < 1 || n > kThemeItems ? 0 : n - 1)]; }

const std::array<const char*, 6>& themeCategories() {
    static const std::array<const char*, 6> names{"Spring", "Passion", "Adventure", "Experience", "Fall Holidays",
                                                  "Spring Holidays"};
    return names;
}

const std::array<AvatarPack, kPackCount>& avatarPacks() {
    // A pack's position is the number its ownership is saved under, so reordering would hand saved
    // purchases to other packs. Member names are saved as the active avatar and form part of the
    // picture's path, so renaming one affects both.
    static const std::array<AvatarPack, kPackCount> packs{{
        {"People", "People", {"boy1", "girl1", "boy2", "girl2", "boy3", "girl3", "boy4", "girl4"}},
        {"Pets", "Pets", {"cat", "dog", "bird"}},
        {"Wild Animals", "Wild", {"bear", "snake", "lion", "wolf"}},
        {"Beasts", "Beasts", {"dragon", "unicorn", "phoenix"}},
        {"Creatures", "Creatures", {"zombie", "vampire", "troll"}},
        {"Transpo", "Transpo", {"car", "motorcycle", "plane"}},
    }};
    return packs;
}

const std::array<PrizeRow, 3>& prizeRows() {
    // The amount stands twice in each row, in the text and as the number, so change both together.
    static const std::array<PrizeRow, 3> rows{{{"10 COINS!", 10}, {"15 COINS!!", 15}, {"25 COINS!!!", 25}}};
    return rows;
}

} // namespace quill::store
