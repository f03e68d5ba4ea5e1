/*
 * Checks how a screen's size, platform and visible origin are turned into a picture set, a
 * reference size, a notch flag and ratios. The cases fill a ScreenInput and hand it to
 * screenLayout, whose result carries profile, geometry and ratios together. A table drives the
 * profile choice, while the other tests cover the visible area, the image paths and the iPad
 * checks. The tests share nothing but the constant table, so they can run in any order.
 */
#include "screen.h"

#include <gtest/gtest.h>

namespace quill {
namespace {

struct Row {
    const char* what;
    double W, H;
    bool android;
    // An empty value is a case of its own and not the same as 0: at 1125 by 2436 it still gives a
    // notched profile.
    std::optional<double> notchY;  // screenY is 0 in these cases
    const char* suffix;
    const char* folder;
    double refW, refH;
    bool notched;
    // Where it is checked it equals W / refW, which in those rows is no larger than H / refH: 720
    // by 1440 against 1200 by 1920 gives 0.6, not 0.75.
    double scale;  // < 0: not checked
};

// Rows are filled by position, so a new field has to go into every row at the same place. The
// platform alone can decide: 320 by 480 gives a 540 by 960 reference on Android and 640 by 960
// elsewhere.
const Row kRows[] = {
    {"row 1, H 800", 480, 800, true, 0.0, "-960", "Android", 540, 960, false, -1},
    {"row 1, H 854, any platform", 480, 854, false, 0.0, "-960", "Android", 540, 960, false, -1},
    {"row 2", 320, 480, true, 0.0, "-960", "Android", 540, 960, false, -1},
    {"row 3", 320, 480, false, 0.0, "-960", "IOS", 640, 960, false, 0.5},
    {"row 4", 640, 960, false, 0.0, "-960", "IOS", 640, 960, false, 1},
    {"row 5", 540, 960, true, 0.0, "-960", "Android", 540, 960, false, 1},
    {"row 6", 768, 1024, false, 0.0, "-1024", "IOS", 768, 1024, false, 1},
    {"row 7", 600, 1024, true, 0.0, "-1024", "Android", 600, 1024, false, 1},
    {"row 8", 640, 1136, false, 0.0, "-1136", "IOS", 640, 1136, false, 1},
    {"row 9, H 1280", 800, 1280, true, 0.0, "-1920", "Android", 1200, 1920, false, -1},
    {"row 9, W 720", 720, 1440, true, 0.0, "-1920", "Android", 1200, 1920, false, 0.6},
    {"row 10, H 1920", 1080, 1920, true, 0.0, "-1920", "Android", 1200, 1920, false, 0.9},
    {"row 10 on iOS too", 1080, 1920, false, 0.0, "-1920", "Android", 1200, 1920, false, 0.9},
    {"row 10, tall by width", 1080, 2340, true, 0.0, "-1920", "Android", 1200, 1920, false, 0.9},
    {"row 10, W 1200 Android", 1200, 1900, true, 0.0, "-1920", "Android", 1200, 1920, false, -1},
    {"W 1200 not Android: fallback", 1200, 1900, false, 0.0, "-1920", "IOS", 1080, 1920, false, -1},
    {"row 11", 1536, 2048, false, 0.0, "-2560", "IOS", 2048, 1536, false, 0.75},
    {"row 12, H 2560", 1300, 2560, true, 0.0, "-2560", "Android", 1440, 2560, false, -1},
    {"row 12, W 1600", 1600, 2500, false, 0.0, "-2560", "Android", 1440, 2560, false, -1},
    {"row 12, W 1440", 1440, 2960, true, 0.0, "-2560", "Android", 1440, 2560, false, 1},
    {"row 13", 750, 1334, false, 0.0, "-1920", "IOS", 1200, 1920, false, 0.625},
    {"Android fallback <= 960", 400, 900, true, 0.0, "-960", "Android", 540, 960, false, -1},
    {"Android fallback <= 1024", 700, 1000, true, 0.0, "-1024", "Android", 600, 1024, false, -1},
    {"Android fallback <= 1920", 900, 1600, true, 0.0, "-1920", "Android", 1200, 1920, false, -1},
    {"Android fallback taller", 1000, 2200, true, 0.0, "-2560", "Android", 1440, 2560, false, -1},
    {"iOS fallback <= 960 keeps big reference", 400, 900, false, 0.0, "-960", "IOS", 1440, 2560, false, -1},
    {"iOS fallback <= 1024", 700, 1000, false, 0.0, "-1024", "IOS", 768, 1024, false, -1},
    {"iOS fallback <= 1136", 700, 1100, false, 0.0, "-1136", "IOS", 640, 1136, false, -1},
    {"iOS fallback H 1792 notched", 828, 1792, false, 0.0, "-1920", "IOS", 1080, 1920, true, -1},
    {"iOS fallback <= 1920", 900, 1800, false, 0.0, "-1920", "IOS", 1080, 1920, false, -1},
    {"iOS safe area below top", 1125, 2436, false, 44.0, "-2560", "IOS", 1440, 2560, true, -1},
    {"iOS safe area not known yet", 1125, 2436, false, std::nullopt, "-2560", "IOS", 1440, 2560, true, -1},
    {"iOS H 2208", 1242, 2208, false, 0.0, "-2560", "IOS", 1440, 2560, false, -1},
    {"iOS other tall", 2048, 2732, false, 0.0, "-2560", "IOS", 2048, 1536, false, 1},
};

TEST(DeviceProfile, EveryRowAndTheFallback) {
    for (const auto& r : kRows) {
        ScreenInput in;
        in.contentWidth = r.W;
        in.contentHeight = r.H;
        in.isAndroid = r.android;
        in.screenYNotch = r.notchY;
        const ScreenLayout l = screenLayout(in);
        EXPECT_EQ(l.profile.ImageSuffix, r.suffix) << r.what;
        EXPECT_EQ(l.profile.swizz, r.folder) << r.what;
        EXPECT_EQ(l.profile.hizzy, r.refW) << r.what;
        EXPECT_EQ(l.profile.wizzy, r.refH) << r.what;
        EXPECT_EQ(l.profile.isNotched, r.notched) << r.what;
        // A negative scale skips just this check; the expectations above run for every row.
        if (r.scale >= 0) {
            EXPECT_DOUBLE_EQ(l.ratios.scale, r.scale) << r.what;
        }
    }
}

TEST(ScreenGeometry, VisibleAreaFromContentAndOrigin) {
    ScreenInput in;
    in.contentWidth = 1100;
    in.contentHeight = 2000;
    // The origin is cut off on both sides: 1100 - 2 * 10 leaves 1080 and 2000 - 2 * 20 leaves
    // 1960.
    in.screenX = 10;
    in.screenY = 20;
    in.isAndroid = true;
    const ScreenLayout l = screenLayout(in);
    const ScreenGeometry& g = l.geometry;
    EXPECT_EQ(g.centerX, 550);
    EXPECT_EQ(g.centerY, 1000);
    EXPECT_EQ(g.screenWidth, 1080);
    EXPECT_EQ(g.screenHeight, 1960);
    EXPECT_EQ(g.screenLeft, 10);
    EXPECT_EQ(g.screenTop, 20);
    EXPECT_EQ(g.screenRight, 1090);
    EXPECT_EQ(g.screenBottom, 1980);
    // The profile goes by the visible size: W 1080 picks row 10.
    EXPECT_EQ(l.profile.ImageSuffix, "-1920");
    EXPECT_DOUBLE_EQ(l.ratios.ratioP1, 0.9);
    // Each ratio has its own reference side, so the height ratio may pass 1 while the width ratio
    // stays at 0.9.
    EXPECT_DOUBLE_EQ(l.ratios.ratioP2, 1960.0 / 1920.0);

    // Notch compares against the visible origin, not zero.
    ScreenInput ios;
    ios.contentWidth = 1125;
    // Twice 44 is added so that 2436 stays visible, a height the table expects to be notched when
    // the safe area starts below the origin.
    ios.contentHeight = 2436 + 2 * 44;
    ios.screenY = 44;
    ios.screenYNotch = 44;
    EXPECT_FALSE(screenLayout(ios).profile.isNotched);
}

TEST(DeviceProfile, ImagePathsAndIPad) {
    ScreenInput in;
    in.contentWidth = 1080;
    in.contentHeight = 1920;
    const DeviceProfile p = screenLayout(in).profile;
    EXPECT_EQ(iconPath(p, "blankLetterOutlineFlat"), "images/Android/blankLetterOutlineFlat-1920.png");
    // Letter tiles take the profile's suffix but not its folder, and the letter is upper-cased, so
    // q and Q name one picture.
    EXPECT_EQ(letterTilePath(p, 'q'), "images/Letters/letterQFlat-1920.png");
    EXPECT_EQ(letterTilePath(p, 'Q'), "images/Letters/letterQFlat-1920.png");

    EXPECT_FALSE(oniPadFromModel("iPad")); // the lower-case test is kept as it is
    EXPECT_TRUE(oniPadFromModel("ipad13,4"));
    EXPECT_FALSE(oniPadFromModel("iPhone"));
    EXPECT_FALSE(oniPadFromModel("ipa"));
    // Width and height are not interchangeable here, and a true third argument is enough for a
    // size that is no tablet's.
    EXPECT_TRUE(isIPadClassScreen(1668, 2224, false));
    EXPECT_TRUE(isIPadClassScreen(1080, 1920, true));
    EXPECT_FALSE(isIPadClassScreen(2224, 1668, false));
}

} // namespace
} // namespace quill
