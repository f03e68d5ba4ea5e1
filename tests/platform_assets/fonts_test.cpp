/*
 * Checks that font names resolve to files that exist and that SDL_ttf can open, and that unlisted
 * names end at the fallback face. The tests tie three calls together: the resolver turns a name
 * into a path, the fallback path serves as the mark of a failed lookup, and the name table must
 * agree with both.
 */
#include "platform/fonts.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

TEST(Fonts, EveryNameTheScreensUseResolvesToItsOwnInstalledFace) {
    ASSERT_EQ(TTF_Init(), 0);
    for (const char* name : {"GeosansLight", "Valera Round", "Varela Round", "Valera round", "Raleway-Bold", "Roboto",
                             "Anton", "Kronika", "Nunito", "Ubuntu-Bold.ttf", "Ubuntu-Regular.ttf"}) {
        const auto p = plat::resolveFont(name);
        EXPECT_TRUE(std::filesystem::is_regular_file(p)) << name << " -> " << p;
        // A known name falling back means its font package is missing.
        EXPECT_NE(p, plat::fallbackFont()) << name;
        // Opening the face shows that the file is a usable font and not merely present.
        TTF_Font* f = TTF_OpenFont(p.c_str(), 24);
        EXPECT_NE(f, nullptr) << name << ": " << TTF_GetError();
        if (f) TTF_CloseFont(f);
    }
    TTF_Quit();
}

TEST(Fonts, TheRoundedFaceSpellingsAreOneFont) {
    const auto p = plat::resolveFont("Varela Round");
    EXPECT_EQ(plat::resolveFont("Valera Round"), p);
    EXPECT_EQ(plat::resolveFont("Valera round"), p);
}

TEST(Fonts, FacesKeepTheirCharacter) {
    // Titles are light, the dialog bold face differs from its regular one.
    EXPECT_NE(plat::resolveFont("GeosansLight"), plat::resolveFont("Varela Round"));
    EXPECT_NE(plat::resolveFont("Ubuntu-Bold.ttf"), plat::resolveFont("Ubuntu-Regular.ttf"));
    EXPECT_NE(plat::resolveFont("Anton"), plat::resolveFont("Roboto"));
}

TEST(Fonts, UnknownOrOddNamesFallBackToAnExistingFace) {
    // The explicit length 7 keeps the NUL and the x after it; built from the pointer alone the
    // string would be plain Anton, a known name.
    const std::string withNul("Anton\0x", 7);
    // Lookup is exact: a change of case or a dropped .ttf counts as unknown.
    for (const std::string& name : {std::string(), std::string("Comic Sans"), std::string("geosanslight"),
                                    std::string("Ubuntu-Bold"), withNul}) {
        const auto p = plat::resolveFont(name);
        EXPECT_EQ(p, plat::fallbackFont()) << name;
        EXPECT_TRUE(std::filesystem::is_regular_file(p));
    }
}

TEST(Fonts, TheTableListsEveryName) {
    const auto names = plat::knownFontNames();
    EXPECT_EQ(names.size(), 11u);
    for (auto n : names) EXPECT_NE(plat::resolveFont(n), plat::fallbackFont()) << n;
}

}  // namespace
