/*
 * Serves theme colours, music and picture paths from fixed tables indexed by theme number, and
 * recolours display objects for night. A screen first marks its objects through the two role
 * setters, which store a role's name as a tag. A later walk from a root group turns those names
 * back into colours, so tagging has to come before painting. The names and colours are parallel
 * arrays in the order of the NightRole enum. The veil is separate from the tags and is switched by
 * its own function.
 */
#include "theme.h"

namespace quill {
namespace {

using eng::rgb255;

// Theme 12's main green is a raw fraction in the original palette, not an 8-bit value.
constexpr eng::Color kTheme12Main{67 / 255.f, static_cast<float>(0.29295774647887324), 177 / 255.f, 1};

// The position in the array is the theme number, so rows can't be reordered without changing the
// look of existing themes.
const std::array<ThemeRow, kThemeCount> kRows{{
    {rgb255(239, 250, 240), rgb255(149, 41, 56), kBlack},   // 0
    {rgb255(247, 202, 201), rgb255(240, 116, 104), kBlack}, // 1
    {rgb255(145, 168, 208), rgb255(3, 79, 132), kWhite},    // 2
    {rgb255(250, 224, 60), rgb255(250, 139, 60), kBlack},   // 3
    {rgb255(118, 206, 148), rgb255(0, 93, 38), kWhite},     // 4
    {rgb255(240, 128, 128), rgb255(178, 34, 34), kWhite},   // 5
    {rgb255(216, 191, 216), rgb255(147, 112, 219), kWhite}, // 6
    {rgb255(255, 235, 205), rgb255(9, 135, 149), kBlack},   // 7
    {rgb255(216, 191, 216), rgb255(149, 41, 56), kWhite},   // 8
    {rgb255(245, 222, 179), rgb255(139, 69, 19), kBlack},   // 9
    {rgb255(230, 193, 92), rgb255(137, 50, 57), kBlack},    // 10
    {rgb255(115, 250, 194), rgb255(92, 27, 122), kBlack},   // 11
    {rgb255(77, 184, 72), kTheme12Main, kBlack},            // 12
    {rgb255(222, 184, 135), rgb255(210, 105, 30), kWhite},  // 13
    {rgb255(245, 222, 179), rgb255(160, 82, 45), kWhite},   // 14
    {rgb255(218, 165, 32), rgb255(243, 196, 115), kWhite},  // 15
    {rgb255(221, 160, 221), rgb255(216, 191, 216), kWhite}, // 16
    {rgb255(204, 255, 153), rgb255(102, 51, 0), kBlack},    // 17
    {rgb255(255, 255, 255), rgb255(121, 71, 136), kBlack},  // 18
}};

// Rows 0 to 12 repeat the background palette; the holiday themes have darker circles of their own.
const std::array<eng::Color, kThemeCount> kBackingCircles{{
    rgb255(239, 250, 240), rgb255(247, 202, 201), rgb255(145, 168, 208), rgb255(250, 224, 60),
    rgb255(118, 206, 148), rgb255(240, 128, 128), rgb255(216, 191, 216), rgb255(255, 235, 205),
    rgb255(216, 191, 216), rgb255(245, 222, 179), rgb255(230, 193, 92), rgb255(115, 250, 194),
    rgb255(77, 184, 72), rgb255(64, 64, 65), rgb255(178, 162, 138), rgb255(59, 85, 97),
    rgb255(121, 71, 136), rgb255(179, 163, 139), rgb255(93, 186, 184),
}};

// Guards the table lookups below, where a stray index would read outside the arrays.
bool inRange(int t) { return t >= 0 && t < kThemeCount; }

// The setters use the NightRole value as an index here, and the lookup uses the same index for the
// colour. A new role therefore needs the same position in the enum and in both arrays.
const char* const kNightRoleNames[] = {"background", "accent", "text", "help", "black", "day"};
constexpr eng::Color kNightRoleColours[] = {kNightBackground, kNightAccent, kNightText, kNightHelp, kBlack, kDayBackground};

// The night colour of the role named by tag `key`, when the object has a known one.
const eng::Color* nightColourOf(const eng::DisplayObject& o, const char* key) {
    // An empty tag skips the search, and an unknown name falls through it; both end in null, which
    // leaves the object's colour as it was.
    if (const std::string role = o.tag(key); !role.empty())
        for (size_t i = 0; i < std::size(kNightRoleNames); ++i)
            if (role == kNightRoleNames[i]) return &kNightRoleColours[i];
    return nullptr;
}

// Fill and outline are looked up independently, so an object may have either, both or neither.
// Children are visited even when their group has no role.
void paintNightIn(eng::DisplayObject& o) {
    if (const eng::Color* c = nightColourOf(o, "nightRole")) o.setFillColor(*c);
    if (const eng::Color* c = nightColourOf(o, "nightStroke")) o.setStrokeColor(*c);
    // A scroll view is a group too; its page is painted with the rest.
    if (o.kind() == eng::Kind::Group || o.kind() == eng::Kind::Scroll)
        for (const auto& c : static_cast<eng::Group&>(o).children()) paintNightIn(*c);
}

} // namespace

const std::array<ThemeRow, kThemeCount>& themeRows() { return kRows; }
// Themes -1 and 19 both get row 0. The reference points into a static table, so callers may keep
// it.
const ThemeRow& themeRow(int t) { return kRows[inRange(t) ? t : 0]; }
eng::Color backingCircleColor(int t) { return kBackingCircles[inRange(t) ? t : 0]; }

// Unlike the colour lookups, a number outside the table doesn't fall back to theme 0 here.
std::string themeMusic(int t) {
    if (t == 0) return "music/Jewels Everywhere.mp3";
    if (t >= 1 && t <= 3) return "themes/Underwater-Gameplay-Loop.mp3";
    if (t >= 4 && t <= 6) return "themes/Flower-Gameplay-Loop.mp3";
    if (t == 7) return "themes/Ukulele-Menu-v1-Loop.mp3";
    if (t == 8) return "themes/Space-Gameplay-Loop.mp3";
    if (t == 9) return "themes/Jungle-Gameplay-Loop.mp3";
    if (t >= 10 && t <= 12) return "themes/Circus-Menu-Loop.mp3";
    if (t >= 13 && t <= 15) return "themes/Clumsy-Gameplay-Loop.mp3";
    if (t >= 16 && t <= 18) return "themes/Banjo-Menu-Loop.mp3";
    return "";
}

// The space picture is chosen before the flag is looked at, so theme 8 has it either way. The
// range check also protects the subscript: theme 13 reads entry 0 and theme 18 entry 5.
std::string themeBackground(int t, bool withHolidays) {
    static const char* const kPictureThemes[] = {"halBackground", "thanksBackground", "christBackground",
                                                  "valBackground", "patrickBackground", "easterBackground"};
    if (t == 8) return "images/spaceBackground.png";
    if (withHolidays && isPictureTheme(t)) return std::string("images/") + kPictureThemes[t - 13] + ".png";
    return "";
}

// Stores the tag without touching the colour, which changes at the next paintNight. A null object
// is ignored.
void setNightRole(const eng::ObjPtr& o, NightRole role) {
    if (o) o->setTag("nightRole", kNightRoleNames[static_cast<size_t>(role)]);
}

void setNightStrokeRole(const eng::ObjPtr& o, NightRole role) {
    if (o) o->setTag("nightStroke", kNightRoleNames[static_cast<size_t>(role)]);
}

// Overwrites colours without saving the old ones, so going back to day means colouring the objects
// again.
void paintNight(eng::Group& root) { paintNightIn(root); }

// The veil is created by day too, just hidden, so a later switch needs no new object.
std::shared_ptr<eng::Rect> newNightVeil(eng::Group& parent, const ScreenGeometry& screen, bool nightMode) {
    auto veil = eng::newRect(parent, float(screen.centerX), float(screen.centerY), float(screen.screenWidth),
                             float(screen.screenHeight));
    veil->name = "nightVeil";
    setNightVeil(*veil, nightMode);
    return veil;
}

// Sets fill, opacity and visibility together, so the result doesn't depend on the veil's earlier
// state.
void setNightVeil(eng::Rect& veil, bool nightMode) {
    veil.setFillColor(kBlack);
    veil.alpha = nightMode ? kNightVeilAlpha : 0.f;
    veil.isVisible = nightMode;
}

} // namespace quill
