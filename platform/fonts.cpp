#include "platform/fonts.h"

#include <array>
#include <system_error>

namespace plat {
namespace {

struct Alias {
    std::string_view name;
    std::string_view file;  // under /usr/share/fonts
    float scale = 1.f;      // drawn size per asked size, to keep the widths the layouts were made for
};

// One table for every name the game uses. The three spellings of the rounded
// face are one font on purpose.
constexpr std::array kAliases{
    // titles, menus, game texts: a light geometric face
    // Quicksand runs wider than the narrow face the layouts assume: titles sized W/10 in a
    // W/2 banner must still fit, so it is drawn a little smaller.
    Alias{"GeosansLight", "truetype/quicksand/Quicksand-Light.ttf", 0.88f},
    // the coin banner, the coin packs and the prize spin: a rounded face
    Alias{"Valera Round", "truetype/comfortaa/Comfortaa-Regular.ttf"},
    Alias{"Varela Round", "truetype/comfortaa/Comfortaa-Regular.ttf"},
    Alias{"Valera round", "truetype/comfortaa/Comfortaa-Regular.ttf"},
    Alias{"Nunito", "truetype/quicksand/Quicksand-Bold.ttf"},
    // panels and labels
    Alias{"Raleway-Bold", "truetype/lato/Lato-Bold.ttf"},
    Alias{"Roboto", "truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf"},
    // condensed display faces: the challenge ending and the match
    Alias{"Anton", "truetype/open-sans/OpenSans-CondBold.ttf"},
    Alias{"Kronika", "opentype/bebas-neue/BebasNeue-Bold.otf"},
    // the text dialog
    Alias{"Ubuntu-Bold.ttf", "opentype/cantarell/Cantarell-Bold.otf"},
    Alias{"Ubuntu-Regular.ttf", "opentype/cantarell/Cantarell-Regular.otf"},
};

const std::filesystem::path kFontRoot = "/usr/share/fonts";
constexpr std::string_view kFallback = "truetype/dejavu/DejaVuSans.ttf";

bool isFile(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

}  // namespace

std::filesystem::path fallbackFont() {
    return kFontRoot / kFallback;
}

std::filesystem::path resolveFont(std::string_view name) {
    for (const Alias& a : kAliases) {
        if (a.name == name) {
            std::filesystem::path p = kFontRoot / a.file;
            if (isFile(p)) return p;
            break;
        }
    }
    return fallbackFont();
}

float fontSizeScale(std::string_view name) {
    for (const Alias& a : kAliases)
        if (a.name == name) return a.scale;
    return 1.f;
}

std::vector<std::string_view> knownFontNames() {
    std::vector<std::string_view> names;
    names.reserve(kAliases.size());
    for (const Alias& a : kAliases) names.push_back(a.name);
    return names;
}

}  // namespace plat
